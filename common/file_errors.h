// Failures of writing an output file, with the texts the user sees. The
// window shows a failure's message as it is ("Cannot create file NAME",
// with a second line where one says why); the command-line tool shows the
// same failure as "NAME: reason", like every other message it gives about
// a file. Both texts come from the one failure.
#pragma once

#include <string>

#include "common/exception.h"

namespace vel {

// A failure the system gave a reason for carries its error number: the
// command-line tool adds the system's text, the window keeps the message
// as it is.
class ESystemReason {
public:
    explicit ESystemReason(int systemError) : systemError_(systemError) {}
    // 0 when the system gave none.
    int systemError() const { return systemError_; }

private:
    int systemError_;
};

// A failure about one output file: its name as the caller gave it, and the
// reason in words where there is one beyond the system's.
class EOutputFileError : public vel::Exception, public ESystemReason {
public:
    const std::string& fileName() const { return fileName_; }
    // Empty when the system's reason (or the message) says it all.
    const std::string& reason() const { return reason_; }

protected:
    EOutputFileError(const std::string& message, const std::string& fileName, const std::string& reason,
                     int systemError)
        : vel::Exception(message), ESystemReason(systemError), fileName_(fileName), reason_(reason) {}

private:
    std::string fileName_;
    std::string reason_;
};

class EFCreateError : public EOutputFileError {
public:
    explicit EFCreateError(const std::string& fileName, int systemError = 0)
        : EOutputFileError("Cannot create file " + fileName, fileName, {}, systemError) {}
    // With a second line that says why, where the plain message would leave
    // the user guessing.
    EFCreateError(const std::string& fileName, const std::string& reason, int systemError = 0)
        : EOutputFileError("Cannot create file " + fileName + "\n" + reason, fileName, reason, systemError) {}
    // The plain message, as the window shows it for a file it must never
    // replace; `reason` only where messages read "FILE: reason" (the tool).
    static EFCreateError withPlainMessage(const std::string& fileName, const std::string& reason) {
        return EFCreateError(fileName, reason, Plain{});
    }
    const char* className() const noexcept override { return "EFCreateError"; }

private:
    struct Plain {};
    EFCreateError(const std::string& fileName, const std::string& reason, Plain)
        : EOutputFileError("Cannot create file " + fileName, fileName, reason, 0) {}
};

class EWriteError : public EOutputFileError {
public:
    // `fileName`: the file that could not be written whole.
    explicit EWriteError(const std::string& fileName, int systemError = 0)
        : EOutputFileError("Stream write error", fileName, {}, systemError) {}
    const char* className() const noexcept override { return "EWriteError"; }
};

}  // namespace vel
