// Failures of writing the page file, with the texts the user sees.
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

class EFCreateError : public vel::Exception, public ESystemReason {
public:
    explicit EFCreateError(const std::string& fileName, int systemError = 0)
        : vel::Exception("Cannot create file " + fileName), ESystemReason(systemError) {}
    // With a second line that says why, where the plain message would leave
    // the user guessing.
    EFCreateError(const std::string& fileName, const std::string& reason)
        : vel::Exception("Cannot create file " + fileName + "\n" + reason), ESystemReason(0) {}
    const char* className() const noexcept override { return "EFCreateError"; }
};

class EWriteError : public vel::Exception, public ESystemReason {
public:
    explicit EWriteError(int systemError = 0) : vel::Exception("Stream write error"), ESystemReason(systemError) {}
    const char* className() const noexcept override { return "EWriteError"; }
};

}  // namespace vel
