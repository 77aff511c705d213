// Names that must differ where a table's may not: SQLite columns and JSON
// keys (a table may hold two fields of one name), folders of BLOB files.
#pragma once

#include <set>
#include <string>

namespace exports {

class UniqueNames {
public:
    // `wanted` when no earlier name of this set is alike without regard to
    // ASCII case (as SQLite and FAT media compare names), else the first
    // free of `wanted`-2, `wanted`-3, ...
    std::string claim(const std::string& wanted);

private:
    std::set<std::string> taken_;  // upper-cased
};

}  // namespace exports
