#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_support.h"

namespace testing_support {

std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    for (const char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

ToolRun runTool(std::string_view arguments, std::string_view before) {
    const TempDir dir;
    std::string command(before);
    if (!command.empty()) command += "; ";
    // The arguments come last, so that a redirection among them wins.
    command += quoted(VELTRANO_CLI) + " >" + quoted(dir / "out") + " 2>" + quoted(dir / "err") + " " +
               std::string(arguments);
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

}  // namespace testing_support
