// What the user's command line asks of the window program: show the window,
// optionally publishing one table at once (a file manager opens a table
// with "veltrano FILE"), or only print the help or the version.
//
// The user's arguments are read here and never handed to Qt, so Qt's own
// options (-reverse, -style, -qwindowtitle ...) cannot change the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr int kExitUsage = 64;

struct CommandLine {
    enum class Action { ShowWindow, PrintHelp, PrintVersion, Refuse };
    Action action = Action::ShowWindow;
    // The table to publish first, as the user gave it.
    std::optional<std::string> table;
    // Why the arguments are refused (Action::Refuse).
    std::string problem;
};

// `arguments` without the program's own name.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();

}  // namespace app
