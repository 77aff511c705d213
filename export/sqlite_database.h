// The SQLite export: one database file holding one table per source table,
// with declared column types, and a table veltrano_fields describing every
// source field. Each table goes in with one transaction and one prepared
// statement. The database is built in a temporary file beside the chosen
// one and replaces it only on commit(), as every output file of the program
// does; a table that fails on the way is rolled back, rows and description,
// and the others stay.
//
// Column types: INTEGER for integers and booleans (0/1) and for decimal text
// fields without decimals, REAL for floating numbers and other decimal text
// fields, no declared type for the numbers that may hold more digits than
// SQLite's numbers keep (BCD, decimal text fields wider than a double's 15
// digits); TEXT for text, memo text, and dates and times in ISO 8601; BLOB
// for bytes. Numbers sort and compare as numbers: each goes in as an
// INTEGER when it is a whole number that fits 64 bits, else as a REAL when
// a double holds it exactly (at most 15 significant digits), else as the
// text of every digit, which a column without a declared type keeps as it
// is (a numeric one would round it to a double). A REAL value that is
// infinite or NaN is stored as the text "Infinity", "-Infinity" or "NaN"
// (SQLite would store NaN as null). veltrano_fields counts, in text_numbers,
// the numbers of each number field that went in as text.
//
// Records are converted to cells ready to bind (on several threads, for a
// large table) and inserted by one thread, their text and bytes bound in
// place without a copy.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/output_file.h"
#include "export/export_cell.h"
#include "export/export_writer.h"
#include "common/unique_names.h"

struct sqlite3;
struct sqlite3_stmt;

namespace exports {

class SqliteDatabase : public TableStore {
public:
    // The database replaces `fileName` where `rules` allow.
    // Failures: EFCreateError naming the file.
    SqliteDatabase(const std::string& fileName, const vel::OutputRules& rules);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // The names of a database's tables, as tableNames() gives them: the
    // table describing the fields is there from the start, and names that
    // SQLite keeps for itself (sqlite_...) are given with '_' before them.
    static vel::UniqueNames tableNames();

    // A table: its name in the database is table.name as tableNames() gives
    // it, with "-2", "-3", ... when a table of that name (in any ASCII case)
    // is already there.
    void beginTable(const ExportTable& table) override;
    void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const override;
    void takeRecords(std::string_view converted, std::uint64_t count) override;
    void endTable() override;
    // After a failure between beginTable() and endTable(): the table's rows
    // and description are taken back; where SQLite cannot, commit() fails.
    void abandonTable() override;

    // Puts the database in place of the chosen file.
    void commit() override;

private:
    void execute(const char* sql);
    sqlite3_stmt* prepare(const std::string& sql);
    [[noreturn]] void fail();

    std::string fileName_;
    vel::OutputFile file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* describe_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::optional<CellReader> cells_;
    // By column: whether it is a number field, and how many of the table's
    // numbers in it went in as text.
    std::vector<bool> numbers_;
    std::vector<std::uint64_t> textNumbers_;
    std::string tableName_;
    bool inTable_ = false;
    std::string rollbackFailed_;  // SQLite's reason, where a failed table could not be taken back
    vel::UniqueNames tableNames_ = tableNames();
};

}  // namespace exports
