// Handing a page or an address to the desktop, which opens it with whatever
// program the user has chosen for it. The windows never look at the outcome:
// whatever the desktop does about a failure is all the user sees.
#pragma once

#include <string>

namespace ui {

class Launcher {
public:
    virtual ~Launcher() = default;
    // A local file, by its full path exactly as the save dialog gave it.
    virtual void openDocument(const std::string& path) = 0;
    // A web or mailto address.
    virtual void openAddress(const std::string& url) = 0;
};

// The desktop's own launcher (QDesktopServices). An empty name opens
// nothing: there is no file to show, and the desktop would only start a
// file manager or complain.
class DesktopLauncher : public Launcher {
public:
    void openDocument(const std::string& path) override;
    void openAddress(const std::string& url) override;
};

}  // namespace ui
