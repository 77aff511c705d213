// One row of the format table: how a table format knows its files, lists
// the tables a database file holds, and builds the driver that reads them.
// The door (engine/table_file.h) asks the rows in order; the first whose
// bid says yes reads the file. Adding a format is adding a row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/table_driver.h"

namespace engine {

class TableFile;

// The format whose bid won.
enum class TableKind { Paradox, DBase, FoxPro, Ascii, Access, XmlDataPacket };

struct TableFormat {
    TableKind kind = TableKind::Paradox;
    // Whether the file is one of this format's, judged by its name and, where
    // that does not tell, its first bytes (TableFile::head()).
    std::function<bool(const TableFile& file)> bid{};
    // True when a yes from the bid is proof enough that the file is a table
    // of the format (its bid reads the content); false when only reading the
    // file tells (its bid looks at the name, or takes whatever is left).
    bool bidIsProof = false;
    // For a format whose bid is no proof: checks that the file is a table of
    // the format by what its open reads first (its header, its schema),
    // failing as opening it would fail there, so that a walk over many files
    // tells the tables apart without opening them and leaves the rest of the
    // work (the code page's sample, the block chain) to the one that reads
    // them. Unset: only opening the file tells.
    std::function<void(const TableFile& file)> check{};
    // The tables a database file holds, in its order; unset for a format
    // whose file is one table.
    std::function<std::vector<std::string>(const TableFile& file)> listTables{};
    // The driver over `file`; `innerTable` is the database's table as the
    // database spells it (empty for a file that is one table).
    std::function<std::unique_ptr<TableDriver>(const TableFile& file, const std::string& innerTable)> open{};
    // Whether a file of `extension` (with its dot) beside a table of this
    // format is one the table keeps (memo, BLOB, index, schema, lock file).
    std::function<bool(std::string_view extension)> belongsToTable{};
};

using TableFormats = std::vector<TableFormat>;

// The formats this engine reads, in the order they are asked.
const TableFormats& tableFormats();

}  // namespace engine
