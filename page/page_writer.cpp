#include "page/page_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "page/page_errors.h"

namespace page {

int FileOps::createTemporary(const std::string& prefix, std::string& path) {
    std::vector<char> name(prefix.begin(), prefix.end());
    for (char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) path.assign(name.data());
    return fd;
}

long FileOps::write(int fd, const char* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool FileOps::close(int fd) { return ::close(fd) == 0; }
bool FileOps::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }
void FileOps::remove(const std::string& path) { ::unlink(path.c_str()); }

FileOps& systemFileOps() {
    static FileOps ops;
    return ops;
}

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file that is really replaced, so the link
// itself stays. A dangling link leads to the file it names.
std::string resolveLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (n <= 0) return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : directoryOf(path) + "/" + next;
    }
    return path;
}

// The mode the page gets: the replaced file's, or a new file's by the umask.
mode_t pageMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool canReplace(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    // An existing file is replaced only where it could be written in place:
    // a read-only file or a folder stays untouched.
    return S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
}

}  // namespace

PageFile::PageFile(const std::string& fileName, FileOps& ops) : fileName_(fileName), ops_(ops) {
    if (fileName.empty()) throw EFCreateError(fileName);
    target_ = resolveLinks(fileName);
    if (!canReplace(target_)) throw EFCreateError(fileName);

    const std::size_t slash = target_.find_last_of('/');
    const std::string prefix = slash == std::string::npos
                                   ? "." + target_
                                   : target_.substr(0, slash + 1) + "." + target_.substr(slash + 1);
    fd_ = ops_.createTemporary(prefix, temporary_);
    if (fd_ < 0) throw EFCreateError(fileName);
    ::fchmod(fd_, pageMode(target_));
}

PageFile::~PageFile() { discard(); }

void PageFile::discard() {
    if (fd_ >= 0) ops_.close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ops_.remove(temporary_);
    temporary_.clear();
}

void PageFile::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = fd_ < 0 ? -1 : ops_.write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            discard();
            throw EWriteError();
        }
        done += static_cast<std::size_t>(n);
    }
}

void PageFile::commit() {
    const int fd = fd_;
    fd_ = -1;
    if (fd < 0 || !ops_.close(fd)) {
        discard();
        throw EWriteError();
    }
    if (!ops_.rename(temporary_, target_)) {
        discard();
        throw EFCreateError(fileName_);
    }
    temporary_.clear();
}

void writePageFile(std::string_view bytes, const std::string& fileName, FileOps& ops) {
    PageFile file(fileName, ops);
    file.write(bytes);
    file.commit();
}

}  // namespace page
