// Failures of writing the page file, with the texts the user sees.
#pragma once

#include <string>

#include "common/exception.h"

namespace page {

class EFCreateError : public vel::Exception {
public:
    explicit EFCreateError(const std::string& fileName) : vel::Exception("Cannot create file " + fileName) {}
    // With a second line that says why, where the plain message would leave
    // the user guessing.
    EFCreateError(const std::string& fileName, const std::string& reason)
        : vel::Exception("Cannot create file " + fileName + "\n" + reason) {}
    const char* className() const noexcept override { return "EFCreateError"; }
};

class EWriteError : public vel::Exception {
public:
    EWriteError() : vel::Exception("Stream write error") {}
    const char* className() const noexcept override { return "EWriteError"; }
};

}  // namespace page
