#include "engine/companion_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace engine {

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

std::string_view fileExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

std::optional<std::string> findCompanionFile(const std::string& tablePath, std::string_view extension) {
    const std::size_t slash = tablePath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : tablePath.substr(0, slash + 1);
    const std::string dirPrefix = slash == std::string::npos ? std::string() : dir;
    const std::string name = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
    const std::string base = name.substr(0, name.size() - fileExtension(name).size());
    const std::string wanted = base + std::string(extension);

    // The cheap case first: exact spelling, or the table's base with an
    // upper- or lower-case extension.
    if (isRegularFile(dirPrefix + wanted)) return dirPrefix + wanted;

    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return std::nullopt;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view candidate(e->d_name);
        if (equalsIgnoreAsciiCase(candidate, wanted)) {
            std::string full = dirPrefix + std::string(candidate);
            if (isRegularFile(full)) return full;
        }
    }
    return std::nullopt;
}

}  // namespace engine
