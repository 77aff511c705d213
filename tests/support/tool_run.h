// Runs of the command-line tool: called in the test's own process, as a user
// runs it through the shell (for what the shell gives it: an environment,
// a folder, redirections, limits), and as a process of its own, for the tests
// that act on a run while it is under way or hold it to limits.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not end by exiting (a signal)
    std::string out, err;
};

// Runs veltrano-publish's work in this process, as its main does, with
// `arguments` as its command line; what it writes to standard output and
// standard error is caught for the time of the call.
ToolRun callTool(const std::vector<std::string>& arguments);

// Runs veltrano-publish with `arguments`, already quoted for the shell (a
// redirection among them replaces the runner's own);
// `before` is shell text run first in the same shell (a `cd`, a `ulimit`).
ToolRun runTool(std::string_view arguments, std::string_view before = {});

// runTool() as the user `user` (and its group of the same number), through
// setpriv: for a run the caller's rights would change (root reads every
// folder). Exit code 127 when setpriv cannot be run.
ToolRun runToolAs(uid_t user, std::string_view arguments);

// `path` in single quotes for the shell.
std::string quoted(const std::filesystem::path& path);

struct ToolStart {
    std::vector<std::string> arguments;
    // Where its standard error goes; standard output goes nowhere.
    std::filesystem::path errors = "/dev/null";
    // A cap on its address space (RLIMIT_AS), in bytes.
    std::optional<rlim_t> addressSpace;
};

// A dBASE table of enough records that publishing it takes a good part of
// a second: time to act on the run.
std::string slowTable();

// Starts the tool; -1 when it cannot be started.
pid_t startTool(const ToolStart& start);

// Waits until the tool holds a file open in `folder` (its page is being
// written), then stops it there with SIGSTOP, so that what a test does next
// surely comes before the page is done. False when the page never showed
// within a minute or the run ended before it could be stopped.
bool holdMidPage(pid_t pid, const std::filesystem::path& folder);

// The names in a folder, sorted.
std::vector<std::string> entries(const std::filesystem::path& dir);

}  // namespace testing_support
