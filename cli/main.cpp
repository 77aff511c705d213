// veltrano-publish: publishes tables as pages without any window, writing
// exactly the bytes the window would.
#include <optional>

#include "cli/tool.h"
#include "common/temporary_cleanup.h"

int main(int argc, char** argv) {
    vel::removeTemporariesOnSignals();
    cli::CommandLine line;
    if (const std::optional<int> refused = cli::readCommandLine(argc, argv, line)) return *refused;
    return cli::runTool(line);
}
