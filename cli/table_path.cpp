#include "cli/table_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/exception.h"

namespace cli {

std::string absoluteTablePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder)
        throw vel::Exception(path + ": The working folder cannot be found: " + std::strerror(errno));
    return std::string(folder.get()) + "/" + path;
}

}  // namespace cli
