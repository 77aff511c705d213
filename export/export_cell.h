// One value of a record as every export format takes it: what it is, with
// a view of its text or bytes, so that no value is copied on its way but
// into the writer's own buffer. A table's fields are planned once: the
// engine's cells of the record's bytes (engine/stored_cell.h) are taken as
// they come, text of a single-byte code page among them; every other
// value, and every cell the engine leaves to read(), comes through the
// driver's read(). Both give the same cells.
#pragma once

#include <cstdint>
#include <cstring>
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

    // Gives what `use(const Cell&)` gives of the cell of `field` in the
    // record; text the reader makes is kept in the record's scratch(). A
    // value no format can hold is Null and counted in the record's notes
    // with the reason, and so is a text memo that holds bytes, which comes
    // as Bytes. Inline, the cells of the engine's stored cells made where
    // they are decoded, so that a writer's choice by the cell's type folds
    // into the choice of the stored form.
    template <typename Take>
    decltype(auto) take(ExportRecord& record, std::size_t field, Take&& use) const;
    // The same cell as a value.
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
    static Cell decimalCell(const Field& field, const engine::StoredCell& stored, ExportRecord& record);
    static Cell dateDigitsCell(const engine::StoredCell& stored, ExportRecord& record);
    static Cell isoCell(ExportRecord& record, engine::TFieldType kind, const engine::CivilDate& date,
                        std::int32_t msOfDay);
    static void noteNoDate(ExportRecord& record, std::size_t field);
    static std::string_view tidyDecimal(std::string_view stored, ExportRecord& record);

    std::vector<Field> fields_;
};

namespace cell_detail {

[[gnu::always_inline]] inline Cell ofType(Cell::Type type) {
    Cell cell;
    cell.type = type;
    return cell;
}

[[gnu::always_inline]] inline Cell integerCell(std::int64_t value) {
    Cell cell = ofType(Cell::Type::Integer);
    cell.integer = value;
    return cell;
}

[[gnu::always_inline]] inline Cell booleanCell(bool value) {
    Cell cell = ofType(Cell::Type::Boolean);
    cell.integer = value ? 1 : 0;
    return cell;
}

// A floating number stored without decimal text.
[[gnu::always_inline]] inline Cell realCell(double value) {
    Cell cell = ofType(Cell::Type::Real);
    cell.real = value;
    return cell;
}

}  // namespace cell_detail

// The cell the stored bytes give is the one readValue makes of the value
// read() gives; damage and numbers only a full reader reads are left to
// read().
template <typename Take>
[[gnu::always_inline]] inline decltype(auto) CellReader::take(ExportRecord& record, std::size_t index,
                                                              Take&& use) const {
    using namespace cell_detail;
    using StoredKind = engine::StoredCell::Kind;
    const Field& field = fields_[index];
    if (field.contents) return use(readContents(record, index));
    return engine::takeStoredCell(field.stored, record.recordBytes(), [&](const engine::StoredCell& stored) __attribute__((always_inline)) {
        switch (stored.kind) {
        case StoredKind::Unread: case StoredKind::Content: break;
        case StoredKind::Null: return use(Cell{});
        case StoredKind::NoDate: noteNoDate(record, index); return use(Cell{});
        case StoredKind::Text: {
            Cell cell = ofType(Cell::Type::Text);
            cell.text = stored.shownText();
            cell.forms = field.text;
            return use(cell);
        }
        case StoredKind::Decimal: return use(decimalCell(field, stored, record));
        case StoredKind::DateDigits: return use(dateDigitsCell(stored, record));
        case StoredKind::Boolean: return use(booleanCell(stored.integer != 0));
        case StoredKind::Integer: return use(integerCell(stored.integer));
        case StoredKind::Real: return use(realCell(stored.real));
        case StoredKind::RealDecimal: return use(realCell(stored.decimal.value()));
        case StoredKind::Date: case StoredKind::Time: case StoredKind::DateTime:
            return use(isoCell(record, field.kind, stored.when.date, stored.when.msOfDay));
        }
        return use(readValue(record, index));
    });
}

inline Cell CellReader::read(ExportRecord& record, std::size_t field) const {
    return take(record, field, [](const Cell& cell) { return cell; });
}

// Most stored numbers are tidy as they stand: their first digit is no
// leading zero (or the one zero before the point), and they do not end in
// the point.
[[gnu::always_inline]] inline Cell CellReader::decimalCell(const Field& field, const engine::StoredCell& stored,
                                                          ExportRecord& record) {
    using namespace cell_detail;
    const engine::StoredDecimalText& d = stored.decimal;
    const std::string_view text = stored.text;
    if (field.kind == engine::ftFloat) {
        // At most 15 digits: a double reads the text back exactly.
        Cell cell = ofType(Cell::Type::Decimal);
        const char* const digits = text.data() + d.negative;
        const bool tidy = text.back() != '.' && (d.whole.empty() ? text.size() - d.negative >= 2 && digits[0] == '0' &&
                                                                       digits[1] == '.'
                                                                 : d.whole.data() == digits);
        cell.text = tidy ? text : tidyDecimal(text, record);
        return cell;
    }
    Cell cell = ofType(Cell::Type::Integer);
    for (const char c : d.whole) cell.integer = cell.integer * 10 + (c - '0');
    if (d.negative) cell.integer = -cell.integer;
    // The whole digits without their leading zeros are the number's own
    // text, with the sign where it stands right before them; a zero has no
    // sign. Any other sign leaves the text to the writer.
    if (d.whole.empty())
        cell.text = "0";
    else if (!d.negative)
        cell.text = d.whole;
    else if (d.whole.data() == text.data() + 1)
        cell.text = text.substr(0, d.whole.size() + 1);
    return cell;
}

// A possible stored date has a year of 1 to 9999 in four digits, which are
// its ISO 8601 digits as they stand.
[[gnu::always_inline]] inline Cell CellReader::dateDigitsCell(const engine::StoredCell& stored, ExportRecord& record) {
    const char* digits = stored.text.data();
    const char iso[] = {digits[0], digits[1], digits[2], digits[3], '-', digits[4], digits[5], '-', digits[6], digits[7]};
    Cell cell = cell_detail::ofType(Cell::Type::Text);
    cell.text = {static_cast<const char*>(std::memcpy(record.shortText(), iso, sizeof iso)), sizeof iso};
    cell.plain = true;
    return cell;
}

}  // namespace exports
