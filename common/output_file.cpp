#include "common/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "common/file_errors.h"
#include "common/output_target.h"
#include "common/stale_temporaries.h"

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

void FileOps::startWriting(int fd, off_t from, off_t size) {
    static_cast<void>(::sync_file_range(fd, from, size, SYNC_FILE_RANGE_WRITE) == 0);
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

// A page being replaced goes to the disk in steps of this many bytes while
// the rest of it is still being made, so that its flush at the end waits
// for little more than the last step: writing it all at the flush took a
// quarter of a large page's time. Steps of 2 to 32 MB were measured alike;
// a small page is flushed whole.
constexpr off_t kWriteBehindBytes = off_t{4} << 20;

// Gives the new page what the replaced file had: its owner and group where
// the caller may set them (otherwise the page is the caller's, as a new file
// would be), and its permission bits without set-ID and sticky bits. The
// mode comes last, as a change of owner clears set-ID bits.
void takeOverOwnerAndMode(int fd, const struct stat& old) {
    static_cast<void>(::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) == 0);
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
    static_cast<void>(::fchmod(fd, old.st_mode & 0777) == 0);
}

// Where the new content of a file rewritten in place waits: a scratch file
// without a name in the folder for temporary files, or -1 (memory then).
int createScratch() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// The descriptor of the program's standard output or standard error when
// `file` is the one open there; -1 otherwise.
int standardStreamOf(const struct stat& file) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (::fstat(fd, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) return fd;
    }
    return -1;
}

constexpr const char* kRewrittenInPlace =
    "The folder may not be written to, so the file was rewritten in place, not replaced atomically.";

}  // namespace

OutputFile::OutputFile(const std::string& fileName, FileOps& ops, const OutputRules* rules)
    : fileName_(fileName), ops_(ops) {
    if (fileName.empty()) throw EFCreateError(fileName);
    if (rules) rules->check(fileName);
    try {
        // Every link on the way is checked, whatever it leads to.
        const std::string target = resolveOutputTarget(fileName);
        struct stat st {};
        const bool exists = ::stat(fileName.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            openThrough(fileName);
        } else if (const int stream = exists ? standardStreamOf(st) : -1; stream >= 0) {
            // /dev/stdout with a file behind it: the shell's descriptor, so
            // that ">> all.html" keeps what the file held.
            way_ = Way::Through;
            fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
            if (fd_ < 0) throw EFCreateError(fileName_, errno);
        } else {
            openFolder(target);
            createTemporary();
        }
    } catch (...) {
        discard();
        throw;
    }
}

OutputFile::OutputFile(StandardOutput, FileOps& ops) : fileName_("standard output"), ops_(ops), way_(Way::Through) {
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) throw EFCreateError(fileName_, errno);
}

OutputFile::~OutputFile() { discard(); }

// A pipe, a terminal or a device that takes a stream (/dev/stdout, a
// process substitution's /dev/fd/63, /dev/null) gets the bytes as they
// come, as a redirection gives them; there is nothing to replace. A block
// device or a socket is never written to.
void OutputFile::openThrough(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        throw EFCreateError(fileName_, std::string(S_ISBLK(st.st_mode) ? "The file is a block device"
                                                                        : "The file is a socket") +
                                           "; it is never written to.");
    way_ = Way::Through;
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw EFCreateError(fileName_, errno);
}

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
        throw EFCreateError(fileName_, S_ISDIR(old.st_mode) || name_.empty() ? "The file is a folder."
                                                                            : "The file is not a regular file.");
    // Only a file the caller could have written in place is replaced.
    if (replacing && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(fileName_, "You may not write to the file; it is left as it was.");

    if (replacing) replaced_ = old;
    const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;
    fd_ = ops_.createUnnamed(folder_, mode);
    if (fd_ < 0 && !createNamedTemporary(mode)) {
        // A file the caller may write in a folder the caller may not.
        if (replacing && errno == EACCES) return openInPlace();
        throw EFCreateError(fileName_, errno);
    }
    if (replacing) takeOverOwnerAndMode(fd_, old);
}

