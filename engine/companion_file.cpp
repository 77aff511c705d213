#include "engine/companion_file.h"

#include <sys/stat.h>

#include "common/ascii_case.h"
#include "common/file_extension.h"
#include "engine/folder_listing.h"

namespace engine {

namespace {

// A companion a driver opens may be anything: one that is not a regular
// file is refused, with a message, by the driver.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A table path taken apart: the folder to list, the prefix that puts a
// name in that folder again, and the table's name without its extension.
struct TablePlace {
    explicit TablePlace(const std::string& tablePath) {
        const std::size_t slash = tablePath.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".") : tablePath.substr(0, slash + 1);
        prefix = slash == std::string::npos ? std::string() : folder;
        const std::string name = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
        base = name.substr(0, name.size() - vel::fileExtension(name).size());
    }

    std::string folder;
    std::string prefix;
    std::string base;
};

}  // namespace

std::optional<std::string> findCompanionFile(const std::string& tablePath, std::string_view extension,
                                             FolderListings* listings) {
    const TablePlace place(tablePath);
    const std::string wanted = place.base + std::string(extension);

    // The cheap case first: exact spelling, or the table's base with an
    // upper- or lower-case extension.
    if (exists(place.prefix + wanted)) return place.prefix + wanted;

    std::optional<std::string> found;
    forEachNameInFolder(listings, place.folder, [&](std::string_view candidate) {
        if (found || !vel::equalsIgnoreAsciiCase(candidate, wanted)) return;
        std::string full = place.prefix + std::string(candidate);
        if (exists(full)) found = std::move(full);
    });
    return found;
}

std::vector<std::string> findCompanionFiles(const std::string& tablePath,
                                            const std::function<bool(std::string_view)>& belongs,
                                            FolderListings* listings) {
    const TablePlace place(tablePath);
    std::vector<std::string> found;
    forEachNameInFolder(listings, place.folder, [&](std::string_view candidate) {
        const std::string_view extension = vel::fileExtension(candidate);
        const std::string_view base = candidate.substr(0, candidate.size() - extension.size());
        if (extension.empty() || !vel::equalsIgnoreAsciiCase(base, place.base) || !belongs(extension)) return;
        std::string full = place.prefix + std::string(candidate);
        if (isRegularFile(full)) found.push_back(std::move(full));
    });
    return found;
}

}  // namespace engine
