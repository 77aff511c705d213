// The busy cursor of a generation run: the windows go on drawing, but the
// run has the program's attention. While a file dialog or the progress
// window is up the user works normally and gets the normal cursor back.
#pragma once

namespace ui {

// Shows the busy cursor for as long as it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lifts a busy cursor, if one is shown, for as long as it lives.
class NotBusyWhileAsking {
public:
    NotBusyWhileAsking();
    ~NotBusyWhileAsking();
    NotBusyWhileAsking(const NotBusyWhileAsking&) = delete;
    NotBusyWhileAsking& operator=(const NotBusyWhileAsking&) = delete;

private:
    bool wasBusy_;
};

}  // namespace ui