// A temporary with a name from the start, where the file system keeps no
// unnamed files; false (errno set) when none can be made.
bool OutputFile::createNamedTemporary(mode_t mode) {
    removeStaleTemporaries(folder_);
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = temporaryFileName();
        fd_ = ops_.createNamed(folder_, name.c_str(), mode);
        if (fd_ >= 0) {
            holdLock(fd_);
            temporary_ = name;
            pending_.emplace(folder_, temporary_.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Takes the lock that tells a later run the named temporary is still
// written, on a descriptor of its own that stays open until the temporary
// has taken the chosen file's place.
void OutputFile::holdLock(int fd) {
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock_ >= 0) static_cast<void>(::flock(lock_, LOCK_EX) == 0);
}

void OutputFile::openInPlace() {
    const int error = errno;
    target_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (target_ < 0) throw EFCreateError(fileName_, error);
    way_ = Way::InPlace;
    fd_ = createScratch();
}

// Links the unnamed temporary file in under a name of its own: linkat cannot
// replace the page, rename can. It is locked before it has the name.
void OutputFile::nameTemporary() {
    removeStaleTemporaries(folder_);
    holdLock(fd_);
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = temporaryFileName();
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
    if (target_ >= 0) ::close(target_);
    target_ = -1;
    if (!temporary_.empty()) ops_.remove(folder_, temporary_.c_str());
    temporary_.clear();
    pending_.reset();
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    scratch_.clear();
}

void OutputFile::failWrite(int error) {
    discard();
    throw EWriteError(fileName_, error);
}

void OutputFile::write(std::string_view bytes) {
    if (way_ == Way::InPlace && fd_ < 0 && target_ >= 0) return static_cast<void>(scratch_.append(bytes));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = fd_ < 0 ? -1 : ops_.write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) failWrite(n < 0 ? errno : 0);
        done += static_cast<std::size_t>(n);
    }
    if (way_ == Way::Replace) writeBehind(bytes.size());
}

void OutputFile::writeBehind(std::size_t written) {
    written_ += static_cast<off_t>(written);
    if (written_ - writingFrom_ < kWriteBehindBytes) return;
    ops_.startWriting(fd_, writingFrom_, written_ - writingFrom_);
    writingFrom_ = written_;
}

std::string OutputFile::temporaryPath() {
    if (way_ != Way::Replace)
        throw EFCreateError(fileName_, way_ == Way::Through
                                           ? "A database needs a regular file, and this one is not."
                                           : "The folder may not be written to, and a database is only ever "
                                             "replaced whole.");
    if (fd_ < 0) throw EWriteError(fileName_);
    if (temporary_.empty()) nameTemporary();
    return (folderPath_ == "/" ? "" : folderPath_) + "/" + temporary_;
}

// The page's bytes reach the disk before it takes the old page's place, and
// the folder's entry after, so that a crash leaves the old page or the new
// one, whole.
void OutputFile::commit() {
    if (way_ == Way::Through) return commitThrough();
    if (way_ == Way::InPlace) return commitInPlace(fd_);
    if (fd_ < 0 || !ops_.flush(fd_)) failWrite(errno);
    if (temporary_.empty() && !replaced_ && commitUnderChosenName()) return;
    if (temporary_.empty()) nameTemporary();
    const int fd = fd_;
    fd_ = -1;
    if (!ops_.close(fd)) failWrite(errno);
    if (!ops_.rename(folder_, temporary_.c_str(), name_.c_str())) {
        const int error = errno;
        discard();
        throw EFCreateError(fileName_, error);
    }
    temporary_.clear();
    const bool flushed = !folderFlushable_ || ops_.flush(folder_);
    discard();
    committed_ = true;
    if (!flushed) throw EWriteError(fileName_);
}

