#include "cli/folder_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/publish_to_folder.h"
#include "cli/run_listing.h"
#include "cli/run_report.h"
#include "cli/site_index.h"
#include "cli/tool_output.h"
#include "common/exception.h"
#include "common/output_folder.h"

namespace cli {

namespace {

constexpr const char* kIndexStem = "index";

// The file of the run that the report would replace, if any: a report is
// refused over it before anything is made.
std::optional<std::string> runFileUnderReport(const Options& options, const FolderPublisher& folder,
                                              const std::string& indexPath) {
    if (!options.report) return std::nullopt;
    if (options.index && sameOutputFile(*options.report, indexPath)) return indexPath;
    if (folder.writes(*options.report)) return *options.report;
    return std::nullopt;
}

}  // namespace

int publishToFolder(const Options& options, const RunSettings& run) {
    const std::string& outputFolder = *options.outputFolder;
    FolderPublisher folder(outputFolder, run.openOptions(), options.format, options.blobFolder.value_or(""));
    if (options.index && options.format == OutputFormat::Html) folder.reservePage(kIndexStem, "the site index");
    folder.setCsvShape(options.csv);
    folder.setStyle(options.style, options.index ? std::string(kIndexStem) + ".html" : std::string());
    folder.add(options.operands, options.innerTable);
    const std::string indexPath = outputFolder + "/" + kIndexStem + ".html";
    if (const std::optional<std::string> page = runFileUnderReport(options, folder, indexPath))
        return refuseReportOverPage(*page);
    // Only now, when the command line has passed every check, is anything made.
    try {
        vel::makeOutputFolder(outputFolder);
    } catch (const vel::Exception& e) {
        printMessage(failureText(e));
        return kExitFailure;
    }
    const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const Outcome outcome = folder.run(run.regional(), jobs);
    const std::vector<TableResult>& results = folder.results();
    bool listed = true;
    if (options.index) {
        const std::string index = options.style == PageStyle::Interactive
                                      ? interactiveSiteIndexPage(results, outputFolder, folder.summary())
                                      : siteIndexPage(results, outputFolder, folder.summary());
        listed = writeListing(indexPath, index, results);
    }
    if (options.report) listed = writeListing(*options.report, runReport(results), results) && listed;
    return exitStatus(listed ? outcome : Outcome::Failed);
}

int loadIntoServer(const Options& options, const RunSettings& run) {
    FolderPublisher tables({}, run.openOptions(), OutputFormat::Postgres);
    tables.loadIntoServer(*options.server, options.replace);
    tables.add(options.operands, options.innerTable);
    const Outcome outcome = tables.run(run.regional(), 1);
    const bool listed = !options.report || writeListing(*options.report, runReport(tables.results()), tables.results());
    return exitStatus(listed ? outcome : Outcome::Failed);
}

}  // namespace cli
