#include "page/page_over_table.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "page/page_errors.h"

namespace page {

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// The file a path leads to, links followed as the page writer follows them;
// nothing when there is none (or it cannot be looked at, which the writer
// then reports itself).
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

void refusePageOverTable(const engine::TTable& table, const std::string& pageName) {
    const std::optional<FileIdentity> page = identityOf(pageName);
    if (!page) return;
    for (const std::string& file : table.Files())
        if (identityOf(file) == page) throw EFCreateError(pageName);
}

}  // namespace page
