// The files of a folder given to -d, found recursively: which are tables to
// publish, which are companions of tables (skipped without a word), which
// are no tables at all (each named once as skipped), and the folders and
// files the walk cannot read (each a failure of the run: its tables would
// otherwise be missing without a word).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/table_file.h"

namespace cli {

struct FolderEntry {
    enum class Kind { Table, Companion, Other, Unreadable };
    std::string path;      // as reachable from where the tool runs
    std::string relative;  // below the walked folder, e.g. "sub/CUSTOMER.DB"
    Kind kind = Kind::Other;
    // A table as the walk recognised it, at its absolute path, for reading
    // without recognising it again; null when its recognition failed early.
    std::shared_ptr<const engine::TableFile> table;
    // Unreadable: what the user is told, "PATH: The folder cannot be read: ...".
    std::string problem;
};

// Every regular file below `folder`, and every folder or file below it that
// cannot be read, in the order of their relative paths. Each file is opened
// once, to recognise it; none is left open.
// Links to folders are not followed, so a loop cannot trap the walk.
// The tables are recognised with `open`, the options of the run.
// Throws vel::Exception when `folder` itself cannot be read.
std::vector<FolderEntry> walkFolder(const std::string& folder, const engine::OpenOptions& open);

}  // namespace cli
