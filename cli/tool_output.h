// Where the tool writes what it makes (pages, the site index, the report):
// a file that never replaces a table, or standard output for "-".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// "-" as a file name: standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Whether two names of files a run writes lead to the same file: resolved
// through the links and folders that exist, and compared without regard to
// ASCII case, as the run's own page names are (FAT media ignore it).
// Standard output is no file.
bool sameOutputFile(const std::string& a, const std::string& b);

// Writes `bytes` to `path` (standard output for "-") as pages are written:
// whole or not at all. Refused like a page when `path` is a table or one of
// `tableFiles` (the files of the run's tables), however it is spelled, and
// when its name is one that only files belonging to tables have.
void writeToolFile(const std::string& path, std::string_view bytes, const std::vector<std::string>& tableFiles);

}  // namespace cli
