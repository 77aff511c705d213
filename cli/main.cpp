// veltrano-publish: publishes tables as pages without any window, writing
// exactly the bytes the window would.
#include <algorithm>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/publish.h"
#include "cli/publish_to_folder.h"
#include "cli/tool_output.h"
#include "cli/run_report.h"
#include "cli/site_index.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/text_code_page.h"
#include "page/locale_settings.h"
#include "common/temporary_cleanup.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;
constexpr const char* kIndexStem = "index";

// Writes the site index or the report; false after saying why it failed.
bool writeListing(const std::string& path, const std::string& bytes, const std::vector<cli::TableResult>& results) {
    std::vector<std::string> tableFiles;
    for (const cli::TableResult& result : results)
        tableFiles.insert(tableFiles.end(), result.tableFiles.begin(), result.tableFiles.end());
    try {
        cli::writeToolFile(path, bytes, tableFiles);
        return true;
    } catch (const std::exception& e) {
        const std::string text = cli::failureText(e);
        // The page writer's messages name the file already; others get it in front.
        cli::printMessage(text.find(path) != std::string::npos ? text : path + ": " + text);
    }
    return false;
}

// A report named like a page of the run would replace that page: a slip
// of the command line, told as one.
int refuseReportOverPage(const std::string& page) {
    cli::printMessage("--report: " + page + " is a page this run writes; the report needs a name of its own");
    cli::printHelpHint(stderr);
    return kExitUsage;
}

int publish(const cli::Options& options) {
    // --encoding holds for every table of the run; each table's notes are
    // collected where it is published.
    std::vector<std::string> unusedNotes;
    std::optional<engine::TextCodePageScope> textCodePage;
    if (options.encoding) {
        if (*options.encoding == "auto") {
            textCodePage.emplace(unusedNotes, engine::TextCodePageScope::Request::Guess);
        } else if (const engine::CodePage* forced = engine::CodePage::named(*options.encoding)) {
            textCodePage.emplace(unusedNotes, engine::TextCodePageScope::Request::Forced, forced);
        } else {
            cli::printMessage("--encoding: no code page is called " + *options.encoding);
            cli::printHelpHint(stderr);
            return kExitUsage;
        }
    }
    // --locale stands in for the environment's locale, for runs under C.
    const std::optional<page::RegionalSettings> chosenSettings =
        options.locale ? page::regionalSettingsOfLocale(*options.locale) : page::regionalSettingsFromEnvironment();
    if (!chosenSettings) {
        cli::printMessage("--locale: no locale is called " + *options.locale +
                          " ('locale -a' lists the installed ones)");
        cli::printHelpHint(stderr);
        return kExitUsage;
    }
    const page::RegionalSettings& settings = *chosenSettings;
    if (!options.locale && options.format == cli::OutputFormat::Html)
        for (const std::string& name : page::uninstalledLocalesOfEnvironment())
            cli::printMessage(page::uninstalledLocaleNote(name));
    if (!options.outputFolder) {
        cli::PublishRequest request;
        request.tablePath = options.operands[0];
        request.innerTable = options.innerTable;
        request.pagePath = options.operands[1];
        request.salvage = options.salvage;
        request.format = options.format;
        request.exportName = cli::tableStem(options.operands[0], options.innerTable);
        request.blobFolder = options.blobFolder.value_or("");
        if (options.report && cli::sameOutputFile(*options.report, request.pagePath))
            return refuseReportOverPage(request.pagePath);
        const cli::TableResult result = cli::publishTable(request, settings);
        const bool reported = !options.report || writeListing(*options.report, cli::runReport({result}), {result});
        return cli::exitStatus(reported ? cli::outcomeOf(result.status) : cli::Outcome::Failed);
    }
    cli::FolderPublisher folder(*options.outputFolder, options.salvage, options.format,
                                options.blobFolder.value_or(""));
    if (options.index && options.format == cli::OutputFormat::Html) folder.reservePage(kIndexStem, "the site index");
    folder.add(options.operands, options.innerTable);
    const std::string indexPath = *options.outputFolder + "/" + kIndexStem + ".html";
    if (options.report && options.index && cli::sameOutputFile(*options.report, indexPath))
        return refuseReportOverPage(indexPath);
    if (options.report && folder.writes(*options.report)) return refuseReportOverPage(*options.report);
    // Only now, when the command line has passed every check, is anything made.
    std::error_code error;
    std::filesystem::create_directories(*options.outputFolder, error);
    if (error) {
        cli::printMessage(*options.outputFolder + ": Cannot create the folder: " + error.message());
        return kExitFailure;
    }
    const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const cli::Outcome outcome = folder.run(settings, jobs);
    const std::vector<cli::TableResult>& results = folder.results();
    // The listings are written after every page, so they list what is there.
    bool listed = true;
    if (options.index) {
        const std::string page = cli::siteIndexPage(results, *options.outputFolder, folder.summary());
        listed = writeListing(indexPath, page, results) && listed;
    }
    if (options.report) listed = writeListing(*options.report, cli::runReport(results), results) && listed;
    return cli::exitStatus(listed ? outcome : cli::Outcome::Failed);
}

int run(int argc, char** argv) {
    cli::CommandLine line;
    try {
        line = cli::parseCommandLine(argc, argv);
    } catch (const cli::UsageError& e) {
        cli::printMessage(e.what());
        cli::printHelpHint(stderr);
        return kExitUsage;
    }
    switch (line.request) {
    case cli::Request::Help:
    case cli::Request::Version:
        if ((line.request == cli::Request::Help ? cli::printHelp : cli::printVersion)(stdout)) return 0;
        cli::printMessage(std::string("standard output: ") + std::strerror(errno));
        return kExitFailure;
    case cli::Request::Publish: break;
    }
    return publish(line.options);
}

}  // namespace

int main(int argc, char** argv) {
    vel::removeTemporariesOnSignals();
    // Nothing may end the tool with an abort: whatever escapes a table's
    // own handling is still reported as a message.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        cli::printMessage("There is not enough memory.");
    } catch (const std::exception& e) {
        cli::printMessage(cli::oneLine(e.what()));
    }
    return kExitFailure;
}
