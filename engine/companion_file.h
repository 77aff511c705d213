// Companion files (memo, index, schema) of a table, found whatever the case
// of their names: tables copied from DOS or Windows keep upper-case names,
// and on Linux "T.FPT" and "t.fpt" are different files. The folder's names
// come from `listings` (a run's, which lists each folder once; folder_listing.h)
// or, where it is null, from the folder as it is now.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FolderListings;

// The file beside `tablePath` with the same base name and extension
// `extension` (given with its dot, e.g. ".FPT"), both compared without regard
// to ASCII case. Prefers the exact spelling "base + extension" as written by
// the table; otherwise the first match the folder lists.
std::optional<std::string> findCompanionFile(const std::string& tablePath, std::string_view extension,
                                             FolderListings* listings);

// Every regular file beside `tablePath` with the table's base name (without
// regard to ASCII case) and an extension that `belongs` accepts; the
// extension is handed over with its dot, as written. The table file itself
// is among them when its own extension is accepted.
std::vector<std::string> findCompanionFiles(const std::string& tablePath,
                                            const std::function<bool(std::string_view extension)>& belongs,
                                            FolderListings* listings);

}  // namespace engine
