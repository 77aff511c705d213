#include "common/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "common/message_quote.h"
#include "common/file_errors.h"

namespace vel {

namespace {

// As many links as the kernel follows for one name.
constexpr int kMaxLinks = 40;

void prependParts(std::deque<std::string>& parts, const std::string& path) {
    std::vector<std::string> split;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) split.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.insert(parts.begin(), split.begin(), split.end());
}

// The path as the user would write it: without the "./" this walk starts
// from. Its names may come from a link someone else planted, so they are
// shown as any foreign text is.
std::string shown(const std::string& path) {
    return vel::messageText(path.rfind("./", 0) == 0 ? std::string_view(path).substr(2) : std::string_view(path));
}

// Refuses the link `link` (status `linkStatus`) in `folder` where the kernel's
// protected-symlinks rule would: in a sticky, world-writable folder a link
// is followed only when it belongs to the caller or to the folder's owner.
void checkMayFollow(const std::string& fileName, const std::string& link, const struct stat& linkStatus,
                    const std::string& folder) {
    struct stat folderStatus {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &folderStatus) != 0) return;
    const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    if (!shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid) return;
    throw EFCreateError(fileName, "The symbolic link " + shown(link) +
                                      " belongs to another user in the shared folder " +
                                      shown(folder.empty() ? "/" : folder) + " and is not followed.");
}

std::string readLink(const std::string& link) {
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(link.c_str(), target.data(), PATH_MAX);
    return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string resolveOutputTarget(const std::string& fileName) {
    // `resolved` never holds a link, so ".." after it means its real parent.
    std::string resolved = fileName.front() == '/' ? "" : ".";
    std::deque<std::string> rest;
    prependParts(rest, fileName);
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        const std::string next = resolved + "/" + part;
        struct stat st {};
        const std::string target = ::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? readLink(next) : "";
        if (target.empty()) {
            resolved = next;
            continue;
        }
        if (++links > kMaxLinks)
            throw EFCreateError(fileName, "Its symbolic links go round in circles.");
        checkMayFollow(fileName, next, st, resolved);
        if (target.front() == '/') resolved.clear();
        prependParts(rest, target);
    }
    return resolved.empty() ? "/" : resolved;
}

}  // namespace vel
