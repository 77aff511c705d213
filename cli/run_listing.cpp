#include "cli/run_listing.h"

#include <exception>

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/tool_output.h"

namespace cli {

bool writeListing(const std::string& path, const std::string& bytes, const std::vector<TableResult>& results) {
    std::vector<std::string> tableFiles;
    for (const TableResult& result : results)
        tableFiles.insert(tableFiles.end(), result.tableFiles.begin(), result.tableFiles.end());
    try {
        writeToolFile(path, bytes, tableFiles);
        return true;
    } catch (const std::exception& e) {
        printMessage(failureText(e));
    }
    return false;
}

int refuseReportOverPage(const std::string& page) {
    printUsageError("--report: " + page + " is a page this run writes; the report needs a name of its own");
    return kExitUsage;
}

}  // namespace cli
