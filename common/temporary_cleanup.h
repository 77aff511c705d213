// A page's temporary file never outlives the program: when SIGINT, SIGTERM
// or SIGHUP ends it while a page is written, the temporary file is removed
// first, and the program then ends by that signal as it would have without
// this (the same exit status for the shell). A file rewritten in place is
// never left half overwritten by them: they wait until it is whole.
#pragma once

#include <csignal>

namespace vel {

// Installs the cleanup for the three signals, for the life of the program.
// A signal the program was started with ignored (nohup) stays ignored.
// Call once at start-up, before any thread starts.
void removeTemporariesOnSignals();

// The name of a temporary file in the folder `folder` (a descriptor), held
// for removal by the cleanup while this object lives. `name` must be
// shorter than 32 bytes. Destroy it before closing `folder`.
class PendingTemporary {
public:
    PendingTemporary(int folder, const char* name);
    ~PendingTemporary();
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;

private:
    int slot_;
};

// While an object of this class lives, the three signals wait: the thread
// that made it does not take them, and on any other thread the cleanup
// holds them until the object is gone; then the program ends by them. A
// second signal ends the program at once, as it would have without this.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace vel
