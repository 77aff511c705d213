// The files of a folder given to -d, found recursively: which are tables to
// publish, which are companions of tables (skipped without a word), which
// are no tables at all (each named once as skipped).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/table_file.h"

namespace cli {

struct FolderEntry {
    enum class Kind { Table, Companion, Other };
    std::string path;      // as reachable from where the tool runs
    std::string relative;  // below the walked folder, e.g. "sub/CUSTOMER.DB"
    Kind kind = Kind::Other;
    // A table as the walk recognised it, at its absolute path, for reading
    // without recognising it again; null when its recognition failed early.
    std::shared_ptr<const engine::TableFile> table;
};

// Every regular file below `folder`, in the order of their relative paths.
// Each is opened once, to recognise it; none is left open.
// Links to folders are not followed, so a loop cannot trap the walk.
// Throws vel::Exception when the folder cannot be read.
std::vector<FolderEntry> walkFolder(const std::string& folder);

}  // namespace cli
