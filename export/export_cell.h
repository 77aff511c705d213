// One value of a record as every export format takes it: what it is, with
// a view of its text or bytes, so that no value is copied on its way but
// into the writer's own buffer. A table's fields are planned once: the
// engine's cells of the record's bytes (engine/stored_cell.h) are taken as
// they come, text of a single-byte code page among them; every other
// value, and every cell the engine leaves to read(), comes through the
// driver's read(). Both give the same cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stored_cell.h"
#include "export/export_writer.h"
#include "export/text_forms.h"

namespace exports {

struct Cell {
    enum class Type : std::uint8_t {
        Null,
        Integer,  // `integer`; booleans are Boolean
        Boolean,  // `integer`, 0 or 1
        Real,     // `real`, a floating number stored without decimal text
        Decimal,  // text: a plain decimal with every digit stored, which the writers read
        Text,     // text: UTF-8 (text, memo text, ISO 8601 dates and times)
        Bytes,    // the value's bytes
    };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0;
    // Decimal: a double reader gets the very number back from the text
    // (at most 15 significant digits).
    bool exactAsDouble = true;
    // Text, Decimal and Bytes: the value's bytes. Integer: the number's text
    // as the stored digits give it ("-42"), for a text writer to copy rather
    // than write the number again; empty when the value did not come from
    // stored digits. Valid until the record's next cell is read.
    std::string_view text;
    // Text: the encoding of `text` as its forms: a single-byte code page's
    // when it is the record's own bytes; null for UTF-8.
    const TextForms* forms = nullptr;
    // Text: known to hold no character a text format quotes or escapes.
    bool plain = false;
};

class CellReader {
public:
    explicit CellReader(const ExportTable& table);

    std::size_t size() const { return fields_.size(); }
    engine::TFieldType kind(std::size_t field) const { return fields_[field].kind; }

    // The cell of `field` in the record; text the reader makes is kept in
    // the record's scratch(). A value no format can hold is Null and
    // counted in the record's notes with the reason, and so is a text memo
    // that holds bytes, which comes as Bytes.
    Cell read(ExportRecord& record, std::size_t field) const;
    // The most bytes a cell of `field` read from the record's bytes takes in
    // `syntax`, quotes included; 0 for a field whose cells read() gives, which
    // have no bound.
    std::size_t mostBytes(std::size_t field, TextSyntax syntax) const;

private:
    struct Field {
        engine::TFieldType kind = engine::ftUnknown;
        bool contents = false;
        bool single = false;  // a 32-bit float (FieldDef::singlePrecision)
        // Where the engine decodes the cell from the record's bytes; a
        // ReadOnly form: read().
        engine::StoredField stored;
        const TextForms* text = nullptr;
    };

    Cell readValue(ExportRecord& record, std::size_t field) const;
    Cell readContents(ExportRecord& record, std::size_t field) const;
    Cell decimalCell(const Field& field, const engine::StoredCell& stored, ExportRecord& record) const;

    std::vector<Field> fields_;
};

}  // namespace exports
