#include "export/export_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/stored_cell.h"
#include "export/value_text.h"

namespace exports {

using namespace cell_detail;

namespace {

using StoredKind = engine::StoredCell::Kind;

constexpr const char* kNoDate = "written as empty: the table stores no date of the calendar there";

// A 32-bit float: its shortest text, made in the record's scratch, so that
// every format gives the same number.
Cell singleCell(ExportRecord& record, float value) {
    static_assert(kMostRealBytes <= ExportRecord::kShortTextBytes);
    char* const text = record.shortText();
    char* const end = writeSingle(text, value);
    Cell cell = ofType(Cell::Type::Decimal);
    cell.text = {text, static_cast<std::size_t>(end - text)};
    cell.exactAsDouble = std::isfinite(value);
    return cell;
}

}  // namespace

// A date, a time or both, by `kind`, in ISO 8601, made in the record's
// scratch. ISO 8601 holds nothing a text format quotes or escapes.
Cell CellReader::isoCell(ExportRecord& record, engine::TFieldType kind, const engine::CivilDate& date,
                         std::int32_t msOfDay) {
    static_assert(kMostIsoDateBytes + 1 + kMostIsoTimeBytes <= ExportRecord::kShortTextBytes);
    char* const text = record.shortText();
    char* end = text;
    if (kind != engine::ftTime) end = writeIsoDate(end, date);
    if (kind == engine::ftDateTime || kind == engine::ftTimeStamp) *end++ = 'T';
    if (kind != engine::ftDate) end = writeIsoTime(end, msOfDay);
    Cell cell = ofType(Cell::Type::Text);
    cell.text = {text, static_cast<std::size_t>(end - text)};
    cell.plain = true;
    return cell;
}

void CellReader::noteNoDate(ExportRecord& record, std::size_t field) { record.note(field, kNoDate); }

std::string_view CellReader::tidyDecimal(std::string_view stored, ExportRecord& record) {
    std::string& tidied = record.scratch();
    tidied.clear();
    appendTidyDecimal(tidied, stored);
    return tidied;
}

CellReader::CellReader(const ExportTable& table) {
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        Field field;
        field.kind = table.fields[i].type;
        field.contents = engine::hasContents(field.kind);
        field.single = table.fields[i].singlePrecision;
        if (i < table.stored.size() && !field.contents) field.stored = table.stored[i];
        // Text of a multi-byte code page goes through read().
        if (engine::cellKindOf(field.stored.form) == StoredKind::Text) {
            field.text = field.stored.codePage ? engine::singleByteTable<TextForms>(*field.stored.codePage) : nullptr;
            if (!field.text) field.stored = {};
        }
        fields_.push_back(field);
    }
}

std::size_t CellReader::mostBytes(std::size_t index, TextSyntax syntax) const {
    // Quotes around a text, or around a number JSON cannot hold.
    constexpr std::size_t kQuotes = 2;
    constexpr std::size_t kMostIntegerBytes = 20;  // "-9223372036854775808"
    constexpr std::size_t kIsoDateBytes = 10;
    constexpr std::size_t kMostLogicalBytes = 5;  // "false"
    const Field& field = fields_[index];
    switch (engine::cellKindOf(field.stored.form)) {
    case StoredKind::Text: return field.text->in(syntax).mostBytes(field.stored.width) + kQuotes;
    // Tidying adds at most a '0' before the point.
    case StoredKind::Decimal: return std::max<std::size_t>(field.stored.width + 1, kMostIntegerBytes) + kQuotes;
    case StoredKind::DateDigits: return kIsoDateBytes + kQuotes;
    case StoredKind::Boolean: return kMostLogicalBytes;
    // A number's text, or a date and time in ISO 8601 with a year of up
    // to nine digits and its sign.
    case StoredKind::Integer: case StoredKind::Real: case StoredKind::RealDecimal: case StoredKind::Date:
    case StoredKind::Time: case StoredKind::DateTime:
        return kMostRealBytes + kQuotes;
    // Memo and binary fields are read whole (readContents), never as Content.
    case StoredKind::Unread: case StoredKind::Null: case StoredKind::NoDate: case StoredKind::Content: break;
    }
    return 0;
}

Cell CellReader::readContents(ExportRecord& record, std::size_t index) const {
    std::string& contents = record.scratch();
    bool asBytes = false;
    if (!record.contents(index, contents, asBytes)) return {};
    if (asBytes)
        record.note(index,
                    "kept as the bytes the memo file stores, as binary values are: the memo holds a NUL byte or a byte its code "
                    "page leaves undefined, so it is not text");
    Cell cell = ofType(isTextContentsKind(fields_[index].kind) && !asBytes ? Cell::Type::Text : Cell::Type::Bytes);
    cell.text = contents;
    return cell;
}

Cell CellReader::readValue(ExportRecord& record, std::size_t index) const {
    using namespace engine;
    const Field& field = fields_[index];
    const TFieldType kind = field.kind;
    const Value& value = record.value(index);
    if (value.state == Value::State::BcdOverflow) {
        record.note(index,
                    "written as empty: the decimal number does not fit the form the table component reads (BCD overflow)");
        return {};
    }
    if (value.state == Value::State::NoDate) {
        record.note(index, kNoDate);
        return {};
    }
    if (value.isNull()) return {};
    Cell cell;
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
        cell = ofType(Cell::Type::Text);
        cell.text = textOf(value);
        return cell;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return integerCell(value.integer);
    case ftBoolean: return booleanCell(value.integer != 0);
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        const bool fixedPoint = kind == ftBCD || kind == ftFMTBcd;
        if (field.single && value.digits.empty()) return singleCell(record, static_cast<float>(value.number));
        if (!fixedPoint && value.digits.empty()) return realCell(value.number);
        NumberText number = numberText(kind, value);
        std::string& made = record.scratch();
        made = std::move(number.text);
        cell = ofType(Cell::Type::Decimal);
        cell.text = made;
        cell.exactAsDouble = number.exactAsDouble;
        return cell;
    }
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return isoCell(record, kind, value.date, value.msOfDay);
    default:
        // Kinds no driver delivers values for (ftADT, ftCursor, ...).
        record.note(index, "written as empty: no export writes values of this kind");
        return {};
    }
}

}  // namespace exports
