#include "engine/drivers/access/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/engine_error.h"

namespace engine {

namespace {

constexpr std::size_t kReadSize = 1 << 16;

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// With standard input or output closed, pipe() hands out descriptor 0 or 1,
// where the helper's own standard streams are set up; above them, the
// redirections cannot mix the pipe up with them.
UniqueFd aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return UniqueFd(fd);
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return UniqueFd(moved);
}

[[noreturn]] void cannotStart(int error, std::string_view tablePath) {
    throwEngineError(EngineStatus::CannotOpenFile,
                     std::string("The database reader could not be started: ") + std::strerror(error) + ".", tablePath);
}

// The started helper; killed and reaped on every way out unless it was
// reaped already.
class RunningHelper {
public:
    explicit RunningHelper(pid_t pid) : pid_(pid) {}
    RunningHelper(const RunningHelper&) = delete;
    RunningHelper& operator=(const RunningHelper&) = delete;
    ~RunningHelper() {
        if (pid_ < 0) return;
        kill();
        reap();
    }
    void kill() { ::kill(pid_, SIGKILL); }
    // Waits for the helper to end; its wait status.
    int reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// posix_spawn: safe in a program with threads, unlike a fork that runs our
// own code before exec. The helper starts with default signal handling and
// nothing blocked, whatever this program set for itself, and with none of
// its files but the three standard streams.
pid_t spawnHelper(const std::string& program, const std::vector<std::string>& arguments, int outputFd,
                  std::string_view tablePath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

HelperResult runHelper(const std::string& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds stallLimit, std::string_view tablePath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) cannotStart(errno, tablePath);
    const UniqueFd readEnd = aboveStandardStreams(fds[0]);
    UniqueFd writeEnd = aboveStandardStreams(fds[1]);
    if (readEnd.get() < 0 || writeEnd.get() < 0) cannotStart(errno, tablePath);
    // The helper asks to be killed when its parent thread ends; this thread
    // waits for it below, so the two end together.
    RunningHelper helper(spawnHelper(program, arguments, writeEnd.get(), tablePath));
    writeEnd.reset();  // the helper's copy is the only one: its end is our end of file

    HelperResult result;
    result.outcome = HelperResult::Outcome::Finished;
    char buffer[kReadSize];
    for (;;) {
        pollfd readable{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(stallLimit.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0) {
            const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) break;  // the helper closed the pipe: it has ended
            if (n > 0) {
                result.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        helper.kill();
        result.outcome = ready == 0 ? HelperResult::Outcome::Stalled : HelperResult::Outcome::Failed;
        break;
    }
    const int status = helper.reap();
    if (result.outcome == HelperResult::Outcome::Finished && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.outcome = HelperResult::Outcome::Failed;
    return result;
}

}  // namespace engine
