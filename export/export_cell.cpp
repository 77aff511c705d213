#include "export/export_cell.h"

#include <cmath>

#include "export/value_text.h"

namespace exports {

namespace {

using engine::StoredForm;

Cell ofType(Cell::Type type) {
    Cell cell;
    cell.type = type;
    return cell;
}

}  // namespace

CellReader::CellReader(const ExportTable& table) {
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        Field field;
        field.kind = table.fields[i].type;
        field.contents = engine::hasContents(field.kind);
        if (i < table.stored.size()) {
            const engine::StoredField& s = table.stored[i];
            field.form = engine::directForm(s.form, field.kind);
            field.offset = s.offset;
            field.width = s.width;
            // Text of a multi-byte code page goes through read().
            if (engine::isTextForm(field.form)) field.text = s.codePage ? engine::singleByteTable<SingleByteUtf8>(*s.codePage) : nullptr;
            if (engine::isTextForm(field.form) && !field.text) field.form = StoredForm::ReadOnly;
        }
        fields_.push_back(field);
    }
}

Cell CellReader::read(ExportRecord& record, std::size_t index, std::string& out) const {
    const Field& field = fields_[index];
    if (field.contents) return readContents(record, index, out);
    if (field.form == StoredForm::ReadOnly) return readValue(record, index, out);
    const std::uint8_t* bytes = record.recordBytes();
    switch (field.form) {
    case StoredForm::BlankPaddedText: case StoredForm::NulEndedText: {
        const std::string_view text = engine::storedText(field.form, engine::bytesAt(bytes, field.offset, field.width));
        if (text.empty() && field.form == StoredForm::NulEndedText) return {};
        Cell cell = ofType(Cell::Type::Text);
        cell.plain = field.text->append(out, text);
        return cell;
    }
    case StoredForm::AsciiNumber: {
        Cell cell;
        if (readNumber(field, bytes, cell, out)) return cell;
        break;
    }
    case StoredForm::AsciiDate: {
        const engine::Bytes stored = engine::bytesAt(bytes, field.offset, field.width);
        if (!engine::storedDateText(stored)) return {};  // blank or impossible: null
        // A possible stored date has a year of 1 to 9999 in four digits,
        // which are its ISO 8601 digits as they stand.
        const auto* digits = reinterpret_cast<const char*>(stored.data());
        const char iso[] = {digits[0], digits[1], digits[2], digits[3], '-', digits[4], digits[5], '-', digits[6], digits[7]};
        out.append(iso, sizeof iso);
        Cell cell = ofType(Cell::Type::Text);
        cell.plain = true;
        return cell;
    }
    case StoredForm::AsciiLogical: {
        Cell cell = ofType(Cell::Type::Boolean);
        switch (bytes[field.offset]) {
        case 'T': case 't': case 'Y': case 'y': cell.integer = 1; return cell;
        case 'F': case 'f': case 'N': case 'n': cell.integer = 0; return cell;
        default: return {};
        }
    }
    // The binary forms are read(), as every other field.
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::FlippedDouble:
    case StoredForm::FlippedDay: case StoredForm::FlippedTime: case StoredForm::FlippedTimestamp:
    case StoredForm::FlagByte: case StoredForm::LeLong: case StoredForm::LeDouble: case StoredForm::LeCurrency:
    case StoredForm::FoxDateTime: case StoredForm::ReadOnly:
        break;
    }
    return readValue(record, index, out);
}

bool CellReader::readNumber(const Field& field, const std::uint8_t* record, Cell& cell, std::string& out) const {
    const std::string_view number = engine::unpaddedNumber(engine::bytesAt(record, field.offset, field.width));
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
        appendTidyDecimal(out, number);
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
        cell.digits = "0";
    else if (!d->negative)
        cell.digits = d->whole;
    else if (d->whole.data() == number.data() + 1)
        cell.digits = number.substr(0, d->whole.size() + 1);
    return true;
}

Cell CellReader::readContents(ExportRecord& record, std::size_t index, std::string& out) const {
    std::string& contents = record.scratch();
    bool asBytes = false;
    if (!record.contents(index, contents, asBytes)) return {};
    out += contents;
    if (asBytes)
        record.note(index,
                    "kept as the bytes the memo file stores, as binary values are: the memo holds a NUL byte or a byte its code "
                    "page leaves undefined, so it is not text");
    return ofType(isTextContentsKind(fields_[index].kind) && !asBytes ? Cell::Type::Text : Cell::Type::Bytes);
}

Cell CellReader::readValue(ExportRecord& record, std::size_t index, std::string& out) const {
    using namespace engine;
    const TFieldType kind = fields_[index].kind;
    const Value& value = record.value(index);
    if (value.state == Value::State::BcdOverflow) {
        record.note(index,
                    "written as empty: the decimal number does not fit the form the table component reads (BCD overflow)");
        return {};
    }
    if (value.isNull()) return {};
    Cell cell;
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
        out += textOf(value);
        return ofType(Cell::Type::Text);
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftBoolean:
        cell = ofType(kind == ftBoolean ? Cell::Type::Boolean : Cell::Type::Integer);
        cell.integer = kind == ftBoolean ? value.integer != 0 : value.integer;
        return cell;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        const bool fixedPoint = kind == ftBCD || kind == ftFMTBcd;
        if (!fixedPoint && value.digits.empty()) {
            cell = ofType(Cell::Type::Real);
            cell.real = value.number;
            return cell;
        }
        NumberText number = numberText(kind, value);
        out += number.text;
        cell = ofType(Cell::Type::Decimal);
        cell.real = value.number;  // fixed point: unused, as it is always kept as text
        cell.exactAsDouble = number.exactAsDouble;
        return cell;
    }
    case ftDate: appendIsoDate(out, value.date); return ofType(Cell::Type::Text);
    case ftTime: appendIsoTime(out, value.msOfDay); return ofType(Cell::Type::Text);
    case ftDateTime: case ftTimeStamp:
        appendIsoDate(out, value.date);
        out += 'T';
        appendIsoTime(out, value.msOfDay);
        return ofType(Cell::Type::Text);
    default:
        // Kinds no driver delivers values for (ftADT, ftCursor, ...).
        record.note(index, "written as empty: no export writes values of this kind");
        return {};
    }
}

}  // namespace exports
