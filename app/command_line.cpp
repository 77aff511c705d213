#include "app/command_line.h"

namespace app {

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && (argument == "--help" || argument == "-h")) return {CommandLine::Action::PrintHelp, {}, {}};
        if (!optionsEnded && argument == "--version") return {CommandLine::Action::PrintVersion, {}, {}};
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            return {CommandLine::Action::Refuse, {}, "unknown option " + argument};
        } else if (line.table) {
            return {CommandLine::Action::Refuse, {}, "one table at a time: " + argument + " follows " + *line.table};
        } else {
            line.table = argument;
        }
    }
    return line;
}

std::string helpText() {
    return "Usage: veltrano [TABLE]\n"
           "Shows the window that publishes a database table (Paradox .db, dBASE/FoxPro\n"
           ".dbf, text table .txt, XML data packet .xml, Access database .mdb) as an\n"
           "HTML page. With TABLE, publishes that table at once and asks where to save\n"
           "the page. Needs a graphical desktop; veltrano-publish does the same from\n"
           "the command line without one.\n\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string versionText() { return std::string("veltrano ") + VELTRANO_VERSION + "\n"; }

}  // namespace app
