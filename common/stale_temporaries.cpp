#include "common/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace vel {

namespace {

constexpr std::string_view kPrefix = ".veltrano-";
constexpr std::size_t kRandomLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Whether the folder `(device, inode)` has been looked at already.
bool firstLookAt(const struct stat& folder) {
    static std::mutex lock;
    static std::set<std::pair<dev_t, ino_t>> seen;
    const std::lock_guard<std::mutex> hold(lock);
    return seen.emplace(folder.st_dev, folder.st_ino).second;
}

// Removes `name` from `folder` when it is a stale temporary of the caller's.
void removeIfStale(int folder, const char* name) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) return;
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A temporary takes the mode of the file it replaces, which may let its
    // owner write but not read.
    if (fd < 0) fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    // The lock is free only when its writer is gone; the name must still
    // lead to the file locked, not to one put there meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && held.st_ino == st.st_ino &&
        held.st_dev == st.st_dev)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

}  // namespace

std::string temporaryFileName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

bool isTemporaryFileName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomLetters || name.substr(0, kPrefix.size()) != kPrefix) return false;
    for (const char c : name.substr(kPrefix.size()))
        if (!isLetterOrDigit(c)) return false;
    return true;
}

void removeStaleTemporaries(int folder) {
    struct stat facts {};
    if (::fstat(folder, &facts) != 0 || !firstLookAt(facts)) return;
    // A folder the caller may write in but not list keeps what it holds.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(entries))
        if (isTemporaryFileName(entry->d_name)) candidates.emplace_back(entry->d_name);
    for (const std::string& name : candidates) removeIfStale(folder, name.c_str());
    ::closedir(entries);
}

}  // namespace vel
