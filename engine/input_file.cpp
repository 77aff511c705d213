#include "engine/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/engine_error.h"

namespace engine {

namespace {

// What a file that is not a regular one is, for the message; null for a
// regular file.
const char* notRegularKind(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a folder";
    return "something else";
}

// "The table file", "The memo file" ...: how a message begins.
std::string subject(std::string_view role) { return "The " + std::string(role); }

[[noreturn]] void refuseNotRegular(const std::string& path, std::string_view role, const char* kind) {
    throwEngineError(EngineStatus::NotAFile, subject(role) + " is " + kind + ", not a regular file.", path);
}

}  // namespace

InputFile::InputFile(const std::string& path, std::string_view role) {
    // Without O_NONBLOCK the open of a named pipe waits for a writer that
    // may never come, before the file could be looked at; O_NOCTTY keeps a
    // terminal named as a table from becoming ours.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throwEngineError(EngineStatus::FileNotFound, subject(role) + " does not exist.", path);
        // A socket cannot be opened at all (ENXIO): say what it is.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            if (const char* kind = notRegularKind(st.st_mode)) refuseNotRegular(path, role, kind);
        throwEngineError(EngineStatus::CannotOpenFile, subject(role) + " cannot be opened for reading.", path);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        ::close(fd_);
        throwEngineError(EngineStatus::CannotOpenFile, subject(role) + " cannot be opened for reading.", path);
    }
    if (const char* kind = notRegularKind(st.st_mode)) {
        ::close(fd_);
        refuseNotRegular(path, role, kind);
    }
    // Reads of a regular file never wait anyway; the flag goes so that no
    // reader of the descriptor meets EAGAIN.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

std::uint64_t InputFile::currentSize() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return size_;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace engine