// A new file takes the chosen name at once: the unnamed temporary, whole
// and on the disk, is linked in under it, so no one ever sees it half made,
// and the folder changes once, not twice (a run writing many pages into one
// folder from several jobs waits for the folder's lock at every change).
// False, with nothing changed, where the name has meanwhile been taken: the
// file then replaces what took it, as any other.
bool OutputFile::commitUnderChosenName() {
    if (!ops_.linkIn(fd_, folder_, name_.c_str())) {
        if (errno == EEXIST) return false;
        const int error = errno;
        discard();
        throw EFCreateError(fileName_, error);
    }
    const int fd = fd_;
    fd_ = -1;
    if (!ops_.close(fd)) {
        // What could not be closed is no page: the name goes again.
        const int error = errno;
        ops_.remove(folder_, name_.c_str());
        failWrite(error);
    }
    const bool flushed = !folderFlushable_ || ops_.flush(folder_);
    discard();
    committed_ = true;
    if (!flushed) throw EWriteError(fileName_);
    return true;
}

void OutputFile::commitThrough() {
    const int fd = fd_;
    fd_ = -1;
    const bool written = fd >= 0 && ops_.flush(fd);
    const int error = errno;
    if (fd >= 0 && !ops_.close(fd)) failWrite(errno);
    if (!written) failWrite(error);
    committed_ = true;
}

// The new content, whole in `built` (or in memory where `built` is -1),
// goes over the old bytes only once the file has room for all of it; then
// the rest of the old file is cut off and the file flushed.
void OutputFile::commitInPlace(int built) {
    off_t size = static_cast<off_t>(scratch_.size());
    if (built >= 0) {
        struct stat st {};
        if (::fstat(built, &st) != 0) failWrite(errno);
        size = st.st_size;
    }
    if (size > replaced_->st_size && ::fallocate(target_, 0, 0, size) != 0 && errno != EOPNOTSUPP) {
        const int error = errno;
        static_cast<void>(::ftruncate(target_, replaced_->st_size) == 0);
        failWrite(error);
    }
    // From here on the old bytes go: a signal waits until the new ones are all in.
    const SignalsHeld held;
    std::swap(fd_, target_);
    if (built >= 0) copyFrom(built);
    else write(scratch_);
    if (::ftruncate(fd_, size) != 0 || !ops_.flush(fd_)) failWrite(errno);
    const int fd = fd_;
    fd_ = -1;
    if (!ops_.close(fd)) failWrite(errno);
    discard();
    committed_ = true;
}

std::string OutputFile::notice() const { return committed_ && way_ == Way::InPlace ? kRewrittenInPlace : ""; }

void OutputFile::commitFrom(int built) {
    if (way_ == Way::InPlace) return commitInPlace(built);
    if (way_ == Way::Replace && !adopt(built)) copyFrom(built);
    if (way_ == Way::Through) copyFrom(built);
    commit();
}

// Links `built` into the chosen file's folder as the temporary file, in
// place of the one made there; false where the two folders lie on different
// file systems (or links cannot be made), which leaves everything as it was.
bool OutputFile::adopt(int built) {
    if (fd_ < 0) return false;
    removeStaleTemporaries(folder_);
    const int lock = ::fcntl(built, F_DUPFD_CLOEXEC, 0);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        return false;
    }
    std::string name;
    for (int i = 0; i < kNameTries && name.empty(); ++i) {
        const std::string candidate = temporaryFileName();
        if (ops_.linkIn(built, folder_, candidate.c_str())) name = candidate;
        else if (errno != EEXIST) break;
    }
    if (name.empty()) {
        ::close(lock);
        return false;
    }
    ops_.close(fd_);
    if (!temporary_.empty()) ops_.remove(folder_, temporary_.c_str());
    if (lock_ >= 0) ::close(lock_);
    lock_ = lock;
    temporary_ = name;
    pending_.emplace(folder_, temporary_.c_str());
    fd_ = ::fcntl(built, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) failWrite(errno);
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
        failWrite(errno);
    }
}

void OutputFile::copyThroughMemory(int built) {
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(built, piece.get(), kPieceBytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWrite(errno);
        if (n == 0) return;
        write({piece.get(), static_cast<std::size_t>(n)});
        at += n;
    }
}

std::string writeOutputFile(std::string_view bytes, const std::string& fileName, FileOps& ops,
                            const OutputRules* rules) {
    OutputFile file(fileName, ops, rules);
    file.write(bytes);
    file.commit();
    return file.notice();
}

}  // namespace vel
