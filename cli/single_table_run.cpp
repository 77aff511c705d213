#include "cli/single_table_run.h"

#include "cli/exit_status.h"
#include "cli/publish.h"
#include "cli/run_listing.h"
#include "cli/run_report.h"
#include "cli/tool_output.h"

namespace cli {

int publishSingleTable(const Options& options, const page::RegionalSettings& settings) {
    PublishRequest request;
    request.tablePath = options.operands[0];
    request.innerTable = options.innerTable;
    request.pagePath = options.operands[1];
    request.salvage = options.salvage;
    request.format = options.format;
    request.style = options.style;
    request.exportName = tableStem(options.operands[0], options.innerTable);
    request.blobFolder = options.blobFolder.value_or("");
    if (options.report && sameOutputFile(*options.report, request.pagePath))
        return refuseReportOverPage(request.pagePath);
    const TableResult result = publishTable(request, settings);
    const bool reported = !options.report || writeListing(*options.report, runReport({result}), {result});
    return exitStatus(reported ? outcomeOf(result.status) : Outcome::Failed);
}

}  // namespace cli
