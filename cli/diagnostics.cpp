#include "cli/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <mutex>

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

}  // namespace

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
    g_statusLine = text;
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
