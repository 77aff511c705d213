// Failures of writing the page file, with the texts the user sees.
#pragma once

#include <string>

#include "common/exception.h"

namespace page {

class EFCreateError : public vel::Exception {
public:
    explicit EFCreateError(const std::string& fileName) : vel::Exception("Cannot create file " + fileName) {}
    const char* className() const noexcept override { return "EFCreateError"; }
};

class EWriteError : public vel::Exception {
public:
    EWriteError() : vel::Exception("Stream write error") {}
    const char* className() const noexcept override { return "EWriteError"; }
};

}  // namespace page
