// The default failure report: how a failure that leaves an event handler
// reaches the user.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <string>
#include <utility>

namespace ui {

// The message as the report shows it: a full stop is added when the message
// is not empty and its last character's code is above the full stop's
// (letters, digits, "?" and ":" get one; ".", "!", ")", "," or a line break
// end a message as it is).
QString failureReportText(const std::string& message);

// The report's box: stop icon, one OK button, the application title as its
// caption. Returns when the user has closed it.
void showFailureReport(const std::string& message);

// Reports a failure that left a handler: the silent kind (vel::EAbort)
// shows nothing, every other failure the box. Nothing is undone, and the
// program goes on with the next event.
void reportFailure(const std::exception& failure);

// Runs a handler and reports whatever failure leaves it. Every handler is
// connected through connectHandler(), so a failure is caught where Qt
// hands the event to the handler and never unwinds through Qt's own signal
// delivery, which is not built to pass exceptions and would leak or break.
template <typename Handler>
void runHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& failure) {
        reportFailure(failure);
    }
}

template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)()) {
    return QObject::connect(sender, signal, receiver, [receiver, handler] { runHandler([&] { (receiver->*handler)(); }); });
}

// The last-resort report of a failure during start-up, before any window
// is shown: "Exception <class> in module <program> at <address>." and the
// message on the next line, ended by a full stop unless it has one.
QString applicationErrorText(const char* className, const QString& module, const void* address,
                             const std::string& message);
void showApplicationError(const QString& text);

}  // namespace ui
