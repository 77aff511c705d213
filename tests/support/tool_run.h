// Runs the command-line tool as a user would, through the shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not end by exiting (a signal)
    std::string out, err;
};

// Runs veltrano-publish with `arguments`, already quoted for the shell (a
// redirection among them replaces the runner's own);
// `before` is shell text run first in the same shell (a `cd`, a `ulimit`).
ToolRun runTool(std::string_view arguments, std::string_view before = {});

// `path` in single quotes for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace testing_support
