// What every table driver offers the table component: the field list and a
// forward walk over the records in the table's default order, and cursors
// of that walk: every walk over a table (the page, every export) goes
// through a cursor the driver opens (partCursor), whatever the format.
//
// Cursor states:   [opened] --first()--> at record | at end
//                  at record --next()--> at record | at end
// read() is only called at a record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/field_type.h"
#include "engine/salvage.h"
#include "engine/stored_field.h"
#include "engine/table_facts.h"
#include "engine/value.h"

namespace engine {

struct FieldDef {
    FieldDef() = default;
    FieldDef(std::string fieldName, TFieldType kind, std::string storedTypeCode = {}, int storedWidth = -1,
             int storedDecimals = -1)
        : name(std::move(fieldName)), type(kind), typeCode(std::move(storedTypeCode)), width(storedWidth),
          decimals(storedDecimals) {}

    std::string name;  // UTF-8, as the table defines it
    TFieldType type = ftUnknown;
    // What the table file itself says of the field, where the driver tells
    // (exports describe the source fields with it): the stored type code
    // ("N", "C"), the width and the decimals. Empty or -1 otherwise.
    std::string typeCode;
    int width = -1;
    int decimals = -1;
    // ftFloat stored as a 32-bit float: its text is the shortest that reads
    // back as the same float ("0.15"), not the double's.
    bool singlePrecision = false;
};

// A field of the table that no field of the list stands for, because the
// engine does not read its kind, and why; the tool names each one.
struct LeftOutField {
    std::string name;    // UTF-8, as the table defines it
    std::string reason;  // "its type code 0x1A is not one this program reads"
};

class TableDriver {
public:
    virtual ~TableDriver() = default;

    virtual const std::vector<FieldDef>& fields() const = 0;
    // The fields of the table that fields() leaves out, in table order.
    virtual std::vector<LeftOutField> leftOutFields() const { return {}; }
    // The names the field list gives the fields the table gives no name, in
    // table order (the tool says what each was named).
    virtual std::vector<std::string> unnamedFields() const { return {}; }
    // What the last walk to the end found that the user should know though
    // every record was read (an Access table whose stored record count was
    // stale), one sentence each.
    virtual std::vector<std::string> walkNotes() const { return {}; }
    // What the user is told of the code page the table's text was read in
    // (a guess, a request not followed; text_code_page.h), one sentence each.
    virtual std::vector<std::string> textNotes() const { return {}; }
    // With salvage (salvage.h): the damage stepped around, one sentence each,
    // in the order met: for the cursor a table was opened with, what its
    // opening met and then what its walk met; for a part cursor, what its
    // walk met.
    virtual SalvageLog salvageNotes() const { return {}; }
    // What salvage stepped around while the table was opened, which
    // salvageNotes() of the cursor it was opened with begins with.
    virtual SalvageLog openingNotes() const { return {}; }

    // The files of the open table: the one it was opened from and every file
    // beside it that belongs to it (memo, BLOB, index, schema...), read by
    // this driver or not, as they are found now.
    virtual std::vector<std::string> files() const = 0;

    // Moves to the first record; false when the table has none.
    virtual bool first() = 0;
    // Moves to the next record; false when the last one was passed.
    virtual bool next() = 0;
    // The value of field `index` in the current record. Text in `out` stays
    // valid until the driver is called again.
    virtual void read(std::size_t index, Value& out) = 0;

    // The contents of field `index` in the current record, for the memo, BLOB
    // and byte kinds (hasContents()): text memos (isTextMemoKind()) as UTF-8
    // text decoded with the table's code page, every other kind as its bytes.
    // False when null, and exactly where read() reports null. A missing or
    // damaged memo/BLOB file is an EDBEngineError naming it. Reading
    // contents never changes what read() gives. This default serves formats
    // whose fields have no contents, where it is never rightly called: it
    // fails naming the table.
    virtual bool readContents(std::size_t index, std::string& out);
    // As readContents, but a text memo whose bytes are not text in the
    // table's code page (engine/memo_bytes.h) comes as the bytes it stores,
    // and `asBytes` says so. The default, for formats that judge no memo so,
    // gives readContents.
    virtual bool readTextOrBytes(std::size_t index, std::string& out, bool& asBytes) {
        asBytes = false;
        return readContents(index, out);
    }

    // At a record: whether the table holds it as deleted. Only a table
    // opened with its deleted records (OpenOptions::deleted,
    // engine/deleted_records.h) visits any.
    virtual bool atDeletedRecord() const { return false; }

    // How many records the walk will visit, when the driver knows it up
    // front (used for progress reports only).
    virtual std::optional<std::uint64_t> recordCountHint() const { return std::nullopt; }
    // About how many records the walk will visit, for sizing the parts of a
    // walk in parts and their buffers, when the driver can tell that much
    // without walking but not the count.
    virtual std::optional<std::uint64_t> recordCountEstimate() const { return recordCountHint(); }

    // The table's format and version and the code page of its text, as far
    // as the driver knows them.
    virtual TableFacts facts() const { return {}; }

    // Walking in parts, side by side on several threads. A driver whose
    // records lie at places known without walking the ones before them
    // divides its walk into units (records, blocks) and opens cursors over
    // ranges of them.
    //
    // The number of units; 0 or 1 when the table can only be walked whole.
    virtual std::uint64_t partUnits() const { return 0; }
    // A cursor over units [begin, end): first(), next() and read() visit
    // exactly the records the whole walk visits there, in the same order,
    // and fail where it fails. partCursor(0, partUnits()) is a cursor over
    // the whole table, for every driver. Part cursors may be used on other
    // threads at the same time as each other while this driver is left
    // alone; this driver outlives them. A driver that walks only whole may
    // give cursors that share its one walk (a stream read once): only one
    // of them is then walked.
    virtual std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const = 0;
    // After a part's walk has ended: true when it stopped at a mark that ends
    // the table's data, so no later part holds records of the table.
    virtual bool endMarkMet() const { return false; }

    // Reading the record's bytes directly (stored_field.h), for the drivers
    // whose records lie whole in memory. One entry per field, the same for
    // every cursor over the table; empty when the driver offers none. A
    // field whose form is not ReadOnly may still be read(): both give the
    // same value.
    virtual std::vector<StoredField> storedFields() const { return {}; }
    // At a record: its first byte, which the StoredField offsets count from;
    // null at a record whose values the stored forms cannot tell, whose
    // every cell is then read().
    virtual const std::uint8_t* recordBytes() const { return nullptr; }
};

}  // namespace engine
