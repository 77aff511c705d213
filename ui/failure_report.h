// The default failure report: how a failure that leaves an event handler
// reaches the user.
#pragma once

#include <QString>
#include <string>

namespace ui {

// The message as the report shows it: a full stop is added when the message
// is not empty and its last character's code is above the full stop's
// (letters, digits, "?" and ":" get one; ".", "!", ")", "," or a line break
// end a message as it is).
QString failureReportText(const std::string& message);

// The report's box: stop icon, one OK button, the application title as its
// caption. Returns when the user has closed it.
void showFailureReport(const std::string& message);

// The last-resort report of a failure during start-up, before any window
// is shown: "Exception <class> in module <program> at <address>." and the
// message on the next line, ended by a full stop unless it has one.
QString applicationErrorText(const char* className, const QString& module, const void* address,
                             const std::string& message);
void showApplicationError(const QString& text);

}  // namespace ui
