// The failure kinds of the program. Every failure travels as an exception
// up to the place where events are dispatched; its message is the text the
// user sees, in UTF-8.
#pragma once

#include <stdexcept>
#include <string>

namespace vel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // The class name shown by the last-resort start-up report.
    virtual const char* className() const noexcept { return "Exception"; }
};

// The silent kind: ends a handler without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    const char* className() const noexcept override { return "EAbort"; }
};

// Raised by the table component itself, e.g. "Table1: Missing TableName property".
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    const char* className() const noexcept override { return "EDatabaseError"; }
};

}  // namespace vel
