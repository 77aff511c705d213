#include "cli/table_path.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "cli/diagnostics.h"
#include "common/exception.h"

namespace cli {

std::string absoluteTablePath(const std::string& path) {
    if (path.empty()) return path;
    if (path.front() == '/') return std::filesystem::path(path).lexically_normal().string();
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder) throw vel::Exception(path + ": The working folder cannot be found: " + systemErrorText(errno));
    return (std::filesystem::path(folder.get()) / path).lexically_normal().string();
}

}  // namespace cli
