// Factory functions of the table drivers, each over the file the door
// (engine/table_file.h) mapped, and what the format table asks of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/mapped_file.h"
#include "engine/open_options.h"
#include "engine/table_driver.h"

namespace engine {

class TableFile;

// dBASE III/IV/5/7, FoxBASE, FoxPro and Visual FoxPro tables. `foxPro` is the
// kind chosen from the companion files; the driver reads the dialects from the
// header either way. Each driver follows the run's `options`.
std::unique_ptr<TableDriver> makeDbaseDriver(std::shared_ptr<const MappedFile> table, bool foxPro,
                                             const OpenOptions& options);
// Fails as makeDbaseDriver fails when the file's header is no table's.
void checkDbaseHeader(const MappedFile& table);
// Whether a file of `extension` (with its dot) beside a table of the same
// name belongs to it: one of the memo files or production indexes.
bool belongsToDbaseTable(std::string_view extension);

// Text tables: a data file of text lines and its .SCH schema beside it.
std::unique_ptr<TableDriver> makeTextTableDriver(std::shared_ptr<const MappedFile> data, const OpenOptions& options);
// Fails as makeTextTableDriver fails when the data file has no schema that
// reads.
void checkTextTableSchema(const std::string& dataPath, const OpenOptions& options);
// The schema is the one file of `extension` that belongs to a text table.
bool belongsToTextTable(std::string_view extension);

// Paradox tables, levels 3.0 to 7.x; also every file no other format
// takes, which fails its recognition unless it is one.
std::unique_ptr<TableDriver> makeParadoxDriver(std::shared_ptr<const MappedFile> table, const OpenOptions& options);
// Fails as makeParadoxDriver fails when the file's header is no table's.
void checkParadoxHeader(const MappedFile& table);
// Every file of a Paradox table's family but the table itself: BLOBs,
// indexes, validity checks, view settings.
bool belongsToParadoxTable(std::string_view extension);

// Access / Jet databases (Jet 3, Jet 4, ACE). A database holds several
// tables: `tableName` names the user table to read; empty means the only one.
// One reader process serves the file while it is in use (TableFile::formatState).
bool isAccessDatabase(Bytes head);
std::vector<std::string> listAccessTables(const TableFile& database);
std::unique_ptr<TableDriver> makeAccessDriver(const TableFile& database, const std::string& tableName);

// XML data packets of a client dataset (DATAPACKET) and ADO persisted
// recordsets (rs:data / z:row); each file is one table. A data packet in
// the binary form is recognised too, and refused.
bool isXmlDataPacket(Bytes head);
std::unique_ptr<TableDriver> makeXmlDataPacketDriver(std::shared_ptr<const MappedFile> packet, const OpenOptions& options);

}  // namespace engine
