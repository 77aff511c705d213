// The tool as a whole, for its main and for tests that run it in their own
// process: a command line read, then followed.
#pragma once

#include <optional>

#include "cli/options.h"

namespace cli {

// Reads the command line into `line`; the exit status when it cannot be
// followed, after saying why on stderr (a usage error: kExitUsage).
std::optional<int> readCommandLine(int argc, char** argv, CommandLine& line);

// Publishes what `line` asks (or prints the help or version) and returns
// the tool's exit status. Never throws: whatever escapes a table's own
// handling is still told as a message.
int runTool(const CommandLine& line);

}  // namespace cli
