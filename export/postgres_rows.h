// What a table is in PostgreSQL, for the two ways into it (a script for
// psql, a load straight into a server): its CREATE TABLE and its records
// as COPY's text format, one line each, cells between tabs, null as \N.
//
// Column types: SMALLINT, INTEGER and BIGINT by the range of the field's
// integers (a Word's 0 to 65535 takes an INTEGER); a decimal text field
// without decimals by its width the same way, NUMERIC(width, 0) beyond 18
// digits; one with decimals NUMERIC(digits, decimals); BCD numbers
// NUMERIC; floating numbers DOUBLE PRECISION (REAL for a 32-bit float);
// BOOLEAN; DATE, TIME and TIMESTAMP; BYTEA for binary values; TEXT for
// text and memo text. A year before 1 goes in as PostgreSQL writes it
// ("0044-03-15 BC" is the year -43). A text memo that holds bytes goes in
// as its base64, as the text exports write it, and so does text that holds
// a NUL, which PostgreSQL's text cannot; both are noted.
//
// Names are always quoted, so that case and any character stay as they
// are; PostgreSQL keeps the first 63 bytes of a name, so longer ones are
// cut (at a character) and the names of one table's columns, and of a
// run's tables, are made unique after the cut.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_names.h"
#include "export/export_cell.h"
#include "export/export_writer.h"

namespace exports {

// The most bytes of a name PostgreSQL keeps.
constexpr std::size_t kPostgresNameBytes = 63;

// `wanted`, cut to what PostgreSQL keeps, claimed in `names` for `owner`;
// the claim's name is also cut where "-2" would make it too long.
vel::UniqueNames::Claim claimPostgresName(vel::UniqueNames& names, const std::string& wanted,
                                          const std::string& owner = {});

// `name` as a quoted identifier: "Order ""A""".
std::string quotedPostgresName(std::string_view name);

// The column type of `field`, as described above.
std::string postgresColumnType(const engine::FieldDef& field);

class PostgresRows : public TableStore {
public:
    // Plans the columns and the statements; a writer calls it first.
    void beginTable(const ExportTable& table) override;
    void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const override;

protected:
    // CREATE TABLE "name" (...), without the ';'.
    const std::string& createStatement() const { return create_; }
    // COPY "name" ("A", "B") FROM STDIN WITH (FREEZE), without the ';'.
    const std::string& copyStatement() const { return copy_; }
    // The table's quoted name.
    const std::string& quotedTable() const { return quotedTable_; }

private:
    std::optional<CellReader> cells_;
    std::vector<bool> binaryColumns_;
    std::string create_;
    std::string copy_;
    std::string quotedTable_;
};

}  // namespace exports
