// The names one run gives its outputs, each kind by the one rule of
// vel::UniqueNames: the pages (or export files) in its folder, the tables of
// its database, and the tables' folders in --blobs DIR. Tables of the same
// name from different folders, an Access table "ab/cde" beside a table file
// "ab_cde", or a table called like one SQLite keeps for itself would
// otherwise share an output, and the later one would replace or mix with the
// earlier one's. A PostgreSQL script or load names its tables as the SQLite
// database does, within the 63 bytes of a name PostgreSQL keeps. Names are
// given while the run is planned, in the order the tables were given, so
// they do not depend on which table is done first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/output_format.h"
#include "common/unique_names.h"

namespace cli {

class RunNames {
public:
    // A run writing `format`, its files in a folder of their own (-d) or
    // not, with BLOB files in a folder or not.
    RunNames(OutputFormat format, bool ownFolder, bool blobFolders);

    // Keeps the file `stem` + the format's extension for a file of the run's
    // own (the site index), named `owner` when a table would have had it.
    void reserveFile(const std::string& stem, const std::string& owner);

    struct TableNames {
        std::string file;        // with -d: the table's file below the folder, "sub/T.html"; else empty
        std::string exportName;  // its name in its export: its database table, or its file's stem
        std::string blobFolder;  // its folder in --blobs DIR; empty without
        // One line for each name the table did not get as it wanted, for
        // stderr after the table's name.
        std::vector<std::string> notes;
    };
    // The names of table `owner`, whose outputs would be named `stem`
    // ("sub/T", "nwind_Orders").
    TableNames claim(const std::string& stem, const std::string& owner);

private:
    std::string extension_;
    bool postgres_;  // PostgreSQL's tables: names cut to what it keeps
    std::optional<vel::UniqueNames> files_;
    std::optional<vel::UniqueNames> tables_;
    std::optional<vel::UniqueNames> blobFolders_;
};

}  // namespace cli
