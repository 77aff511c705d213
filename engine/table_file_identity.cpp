#include "engine/table_file_identity.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "common/file_errors.h"

namespace engine {

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// The file a path leads to, links followed as the output writer follows
// them; nothing when there is none (or it cannot be looked at, which the
// writer then reports itself).
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

void refuseOutputOverTable(const TTable& table, const std::string& fileName) {
    refuseOutputOverFiles(table.Files(), fileName);
}

void refuseOutputOverFiles(const std::vector<std::string>& tableFiles, const std::string& fileName) {
    const std::optional<FileIdentity> target = identityOf(fileName);
    if (!target) return;
    for (const std::string& file : tableFiles)
        if (identityOf(file) == target)
            throw vel::EFCreateError::withPlainMessage(
                fileName, "The file holds the data of a table; an output never replaces it.");
}

}  // namespace engine
