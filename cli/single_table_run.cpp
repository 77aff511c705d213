#include "cli/single_table_run.h"

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/publish.h"
#include "cli/run_listing.h"
#include "cli/run_names.h"
#include "cli/run_report.h"
#include "cli/tool_output.h"

namespace cli {

int publishSingleTable(const Options& options, const RunSettings& run) {
    PublishRequest request;
    request.tablePath = options.operands[0];
    request.innerTable = options.innerTable;
    request.pagePath = options.operands[1];
    request.open = run.openOptions();
    request.format = options.format;
    request.csv = options.csv;
    request.style = options.style;
    if (options.report && sameOutputFile(*options.report, request.pagePath))
        return refuseReportOverPage(request.pagePath);
    RunNames runNames(options.format, false, options.blobFolder.has_value());
    const RunNames::TableNames names = runNames.claim(tableStem(options.operands[0], options.innerTable), request.tablePath);
    request.exportName = names.exportName;
    if (options.blobFolder) request.blobFolder = *options.blobFolder + "/" + names.blobFolder;
    std::vector<std::string> nameNotes;
    for (const std::string& note : names.notes) {
        nameNotes.push_back(request.tablePath + ": " + note);
        printNote(nameNotes.back());
    }
    TableResult result = publishTable(request, run.regional());
    result.messages.insert(result.messages.begin(), nameNotes.begin(), nameNotes.end());
    const bool reported = !options.report || writeListing(*options.report, runReport({result}), {result});
    // The command line asked for what is not there: a usage error.
    if (result.fieldNotInTable) return kExitUsage;
    return exitStatus(reported ? outcomeOf(result.status) : Outcome::Failed);
}

}  // namespace cli
