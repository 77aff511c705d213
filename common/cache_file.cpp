#include "common/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vel {

namespace {

// Makes `folder` and every missing folder above it, each readable by the
// user alone.
bool makeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    const std::size_t slash = folder.find_last_of('/');
    if (errno != ENOENT || slash == std::string::npos || slash == 0) return false;
    return makeFolder(folder.substr(0, slash)) && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

}  // namespace

std::unique_ptr<CacheFile> CacheFile::create(const std::string& folder) {
    if (folder.empty() || !makeFolder(folder)) return nullptr;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return nullptr;
    struct stat facts {};
    int fd = -1;
    // The mode is the one a new page gets, since the file may become the
    // page itself; the folder is what keeps it from other users meanwhile.
    if (::fstat(folderFd, &facts) == 0 && facts.st_uid == ::geteuid())
        fd = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    ::close(folderFd);
    if (fd < 0) return nullptr;
    return std::unique_ptr<CacheFile>(new CacheFile(fd));
}

CacheFile::~CacheFile() { ::close(fd_); }

void CacheFile::write(std::string_view bytes) {
    while (whole_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) whole_ = false;
        else bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace vel
