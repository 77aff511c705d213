// The one rule for names that must differ where the names they come from
// may not: the pages, export files, database tables and BLOB folders of a
// run (two tables of one name in different folders, an Access table "a/b"
// beside a table file "a_b"), and within one table its SQLite columns, JSON
// keys and the folders of its BLOB files (a table may hold two fields of
// one name). Names are compared without regard to ASCII case, as SQLite and
// FAT media compare them; a name already given is followed by "-2", "-3",
// ... (before its extension, for a file's name); a name that starts with a prefix the set keeps for itself gets a '_'
// before it first.
#pragma once

#include <map>
#include <string>

namespace vel {

class UniqueNames {
public:
    UniqueNames() = default;
    // Names starting with `reservedPrefix` (in any ASCII case) are never
    // given as they are.
    explicit UniqueNames(std::string reservedPrefix) : reservedPrefix_(std::move(reservedPrefix)) {}

    struct Claim {
        std::string name;          // the name given
        std::string wanted;        // the name asked for
        std::string earlierOwner;  // whose the name asked for is, when it was given before; else empty
        bool reserved = false;     // the name asked for starts with the reserved prefix
    };

    // `wanted` + `extension` for `owner` when it is free, else the first
    // free name as the rule above makes it.
    Claim claim(const std::string& wanted, const std::string& owner, const std::string& extension = {});
    std::string claim(const std::string& wanted) { return claim(wanted, {}).name; }

private:
    bool taken(const std::string& name) const;

    std::string reservedPrefix_;
    std::map<std::string, std::string> owners_;  // upper-cased name -> its owner
};

}  // namespace vel
