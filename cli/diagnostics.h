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

// How much the tool says besides its errors (-q, -v); Normal until set.
enum class Verbosity { Quiet, Normal, Verbose };
void setVerbosity(Verbosity verbosity);
Verbosity verbosity();

// A message that is no error (a note about a table, the run's summary):
// printed as printMessage prints, but not under -q.
void printNote(std::string_view message);
// A message about each file a run passes over (a file below a folder that is
// no table): only under -v.
void printDetail(std::string_view message);

// The one line at the bottom of a terminal that says how far the work is,
// rewritten in place (see progress_line.h), cut to fit the terminal's width
// so that it never wraps; wiping it leaves the cursor at the start of an
// empty line.
void showStatusLine(std::string_view text);
void wipeStatusLine();

// `text` cut to at most `columns` - 1 characters (the last column is left
// free: a line that fills it wraps on some terminals), the middle given up
// for "…" so that its start ("3 of 96: ") and its end (the file's name)
// stay in view.
std::string fittedToWidth(std::string_view text, unsigned columns);

// A failure's text as one line: an engine error's "<problem>\nTable: <path>"
// becomes "<path>: <problem>"; the lines of any other text are joined by ": ".
std::string oneLine(std::string_view message);

// The system's text for error number `error` ("No such file or directory").
std::string systemErrorText(int error);

// What a failure tells the user: its text as one line, followed by the
// system's reason where the failure carries one.
std::string failureText(const std::exception& failure);

}  // namespace cli
