#include "cli/diagnostics.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/file_errors.h"

namespace cli {

namespace {

// How the engine names the table a failure concerns, on a line of its own.
constexpr std::string_view kTableLine = "\nTable: ";

std::string joinLines(std::string_view text) {
    std::string joined;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        joined += text.substr(start, end - start);
        if (end == std::string_view::npos) return joined;
        joined += ": ";
        start = end + 1;
    }
}

// What goes to stderr, one writer at a time, and the status line on screen.
std::mutex g_stderrLock;
std::string g_statusLine;
bool g_statusShown = false;

constexpr std::string_view kWipeLine = "\r\033[K";

void writeStderr(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

std::atomic<Verbosity> g_verbosity{Verbosity::Normal};

// The width of the terminal stderr is, as it is now (a window may be
// resized during a run): its own word, else COLUMNS, else 80.
unsigned terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const long value = std::strtol(columns, nullptr, 10);
        if (value > 0 && value < 10000) return static_cast<unsigned>(value);
    }
    return 80;
}

// The byte offsets at which the characters of `text` start.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

}  // namespace

void setVerbosity(Verbosity verbosity) { g_verbosity = verbosity; }

Verbosity verbosity() { return g_verbosity; }

void printNote(std::string_view message) {
    if (g_verbosity != Verbosity::Quiet) printMessage(message);
}

void printDetail(std::string_view message) {
    if (g_verbosity == Verbosity::Verbose) printMessage(message);
}

std::string fittedToWidth(std::string_view text, unsigned columns) {
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::size_t room = columns > 1 ? columns - 1 : 1;
    if (starts.size() <= room) return std::string(text);
    constexpr std::string_view kGap = "\xE2\x80\xA6";  // …
    if (room < 3) return std::string(text.substr(0, room < starts.size() ? starts[room] : text.size()));
    // The head: up to the first ": " when that takes at most half the room.
    std::size_t headCharacters = 0;
    if (const std::size_t colon = text.find(": "); colon != std::string_view::npos) {
        const std::size_t characters = static_cast<std::size_t>(
            std::lower_bound(starts.begin(), starts.end(), colon + 2) - starts.begin());
        if (characters <= room / 2) headCharacters = characters;
    }
    const std::size_t tailCharacters = room - 1 - headCharacters;
    std::string fitted(text.substr(0, headCharacters < starts.size() ? starts[headCharacters] : text.size()));
    fitted += kGap;
    fitted += text.substr(starts[starts.size() - tailCharacters]);
    return fitted;
}

void printMessage(std::string_view message) {
    std::string line(kProgramName);
    line += ": ";
    line += message;
    line += '\n';
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    if (g_statusShown) line = std::string(kWipeLine) + line + g_statusLine;
    writeStderr(line);
    std::fflush(stderr);
}

void showStatusLine(std::string_view text) {
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    g_statusLine = fittedToWidth(text, terminalColumns());
    g_statusShown = true;
    writeStderr(std::string(kWipeLine) + g_statusLine);
    std::fflush(stderr);
}

void wipeStatusLine() {
    const std::lock_guard<std::mutex> hold(g_stderrLock);
    if (!g_statusShown) return;
    g_statusShown = false;
    writeStderr(kWipeLine);
    std::fflush(stderr);
}

std::string oneLine(std::string_view message) {
    const std::size_t table = message.rfind(kTableLine);
    if (table == std::string_view::npos) return joinLines(message);
    return std::string(message.substr(table + kTableLine.size())) + ": " + joinLines(message.substr(0, table));
}

}  // namespace cli

namespace cli {

std::string systemErrorText(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

namespace {

// "FILE: reason" for a failure of an output file, as every message about a
// file reads: the reason in words where there is one, then the system's.
std::string outputFailureText(const vel::EOutputFileError& failure) {
    std::string reason = failure.reason();
    if (failure.systemError() != 0) {
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        reason += (reason.empty() ? "" : ": ") + systemErrorText(failure.systemError());
    }
    if (reason.empty())
        reason = dynamic_cast<const vel::EWriteError*>(&failure) ? "The file could not be written whole."
                                                                  : "The file cannot be created.";
    return oneLine(failure.fileName() + ": " + reason);
}

}  // namespace

std::string failureText(const std::exception& failure) {
    if (const auto* output = dynamic_cast<const vel::EOutputFileError*>(&failure)) return outputFailureText(*output);
    std::string text = oneLine(failure.what());
    const auto* reason = dynamic_cast<const vel::ESystemReason*>(&failure);
    if (reason && reason->systemError() != 0) text += ": " + systemErrorText(reason->systemError());
    return text;
}

}  // namespace cli
