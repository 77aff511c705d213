// Start-up and tear-down of the program.
//
// Start-up titles the application, creates the main window first and the
// information window second (hidden), shows the main window and runs the
// event loop until the main window is closed. Tear-down destroys the
// information window and then the main window with its components, which
// closes an open table. The table engine is left alone at start-up: it
// starts when the first table is opened, so a broken engine never stops the
// program from starting.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ui {
class VeltranoApplication;
}

namespace app {

inline constexpr int kExitClosed = 0;
inline constexpr int kExitStartUpFailure = 1;

// Creates the windows with `createWindows` (the two real ones unless a test
// says otherwise), runs the loop and returns its exit code, kExitClosed once
// the main window is closed. A failure while the windows are created is
// shown in the "Application Error" box and ends the program with
// kExitStartUpFailure.
// With `table`, the main window publishes that table as soon as it is
// shown, as if it had been chosen in the open dialog.
int run(ui::VeltranoApplication& application, const std::optional<std::string>& table = std::nullopt);
int run(ui::VeltranoApplication& application, const std::function<void()>& createWindows);

}  // namespace app
