// A page's temporary file never outlives the program: when SIGINT, SIGTERM
// or SIGHUP ends it while a page is written, the temporary file is removed
// first, and the program then ends by that signal as it would have without
// this (the same exit status for the shell).
#pragma once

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

}  // namespace vel
