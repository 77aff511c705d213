// veltrano-publish: publishes tables as pages without any window, writing
// exactly the bytes the window would.
#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/publish.h"
#include "cli/publish_to_folder.h"
#include "page/locale_settings.h"
#include "page/temporary_cleanup.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

void printUsage(std::ostream& out) {
    out << "Usage: veltrano-publish [--table NAME] TABLE PAGE\n"
           "       veltrano-publish [--table NAME] -d DIR TABLE...\n"
           "Publishes a database table (Paradox .db, dBASE/FoxPro .dbf, text table .txt,\n"
           "XML data packet or ADO recordset .xml, Access database .mdb/.accdb)\n"
           "as an HTML page.\n\n"
           "  -d DIR        write each TABLE to DIR/NAME.html; an Access database\n"
           "                gives one page per table, DIR/NAME_TABLE.html\n"
           "  --table NAME  the table to publish from an Access database (needed\n"
           "                when it holds several, unless -d publishes them all)\n"
           "  --salvage     publish the intact records of a damaged table, report\n"
           "                what was skipped and why, and exit with status 2\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n";
}

int run(const std::vector<std::string>& args) {
    std::optional<std::string> outputDir;
    std::string innerTable;
    bool salvage = false;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            printUsage(std::cout);
            return 0;
        }
        if (a == "--version") {
            std::cout << "veltrano-publish " << VELTRANO_VERSION << '\n';
            return 0;
        }
        if (a == "-d") {
            // An empty folder (an unset variable) must not turn the run into
            // the TABLE PAGE form, where the second table would be the page.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                cli::printMessage("-d needs a folder");
                printUsage(std::cerr);
                return kExitUsage;
            }
            outputDir = args[++i];
        } else if (a == "--table") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                cli::printMessage("--table needs a table name");
                return kExitUsage;
            }
            innerTable = args[++i];
        } else if (a == "--salvage") {
            salvage = true;
        } else if (a == "--") {
            operands.insert(operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            cli::printMessage("unknown option " + a);
            printUsage(std::cerr);
            return kExitUsage;
        } else {
            operands.push_back(a);
        }
    }

    const page::RegionalSettings settings = page::regionalSettingsFromEnvironment();
    if (outputDir) {
        if (operands.empty()) {
            printUsage(std::cerr);
            return kExitUsage;
        }
        // The worst outcome decides: any failure, else any salvage.
        cli::FolderPublisher folder(*outputDir, settings, salvage);
        cli::Outcome worst = cli::Outcome::Published;
        for (const std::string& table : operands) worst = std::max(worst, folder.publish(table, innerTable));
        return cli::exitStatus(worst);
    }
    if (operands.size() != 2) {
        printUsage(std::cerr);
        return kExitUsage;
    }
    return cli::exitStatus(cli::publishTable({operands[0], innerTable, operands[1], salvage}, settings));
}

}  // namespace

int main(int argc, char** argv) {
    page::removeTemporariesOnSignals();
    // Nothing may end the tool with an abort: whatever escapes a table's
    // own handling is still reported as a message.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        cli::printMessage("There is not enough memory.");
    } catch (const std::exception& e) {
        cli::printMessage(e.what());
    }
    return kExitFailure;
}
