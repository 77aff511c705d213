#include "common/output_file.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

#include "common/file_errors.h"
#include "common/output_target.h"

namespace vel {

int FileOps::createUnnamed(int folder, mode_t mode) {
    // Linking the file in goes through /proc (the other way, AT_EMPTY_PATH,
    // needs a capability); without /proc the named way is taken.
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int FileOps::createNamed(int folder, const char* name, mode_t mode) {
    return ::openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool FileOps::linkIn(int fd, int folder, const char* name) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

long FileOps::write(int fd, const char* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long FileOps::copy(int from, off_t* at, int fd, std::size_t size) {
    ssize_t n;
    do {
        n = ::sendfile(fd, from, at, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool FileOps::flush(int fd) {
    // EINVAL: a file system that keeps nothing to flush.
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool FileOps::close(int fd) { return ::close(fd) == 0; }

bool FileOps::rename(int folder, const char* from, const char* to) {
    return ::renameat(folder, from, folder, to) == 0;
}

void FileOps::remove(int folder, const char* name) { ::unlinkat(folder, name, 0); }

FileOps& systemFileOps() {
    static FileOps ops;
    return ops;
}

namespace {

// Tries at new names before giving up on a folder full of them.
constexpr int kNameTries = 100;

// A short name of fixed length, never derived from the page's own name, so
// that a page whose name takes all 255 bytes a folder entry allows still
// gets one.
std::string temporaryName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = ".veltrano-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Gives the new page what the replaced file had: its owner and group where
// the caller may set them (otherwise the page is the caller's, as a new file
// would be), and its permission bits without set-ID and sticky bits. The
// mode comes last, as a change of owner clears set-ID bits.
void takeOverOwnerAndMode(int fd, const struct stat& old) {
    static_cast<void>(::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) == 0);
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
    static_cast<void>(::fchmod(fd, old.st_mode & 0777) == 0);
}

}  // namespace

OutputFile::OutputFile(const std::string& fileName, FileOps& ops) : fileName_(fileName), ops_(ops) {
    if (fileName.empty()) throw EFCreateError(fileName);
    try {
        openFolder(resolveOutputTarget(fileName));
        createTemporary();
    } catch (...) {
        discard();
        throw;
    }
}

OutputFile::~OutputFile() { discard(); }

// The folder is held open: every later step happens in the folder checked
// here, whatever is renamed on the way, and its entries can be flushed.
// Each page opens its folder anew, also when a run puts many pages into one:
// opening and closing it takes a few microseconds beside the milliseconds
// of the two flushes every page needs, and a handle kept for the run would
// hold a descriptor for each folder of a mirrored tree and write into a
// folder the user has meanwhile moved away.
void OutputFile::openFolder(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    folderPath_ = folder;
    name_ = target.substr(slash + 1);
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderFlushable_ = folder_ >= 0;
    // A folder the caller may write in but not list still takes the page.
    if (folder_ < 0 && errno == EACCES) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw EFCreateError(fileName_, errno);
}

void OutputFile::createTemporary() {
    struct stat old {};
    const bool replacing = name_.empty() || ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        throw EFCreateError(fileName_, fileName_ + (S_ISDIR(old.st_mode) || name_.empty() ? " is a folder."
                                                                                        : " is not a regular file."));
    // Only a file the caller could have written in place is replaced.
    if (replacing && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(fileName_, "You may not write to " + fileName_ + "; it is left as it was.");

    if (replacing) replaced_ = old;
    const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;
    fd_ = ops_.createUnnamed(folder_, mode);
    for (int i = 0; fd_ < 0 && i < kNameTries; ++i) {
        const std::string name = temporaryName();
        fd_ = ops_.createNamed(folder_, name.c_str(), mode);
        if (fd_ >= 0) {
            temporary_ = name;
            pending_.emplace(folder_, temporary_.c_str());
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) throw EFCreateError(fileName_, errno);
    if (replacing) takeOverOwnerAndMode(fd_, old);
}

// Links the unnamed temporary file in under a name of its own: linkat cannot
// replace the page, rename can.
void OutputFile::nameTemporary() {
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = temporaryName();
        if (ops_.linkIn(fd_, folder_, name.c_str())) {
            temporary_ = name;
            pending_.emplace(folder_, temporary_.c_str());
            return;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    discard();
    throw EFCreateError(fileName_, error);
}

void OutputFile::discard() {
    if (fd_ >= 0) ops_.close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ops_.remove(folder_, temporary_.c_str());
    temporary_.clear();
    pending_.reset();
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

void OutputFile::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = fd_ < 0 ? -1 : ops_.write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            discard();
            throw EWriteError(error);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string OutputFile::temporaryPath() {
    if (fd_ < 0) throw EWriteError();
    if (temporary_.empty()) nameTemporary();
    return (folderPath_ == "/" ? "" : folderPath_) + "/" + temporary_;
}

// The page's bytes reach the disk before it takes the old page's place, and
// the folder's entry after, so that a crash leaves the old page or the new
// one, whole.
void OutputFile::commit() {
    if (fd_ < 0 || !ops_.flush(fd_)) {
        discard();
        throw EWriteError();
    }
    if (temporary_.empty()) nameTemporary();
    const int fd = fd_;
    fd_ = -1;
    if (!ops_.close(fd)) {
        discard();
        throw EWriteError();
    }
    if (!ops_.rename(folder_, temporary_.c_str(), name_.c_str())) {
        const int error = errno;
        discard();
        throw EFCreateError(fileName_, error);
    }
    temporary_.clear();
    const bool flushed = !folderFlushable_ || ops_.flush(folder_);
    discard();
    if (!flushed) throw EWriteError();
}

void OutputFile::commitFrom(int built) {
    if (!adopt(built)) copyFrom(built);
    commit();
}

// Links `built` into the chosen file's folder as the temporary file, in
// place of the one made there; false where the two folders lie on different
// file systems (or links cannot be made), which leaves everything as it was.
bool OutputFile::adopt(int built) {
    if (fd_ < 0) return false;
    std::string name;
    for (int i = 0; i < kNameTries && name.empty(); ++i) {
        const std::string candidate = temporaryName();
        if (ops_.linkIn(built, folder_, candidate.c_str())) name = candidate;
        else if (errno != EEXIST) return false;
    }
    if (name.empty()) return false;
    ops_.close(fd_);
    if (!temporary_.empty()) ops_.remove(folder_, temporary_.c_str());
    temporary_ = name;
    pending_.emplace(folder_, temporary_.c_str());
    fd_ = ::fcntl(built, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        const int error = errno;
        discard();
        throw EWriteError(error);
    }
    if (replaced_) takeOverOwnerAndMode(fd_, *replaced_);
    return true;
}

// The kernel copies the built file's pages into the temporary file, so the
// bytes are not read into this process and written back out; where it cannot
// pair the two files (some file systems give no pages to copy from), they go
// through memory.
void OutputFile::copyFrom(int built) {
    constexpr std::size_t kPieceBytes = std::size_t{64} << 20;
    for (off_t at = 0;;) {
        const long n = fd_ < 0 ? -1 : ops_.copy(built, &at, fd_, kPieceBytes);
        if (n == 0) return;
        if (n > 0) continue;
        if (at == 0 && (errno == EINVAL || errno == ENOSYS)) return copyThroughMemory(built);
        const int error = errno;
        discard();
        throw EWriteError(error);
    }
}

void OutputFile::copyThroughMemory(int built) {
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(built, piece.get(), kPieceBytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            discard();
            throw EWriteError(error);
        }
        if (n == 0) return;
        write({piece.get(), static_cast<std::size_t>(n)});
        at += n;
    }
}

void writeOutputFile(std::string_view bytes, const std::string& fileName, FileOps& ops) {
    OutputFile file(fileName, ops);
    file.write(bytes);
    file.commit();
}

}  // namespace vel
