// What every fuzz target shares: the bytes of one input become table files in
// a folder of this process's own, and the table is published as a page the
// way the command-line tool does it. Engine errors are the expected answer to
// damaged input; anything else (a crash, a sanitizer report, another
// exception, an allocation past libFuzzer's limit) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace fuzzing {

// The marker that joins a table and its companion file (memo, BLOB) in one
// input; seeds are built with it by scripts/fuzz.
inline constexpr std::string_view kCompanionMarker = "\n--veltrano-companion--\n";

// The input as bytes.
inline std::string_view inputBytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits an input at the first companion marker: table bytes and companion
// bytes (empty when there is no marker).
std::pair<std::string_view, std::string_view> splitAtCompanionMarker(std::string_view input);

// Writes `bytes` as file `name` in this process's scratch folder (created on
// first use, removed at exit) and returns its path. Files of the previous
// input are removed first by clearScratchFolder().
std::string writeScratchFile(const std::string& name, std::string_view bytes);
void clearScratchFolder();

// Opens the table at `path`, builds its whole page (every cell's display
// text), reads the contents of every memo and BLOB and lets engine errors
// pass. An engine error whose message does not
// name the table aborts: the user would not know which file is damaged.
void publishTable(const std::string& path);

}  // namespace fuzzing
