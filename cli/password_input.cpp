#include "cli/password_input.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/diagnostics.h"
#include "common/message_quote.h"

namespace cli {

namespace {

// Longer lines are refused rather than cut: a cut password would fail as a
// wrong one, which misleads.
constexpr std::size_t kLongestPassword = 1024;

constexpr std::string_view kPrompt = "Password of the encrypted tables: ";

// A line read into memory that is wiped when it goes.
class LineBuffer {
public:
    ~LineBuffer() { vel::wipe(bytes_.data(), bytes_.size()); }
    char* data() { return bytes_.data(); }
    static constexpr std::size_t capacity() { return kLongestPassword + 2; }

private:
    std::array<char, kLongestPassword + 2> bytes_{};
};

enum class LineRead { Line, Unended, TooLong, Failed };

// Reads up to the first line end (or the end of the input: Unended) from
// `fd` into `buffer`, one byte at a time so that nothing past the line is
// taken from a pipe or a terminal; `length` leaves out the line end ("\n" or
// "\r\n").
LineRead readLine(int fd, LineBuffer& buffer, std::size_t& length) {
    length = 0;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return LineRead::Failed;
        if (got == 0) return length > kLongestPassword ? LineRead::TooLong : LineRead::Unended;
        if (c == '\n') break;
        if (length == LineBuffer::capacity()) return LineRead::TooLong;
        buffer.data()[length++] = c;
    }
    if (length > 0 && buffer.data()[length - 1] == '\r') --length;
    return length > kLongestPassword ? LineRead::TooLong : LineRead::Line;
}

// The terminal the tool asks on, and its settings before the echo went off,
// for the signal handlers, which may only read what is already set.
int g_terminal = -1;
termios g_saved{};
termios g_silent{};

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, kEndingSignals.size()> g_previous{};
struct sigaction g_previousStop {};

void restoreThenEnd(int signal) {
    ::tcsetattr(g_terminal, TCSANOW, &g_saved);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
    // Blocked while this handler runs, the signal takes its previous action
    // (the default, or the tool's clean-up of temporaries) once it returns.
    ::raise(signal);
}

// Ctrl-Z: the shell gets its terminal back as it was; when the tool goes on,
// the echo goes off again for the rest of the answer.
void restoreThenStop(int) {
    const int saved = errno;
    ::tcsetattr(g_terminal, TCSANOW, &g_saved);
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    ::tcsetattr(g_terminal, TCSANOW, &g_silent);
    struct sigaction again {};
    again.sa_handler = restoreThenStop;
    ::sigaction(SIGTSTP, &again, nullptr);
    errno = saved;
}

// The terminal's echo off for its lifetime, put back on every way out.
class SilentTerminal {
public:
    explicit SilentTerminal(int terminal) {
        if (::tcgetattr(terminal, &g_saved) != 0) return;
        g_silent = g_saved;
        // The line end still shows, so the next message starts a line.
        g_silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_silent.c_lflag |= ECHONL;
        g_terminal = terminal;
        struct sigaction handler {};
        handler.sa_handler = restoreThenEnd;
        sigfillset(&handler.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            ::sigaction(kEndingSignals[i], &handler, &g_previous[i]);
        struct sigaction stop {};
        stop.sa_handler = restoreThenStop;
        ::sigaction(SIGTSTP, &stop, &g_previousStop);
        active_ = ::tcsetattr(terminal, TCSAFLUSH, &g_silent) == 0;
    }
    ~SilentTerminal() {
        if (g_terminal < 0) return;
        ::tcsetattr(g_terminal, TCSAFLUSH, &g_saved);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        ::sigaction(SIGTSTP, &g_previousStop, nullptr);
        g_terminal = -1;
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::shared_ptr<const vel::Secret> secretOf(LineBuffer& buffer, std::size_t length) {
    return std::make_shared<const vel::Secret>(std::string_view(buffer.data(), length));
}

std::string tooLong() { return "is longer than " + std::to_string(kLongestPassword) + " bytes"; }

}  // namespace

std::shared_ptr<const vel::Secret> askPasswordOnTerminal() {
    const Descriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal.get() < 0) {
        printMessage("--password: there is no terminal to ask on (" + std::string(std::strerror(errno)) +
                     "); give the password with --password-file=FILE");
        return nullptr;
    }
    const SilentTerminal silent(terminal.get());
    if (!silent.active()) {
        printMessage("--password: the terminal's echo cannot be turned off, so the password is not asked for; give "
                     "it with --password-file=FILE");
        return nullptr;
    }
    if (::write(terminal.get(), kPrompt.data(), kPrompt.size()) < 0) {
        printMessage("--password: the terminal cannot be written to: " + std::string(std::strerror(errno)));
        return nullptr;
    }
    LineBuffer buffer;
    std::size_t length = 0;
    const LineRead read = readLine(terminal.get(), buffer, length);
    if (read == LineRead::Failed) {
        printMessage("--password: the terminal cannot be read: " + std::string(std::strerror(errno)));
        return nullptr;
    }
    // Ctrl-D ends the input: what was typed before it is no answer.
    if (read == LineRead::TooLong || read == LineRead::Unended || length == 0) {
        printMessage(read == LineRead::TooLong ? "--password: the password " + tooLong()
                                               : std::string("--password: no password was typed"));
        return nullptr;
    }
    return secretOf(buffer, length);
}

std::shared_ptr<const vel::Secret> readPasswordFile(const std::string& path) {
    const std::string named = "--password-file: " + vel::quoteForMessage(path);
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        printMessage(named + " cannot be read: " + std::strerror(errno));
        return nullptr;
    }
    LineBuffer buffer;
    std::size_t length = 0;
    const LineRead read = readLine(file.get(), buffer, length);
    if (read == LineRead::Failed) {
        printMessage(named + " cannot be read: " + std::strerror(errno));
        return nullptr;
    }
    if (read == LineRead::TooLong) {
        printMessage(named + ": its first line " + tooLong() + ", which no password is");
        return nullptr;
    }
    if (length == 0) {
        printMessage(named + " holds no password on its first line");
        return nullptr;
    }
    return secretOf(buffer, length);
}

}  // namespace cli
