#include "export/export_cell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/stored_binary.h"
#include "export/value_text.h"

namespace exports {

namespace {

using engine::StoredForm;

constexpr const char* kNoDate = "written as empty: the table stores no date of the calendar there";

Cell ofType(Cell::Type type) {
    Cell cell;
    cell.type = type;
    return cell;
}

Cell booleanCell(bool value) {
    Cell cell = ofType(Cell::Type::Boolean);
    cell.integer = value ? 1 : 0;
    return cell;
}

Cell integerCell(std::int64_t value) {
    Cell cell = ofType(Cell::Type::Integer);
    cell.integer = value;
    return cell;
}

// A floating number stored without decimal text.
Cell realCell(double value) {
    Cell cell = ofType(Cell::Type::Real);
    cell.real = value;
    return cell;
}

// A 32-bit float: its shortest text, made in the record's scratch, and the
// double that text reads as, so that every format gives the same number.
Cell singleCell(ExportRecord& record, float value) {
    static_assert(kMostRealBytes <= ExportRecord::kShortTextBytes);
    char* const text = record.shortText();
    char* const end = writeSingle(text, value);
    Cell cell = ofType(Cell::Type::Decimal);
    cell.text = {text, static_cast<std::size_t>(end - text)};
    cell.exactAsDouble = std::isfinite(value);
    cell.real = value;
    if (cell.exactAsDouble) std::from_chars(text, end, cell.real);
    return cell;
}

// A date, a time or both, by `kind`, in ISO 8601, made in the record's
// scratch. ISO 8601 holds nothing a text format quotes or escapes.
Cell isoCell(ExportRecord& record, engine::TFieldType kind, const engine::CivilDate& date, std::int32_t msOfDay) {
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

}  // namespace

CellReader::CellReader(const ExportTable& table) {
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        Field field;
        field.kind = table.fields[i].type;
        field.contents = engine::hasContents(field.kind);
        field.single = table.fields[i].singlePrecision;
        if (i < table.stored.size()) {
            const engine::StoredField& s = table.stored[i];
            field.form = engine::directForm(s.form, field.kind);
            field.offset = s.offset;
            field.width = s.width;
            // Text of a multi-byte code page goes through read().
            if (engine::isTextForm(field.form)) field.text = s.codePage ? engine::singleByteTable<TextForms>(*s.codePage) : nullptr;
            if (engine::isTextForm(field.form) && !field.text) field.form = StoredForm::ReadOnly;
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
    if (field.contents) return 0;
    switch (field.form) {
    case StoredForm::BlankPaddedText: case StoredForm::NulEndedText:
        return field.text->in(syntax).mostBytes(field.width) + kQuotes;
    // Tidying adds at most a '0' before the point.
    case StoredForm::AsciiNumber: return std::max<std::size_t>(field.width + 1, kMostIntegerBytes) + kQuotes;
    case StoredForm::AsciiDate: return kIsoDateBytes + kQuotes;
    case StoredForm::AsciiLogical: return kMostLogicalBytes;
    // A number's text, or a date and time in ISO 8601 with a year of up
    // to nine digits and its sign.
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::FlippedDouble:
    case StoredForm::FlippedDay: case StoredForm::FlippedTime: case StoredForm::FlippedTimestamp:
    case StoredForm::FlagByte: case StoredForm::LeLong: case StoredForm::LeDouble: case StoredForm::LeCurrency:
    case StoredForm::FoxDateTime:
        return kMostRealBytes + kQuotes;
    case StoredForm::ReadOnly: break;
    }
    return 0;
}

Cell CellReader::read(ExportRecord& record, std::size_t index) const {
    const Field& field = fields_[index];
    if (field.contents) return readContents(record, index);
    if (field.form == StoredForm::ReadOnly) return readValue(record, index);
    const std::uint8_t* bytes = record.recordBytes();
    switch (field.form) {
    case StoredForm::BlankPaddedText: case StoredForm::NulEndedText: {
        const std::string_view text = engine::storedText(field.form, engine::bytesAt(bytes, field.offset, field.width));
        if (text.empty() && field.form == StoredForm::NulEndedText) return {};
        Cell cell = ofType(Cell::Type::Text);
        cell.text = text;
        cell.forms = field.text;
        return cell;
    }
    case StoredForm::AsciiNumber: {
        Cell cell;
        if (readNumber(field, record, cell)) return cell;
        break;
    }
    case StoredForm::AsciiDate: {
        const engine::Bytes stored = engine::bytesAt(bytes, field.offset, field.width);
        if (!engine::isStoredDate(stored)) {
            if (!engine::isBlankStoredDate(stored)) record.note(index, kNoDate);
            return {};
        }
        // A possible stored date has a year of 1 to 9999 in four digits,
        // which are its ISO 8601 digits as they stand.
        const auto* digits = reinterpret_cast<const char*>(stored.data());
        const char iso[] = {digits[0], digits[1], digits[2], digits[3], '-', digits[4], digits[5], '-', digits[6], digits[7]};
        Cell cell = ofType(Cell::Type::Text);
        cell.text = {static_cast<const char*>(std::memcpy(record.shortText(), iso, sizeof iso)), sizeof iso};
        cell.plain = true;
        return cell;
    }
    case StoredForm::AsciiLogical:
        switch (bytes[field.offset]) {
        case 'T': case 't': case 'Y': case 'y': return booleanCell(true);
        case 'F': case 'f': case 'N': case 'n': return booleanCell(false);
        default: return {};
        }
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::FlippedDouble:
    case StoredForm::FlippedDay: case StoredForm::FlippedTime: case StoredForm::FlippedTimestamp:
    case StoredForm::FlagByte: case StoredForm::LeLong: case StoredForm::LeDouble: case StoredForm::LeCurrency:
    case StoredForm::FoxDateTime: {
        Cell cell;
        if (readBinary(field, record, cell)) return cell;
        break;
    }
    case StoredForm::ReadOnly: break;
    }
    return readValue(record, index);
}

// Each form through the decoder the driver's read() uses, so that the value
// and what is null are read()'s; the cell is then the one readValue makes of
// such a value. Damage is left to read(), which names it.
bool CellReader::readBinary(const Field& field, ExportRecord& record, Cell& cell) const {
    const std::uint8_t* at = record.recordBytes() + field.offset;
    cell = {};
    switch (field.form) {
    case StoredForm::FlippedShort:
        if (const std::optional<std::int16_t> v = engine::storedFlippedShort(at)) cell = integerCell(*v);
        return true;
    case StoredForm::FlippedLong:
        if (const std::optional<std::int32_t> v = engine::storedFlippedLong(at)) cell = integerCell(*v);
        return true;
    case StoredForm::LeLong: cell = integerCell(engine::storedLeLong(at)); return true;
    case StoredForm::FlagByte:
        if (const std::optional<bool> v = engine::storedFlagByte(at)) cell = booleanCell(*v);
        return true;
    case StoredForm::FlippedDouble:
        if (const std::optional<double> v = engine::storedFlippedDouble(at)) cell = realCell(*v);
        return true;
    case StoredForm::LeDouble: cell = realCell(engine::storedLeDouble(at)); return true;
    case StoredForm::LeCurrency: cell = realCell(engine::storedLeCurrency(at)); return true;
    case StoredForm::FlippedDay:
        if (const std::optional<engine::CivilDate> date = engine::storedFlippedDay(at))
            cell = isoCell(record, field.kind, *date, 0);
        return true;
    case StoredForm::FlippedTime: {
        std::int32_t ms = 0;
        const engine::StoredState state = engine::storedFlippedTime(at, ms);
        if (state == engine::StoredState::Present) cell = isoCell(record, field.kind, {}, ms);
        return state != engine::StoredState::Damaged;
    }
    case StoredForm::FlippedTimestamp: {
        engine::StoredDateTime when;
        const engine::StoredState state = engine::storedFlippedTimestamp(at, when);
        if (state == engine::StoredState::Present) cell = isoCell(record, field.kind, when.date, when.msOfDay);
        return state != engine::StoredState::Damaged;
    }
    case StoredForm::FoxDateTime:
        if (const std::optional<engine::StoredDateTime> when = engine::storedFoxDateTime(at))
            cell = isoCell(record, field.kind, when->date, when->msOfDay);
        return true;
    default: return false;
    }
}

bool CellReader::readNumber(const Field& field, ExportRecord& record, Cell& cell) const {
    const std::string_view number =
        engine::unpaddedNumber(engine::bytesAt(record.recordBytes(), field.offset, field.width));
    if (number.empty()) {  // blank: null
        cell = {};
        return true;
    }
    if (field.kind == engine::ftFloat) {
        const std::optional<engine::StoredDecimal> d = engine::plainStoredDecimal(number);
        if (!d) return false;
        // At most 15 digits: a double reads the text back exactly.
        cell = ofType(Cell::Type::Decimal);
        cell.real = d->value();
        std::string& tidy = record.scratch();
        tidy.clear();
        appendTidyDecimal(tidy, number);
        cell.text = tidy;
        return true;
    }
    const std::optional<engine::StoredDecimalText> d = engine::plainStoredDecimalText(number);
    if (!d || !d->isWholeNumber(field.kind)) return false;
    cell = ofType(Cell::Type::Integer);
    for (const char c : d->whole) cell.integer = cell.integer * 10 + (c - '0');
    if (d->negative) cell.integer = -cell.integer;
    // The whole digits without their leading zeros are the number's own
    // text, with the sign where it stands right before them; a zero has no
    // sign. Any other sign leaves the text to the writer.
    if (d->whole.empty())
        cell.text = "0";
    else if (!d->negative)
        cell.text = d->whole;
    else if (d->whole.data() == number.data() + 1)
        cell.text = number.substr(0, d->whole.size() + 1);
    return true;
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
        cell.real = value.number;  // fixed point: unused, as it is always kept as text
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
