#include "engine/drivers/access/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/engine_error.h"

namespace engine {

namespace {

constexpr std::size_t kReadSize = 1 << 16;

// With standard input or output closed, socketpair() hands out descriptor 0
// or 1, where the helper's own standard streams are set up; above them, the
// redirections cannot mix the socket up with them.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

[[noreturn]] void cannotStart(int error, std::string_view tablePath) {
    throwEngineError(EngineStatus::CannotOpenFile,
                     std::string("The database reader could not be started: ") + std::strerror(error) + ".", tablePath);
}

// posix_spawn: safe in a program with threads, unlike a fork that runs our
// own code before exec. The helper starts with default signal handling and
// nothing blocked, whatever this program set for itself, and with none of
// its files but the three standard streams.
pid_t spawnHelper(const std::string& program, const std::vector<std::string>& arguments, int socket,
                  std::string_view tablePath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none, all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) cannotStart(error, tablePath);
    return pid;
}

}  // namespace

std::string locateHelper(std::string_view name, std::string_view tablePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        throwEngineError(EngineStatus::CannotOpenFile,
                         "The database reader " + std::string(name) + " cannot be found: the running program's "
                         "folder is unknown.", tablePath);
    const fs::path places[] = {folder, (folder / ".." / "libexec" / "veltrano").lexically_normal()};
    for (const fs::path& place : places) {
        const fs::path candidate = place / name;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throwEngineError(EngineStatus::CannotOpenFile,
                     "The database reader " + std::string(name) + " is not installed: it belongs in " +
                         places[0].string() + " or " + places[1].string() + ".",
                     tablePath);
}

HelperProcess::HelperProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::string_view tablePath) {
    // A socket rather than two pipes: sending to a helper that died fails
    // with an error (MSG_NOSIGNAL) instead of a SIGPIPE that ends this program.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) cannotStart(errno, tablePath);
    socket_ = aboveStandardStreams(ends[0]);
    const int helperEnd = aboveStandardStreams(ends[1]);
    if (socket_ < 0 || helperEnd < 0) {
        const int error = errno;
        if (socket_ >= 0) ::close(socket_);
        if (helperEnd >= 0) ::close(helperEnd);
        cannotStart(error, tablePath);
    }
    try {
        pid_ = spawnHelper(program, arguments, helperEnd, tablePath);
    } catch (...) {
        ::close(helperEnd);
        ::close(socket_);
        throw;
    }
    ::close(helperEnd);  // the helper's copy is the only one: its end is our end of file
}

HelperProcess::~HelperProcess() {
    ::close(socket_);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool HelperProcess::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

HelperProcess::Received HelperProcess::receive(std::string& out, std::chrono::milliseconds stallLimit) {
    for (;;) {
        pollfd readable{socket_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(stallLimit.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Received::Stalled;
        if (ready < 0) return Received::Failed;
        const std::size_t before = out.size();
        out.resize(before + kReadSize);
        const ssize_t n = ::read(socket_, out.data() + before, kReadSize);
        out.resize(before + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Received::Failed;
        return n == 0 ? Received::Ended : Received::Data;
    }
}

}  // namespace engine
