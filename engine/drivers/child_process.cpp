#include "engine/drivers/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "engine/engine_error.h"

namespace engine {

namespace {

constexpr std::size_t kChildBufferSize = 1 << 16;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);  // the parent went away; nobody is left to tell
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

[[noreturn]] void runChild(int writeFd, const std::function<void(ChildOutput&)>& work) {
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    int status = 0;
    try {
        ChildOutput out(writeFd);
        work(out);
        out.flush();
    } catch (...) {
        status = 1;
    }
    // _exit: no atexit handlers, no flushing of stdio buffers copied from the parent.
    ::_exit(status);
}

int waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

void ChildOutput::append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kChildBufferSize) flush();
}

void ChildOutput::flush() {
    writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

ChildResult runInChildProcess(const std::function<void(ChildOutput&)>& work,
                              std::chrono::milliseconds stallLimit, std::string_view path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throwEngineError(EngineStatus::CannotOpenFile, "The database reader could not be started.", path);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throwEngineError(EngineStatus::CannotOpenFile, "The database reader could not be started.", path);
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], work);
    }
    ::close(fds[1]);

    ChildResult result;
    result.outcome = ChildResult::Outcome::Finished;
    char buffer[kChildBufferSize];
    for (;;) {
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(stallLimit.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) break;  // the child closed the pipe: it has ended
            if (n > 0) {
                result.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        // Stalled, or the pipe failed: either way the child must not outlive the call.
        ::kill(pid, SIGKILL);
        result.outcome = ready == 0 ? ChildResult::Outcome::Stalled : ChildResult::Outcome::Failed;
        break;
    }
    ::close(fds[0]);
    const int status = waitForChild(pid);
    if (result.outcome == ChildResult::Outcome::Finished && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.outcome = ChildResult::Outcome::Failed;
    return result;
}

}  // namespace engine
