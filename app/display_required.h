// The window program needs a display. When Qt finds none while the
// application object is made, it prints a few lines of its own and aborts
// (exit code 134); a user without a desktop, on a server or over ssh, should
// instead read in one line what is missing, that veltrano-publish needs no
// display, and get the exit code of a failed start.
#pragma once

namespace app {

// Lives while the application object is constructed. Qt's messages of that
// time are held back: a fatal one about the platform becomes the one line
// and ends the process with kExitStartUpFailure; the others are passed on
// when the object stands.
class DisplayRequired {
public:
    DisplayRequired();
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired&) = delete;
    DisplayRequired& operator=(const DisplayRequired&) = delete;
};

}  // namespace app
