#include "engine/table_output_rules.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "common/file_errors.h"
#include "engine/table_file.h"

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

[[noreturn]] void refuse(const std::string& fileName, const char* reason) {
    throw vel::EFCreateError::withPlainMessage(fileName, reason);
}

}  // namespace

TableOutputRules::TableOutputRules(std::vector<std::string> tableFiles, const vel::OutputRules* run)
    : tableFiles_(std::move(tableFiles)), run_(run) {}

void TableOutputRules::check(const std::string& fileName) const {
    if (const std::optional<FileIdentity> target = identityOf(fileName)) {
        for (const std::string& file : tableFiles_)
            if (identityOf(file) == target) refuse(fileName, "The file holds the data of a table; an output never replaces it.");
        if (isTableFile(fileName))
            refuse(fileName, "The file is a table; an output never replaces one. Several tables are published with -d DIR.");
    }
    if (isCompanionFileName(fileName))
        refuse(fileName, "The name is that of a file belonging to a table (memo, BLOB, index, schema); it is never replaced.");
    if (run_) run_->check(fileName);
}

}  // namespace engine
