// What the tool tells its user on stderr: each message one line of its own,
// "veltrano-publish: FILE: what went wrong", so scripts can read them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "veltrano-publish";

// "veltrano-publish: <message>", written whole even when several tables are
// published at once.
void printMessage(std::string_view message);

// A failure's text as one line: an engine error's "<problem>\nTable: <path>"
// becomes "<path>: <problem>"; the lines of any other text are joined by ": ".
std::string oneLine(std::string_view message);

// The system's text for error number `error` ("No such file or directory").
std::string systemErrorText(int error);

// What a failure tells the user: its text as one line, followed by the
// system's reason where the failure carries one.
std::string failureText(const std::exception& failure);

}  // namespace cli
