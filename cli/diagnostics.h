// What the tool tells its user on stderr: each message one line of its own,
// "veltrano-publish: FILE: what went wrong", so scripts can read them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "veltrano-publish";

// "veltrano-publish: <message>", written whole even when several tables are
// published at once. A status line on the terminal is wiped first and drawn
// again below the message, so the message never lands in the middle of it.
void printMessage(std::string_view message);

// The one line at the bottom of a terminal that says how far the work is,
// rewritten in place (see progress_line.h); wiping it leaves the cursor at
// the start of an empty line.
void showStatusLine(std::string_view text);
void wipeStatusLine();

// A failure's text as one line: an engine error's "<problem>\nTable: <path>"
// becomes "<path>: <problem>"; the lines of any other text are joined by ": ".
std::string oneLine(std::string_view message);

// The system's text for error number `error` ("No such file or directory").
std::string systemErrorText(int error);

// What a failure tells the user: its text as one line, followed by the
// system's reason where the failure carries one.
std::string failureText(const std::exception& failure);

}  // namespace cli
