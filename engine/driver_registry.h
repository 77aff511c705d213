// The one place that maps a table kind to the driver that reads it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_driver.h"
#include "engine/table_kind.h"

namespace engine {

// Opens `path` as a table of `kind`. Throws EDBEngineError naming the file.
// `innerTable` names the table inside a database file (an Access database);
// empty opens its only table.
std::unique_ptr<TableDriver> openTableDriver(const std::string& path, TableKind kind,
                                             const std::string& innerTable = {});

// The tables inside a database file that holds several; empty for a file
// that is one table.
std::vector<std::string> innerTableNames(const std::string& path, TableKind kind);

// Whether the engine takes the file at `path` for a table, judged by its
// content as opening it would judge it: its driver reads it, or recognises it
// but finds it damaged, encrypted or of a level this engine does not read. A
// file no driver recognises, one that cannot be read, or anything but a
// regular file is no table.
bool isTableFile(const std::string& path);

// Whether a file named `path` is, by its extension, one a table keeps beside
// it (memo, BLOB, index, schema, validity or lock file of any format): it is
// read with its table, never published on its own.
bool isCompanionFileName(std::string_view path);

}  // namespace engine
