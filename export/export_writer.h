// What every export format offers: a writer fed one table's fields, then its
// records, then told the table is complete. The walk over the table is the
// same for every format (exportTable below); only the writing differs.
//
// A writer works in two steps so that large tables are converted on every
// processor: convertRecord() turns one record into the writer's own bytes
// (CSV or JSON text, or typed cells for a database) and may run on several
// threads at once, for different parts of the table; takeRecords() gets
// the converted bytes in the walk's order on the calling thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.h"
#include "engine/stored_field.h"
#include "engine/ttable.h"
#include "engine/table_walk.h"

namespace exports {

// A table as the export names and describes it.
struct ExportTable {
    std::string name;  // the export's name for it: a file stem, a database table's name
    std::vector<engine::FieldDef> fields;
    // The code page the table's text was read in, as messages name it;
    // empty when unknown.
    std::string codePage;
    // How the fields lie in the record's bytes, when the driver tells
    // (engine/stored_field.h); empty: every value is read().
    std::vector<engine::StoredField> stored;
};

// Values counted for a note on stderr once the table is done, by field and
// by what happened to them ("written as empty: ...").
using ValueNotes = std::map<std::pair<std::size_t, const char*>, std::uint64_t>;

// The record the walk is at, read through the cursor that is at it. Values
// and contents are read only when asked.
class ExportRecord {
public:

    // Records counted from 1 in the order of the walk; 0 in a walk in parts,
    // which cannot know it.
    std::uint64_t number() const { return number_; }
    const engine::Value& value(std::size_t field);
    // The memo, BLOB or byte contents of `field`: text memos as UTF-8, unless
    // they hold bytes rather than text (engine/memo_bytes.h): then the bytes,
    // and `asBytes` is true. False when null.
    bool contents(std::size_t field, std::string& out, bool& asBytes);
    // At a record of a cursor whose driver shows its bytes: its first byte.
    const std::uint8_t* recordBytes() const { return cursor_->recordBytes(); }

    // Counts a value of `field` for the note `what` (a static text).
    void note(std::size_t field, const char* what) { ++notes_[{field, what}]; }
    ValueNotes& notes() { return notes_; }
    // Room for a cell's text as the cell reader makes it, reused from cell
    // to cell and record to record.
    std::string& scratch() { return scratch_; }
    // Room for a binary value's text (base64, a file's path), reused.
    std::string& binaryText() { return binaryText_; }
    // Room for a short text a cell reader makes (a date, a time), reused.
    static constexpr std::size_t kShortTextBytes = 32;
    char* shortText() { return shortText_.data(); }

private:
    friend class TableWalk;
    engine::TableDriver* cursor_ = nullptr;
    engine::Value value_;
    std::uint64_t number_ = 0;
    ValueNotes notes_;
    std::string scratch_;
    std::string binaryText_;
    std::array<char, kShortTextBytes> shortText_{};
};

class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    virtual void beginTable(const ExportTable& table) = 0;
    // Appends the record, converted, to `out`. Changes nothing but `out` and
    // `record`: several threads may convert records at once.
    virtual void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const = 0;
    // `count` records as convertRecord wrote them, in the walk's order.
    virtual void takeRecords(std::string_view converted, std::uint64_t count) = 0;
    // Every record is written: the table's output is complete.
    virtual void endTable() = 0;
    // False when a record's conversion needs its number (files named by
    // it): the table is then walked in order on one thread.
    virtual bool convertsInParts() const { return true; }
};

// A writer that takes the tables of a run one after another into one
// output (a database file, a script, a server), each whole or not at all.
class TableStore : public ExportWriter {
public:
    // After a failure between beginTable() and endTable(): what the store
    // holds of the table is taken back (or, where it cannot be, commit()
    // fails).
    virtual void abandonTable() = 0;
    // Every table is in: the output is made final.
    virtual void commit() = 0;
};

// Called now and then with the records written so far.
using ExportProgress = std::function<void(std::uint64_t recordsDone)>;

struct ExportPlan {
    // Large tables whose driver walks in parts are converted in parts.
    engine::PartsPlan parts = engine::PartsPlan::forThisMachine();
    // Cells of the stored forms the exports read themselves come from the
    // record's bytes (export_cell.h); false sends every value through the
    // cursor's read(): the general path they must agree with.
    bool fromStoredBytes = true;
};

// Writes every record of the open table, from the first, through `writer`
// under the name `name`, walked as `plan` says. Returns what could not be
// written as it stands, one message per field and note ("field PRICE: 3
// values written as empty: ...").
std::vector<std::string> exportTable(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                     const ExportProgress& progress = {}, const ExportPlan& plan = {});

// Which values a cell holds, by field kind: the memo kinds that hold text,
// the ones that hold bytes, and the rest, whose value is read from
// engine::Value.
bool isTextContentsKind(engine::TFieldType kind);
bool isBinaryContentsKind(engine::TFieldType kind);

// A number field whose every value is stored as decimal text (a dBASE N or
// F field), whose width and decimals bound its numbers.
bool isDecimalTextField(const engine::FieldDef& field);

}  // namespace exports
