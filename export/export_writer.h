// What every export format offers: a writer fed one table's fields, then its
// records one by one, then told the table is complete. The walk over the
// table is the same for every format (exportTable below); only the writing
// differs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ttable.h"

namespace exports {

// A table as the export names and describes it.
struct ExportTable {
    std::string name;  // the export's name for it: a file stem, a database table's name
    std::vector<engine::FieldDef> fields;
};

// The record the walk is at. Values and contents are read only when asked.
class ExportRecord {
public:
    explicit ExportRecord(engine::TTable& table) : table_(table) {}

    // Records counted from 1 in the order of the walk.
    std::uint64_t number() const { return number_; }
    const engine::Value& value(std::size_t field) { return table_.Fields(static_cast<int>(field)).GetValue(); }
    // The memo, BLOB or byte contents of `field` (memo text as UTF-8);
    // false when null.
    bool contents(std::size_t field, std::string& out) {
        return table_.Fields(static_cast<int>(field)).GetContents(out);
    }
    // A value no cell of the format can hold is written as null and counted
    // here with the reason; the walk says so once the table is done.
    void lost(std::size_t field, const char* why) { ++lost_[{field, why}]; }

private:
    friend class TableWalk;
    engine::TTable& table_;
    std::uint64_t number_ = 0;
    std::map<std::pair<std::size_t, const char*>, std::uint64_t> lost_;
};

class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    virtual void beginTable(const ExportTable& table) = 0;
    virtual void writeRecord(ExportRecord& record) = 0;
    // Every record is written: the table's output is complete.
    virtual void endTable() = 0;
};

// Called now and then with the records written so far.
using ExportProgress = std::function<void(std::uint64_t recordsDone)>;

// Writes every record of the open table, from the first, through `writer`
// under the name `name`. Returns what could not be written, one message per
// field and reason ("field PRICE: 3 values ... written as empty").
std::vector<std::string> exportTable(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                     const ExportProgress& progress = {});

// Which values a cell holds, by field kind: the memo kinds that hold text,
// the ones that hold bytes, and the rest, whose value is read from
// engine::Value.
bool isTextContentsKind(engine::TFieldType kind);
bool isBinaryContentsKind(engine::TFieldType kind);

}  // namespace exports
