// Companion files (memo, index, schema) of a table, found whatever the case
// of their names: tables copied from DOS or Windows keep upper-case names,
// and on Linux "T.FPT" and "t.fpt" are different files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The file beside `tablePath` with the same base name and extension
// `extension` (given with its dot, e.g. ".FPT"), both compared without regard
// to ASCII case. Prefers the exact spelling "base + extension" as written by
// the table when several match.
std::optional<std::string> findCompanionFile(const std::string& tablePath, std::string_view extension);

// The extension of a path including its dot ("" when none), as written.
std::string_view fileExtension(std::string_view path);

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace engine
