#include "export/text_cell.h"

#include "export/value_text.h"

namespace exports {

namespace {

void setNumber(TextCell& cell, NumberText number) {
    cell.type = number.exactAsDouble ? TextCell::Type::Number : TextCell::Type::String;
    cell.text = std::move(number.text);
}

}  // namespace

void readTextCell(ExportRecord& record, std::size_t field, engine::TFieldType kind, BlobFiles* blobs,
                  TextCell& cell) {
    using namespace engine;
    cell.text.clear();
    cell.type = TextCell::Type::String;
    if (isTextContentsKind(kind) || isBinaryContentsKind(kind)) {
        std::string contents;
        if (!record.contents(field, contents)) {
            cell.type = TextCell::Type::Null;
        } else if (isTextContentsKind(kind)) {
            cell.text = std::move(contents);
        } else if (blobs) {
            cell.text = blobs->write(field, record.number(), contents);
        } else {
            appendBase64(cell.text, contents);
        }
        return;
    }
    const Value& value = record.value(field);
    if (value.state == Value::State::BcdOverflow) {
        record.lost(field, "the decimal number does not fit the form the table component reads (BCD overflow)");
        cell.type = TextCell::Type::Null;
        return;
    }
    if (value.isNull()) {
        cell.type = TextCell::Type::Null;
        return;
    }
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: cell.text = textOf(value); break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        cell.type = integerExactAsDouble(value.integer) ? TextCell::Type::Number : TextCell::Type::String;
        cell.text = std::to_string(value.integer);
        break;
    case ftBoolean:
        cell.type = TextCell::Type::Boolean;
        cell.text = value.integer != 0 ? "true" : "false";
        break;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: setNumber(cell, numberText(kind, value)); break;
    case ftDate: appendIsoDate(cell.text, value.date); break;
    case ftTime: appendIsoTime(cell.text, value.msOfDay); break;
    case ftDateTime: case ftTimeStamp:
        appendIsoDate(cell.text, value.date);
        cell.text += 'T';
        appendIsoTime(cell.text, value.msOfDay);
        break;
    default:
        // Kinds no driver delivers values for (ftADT, ftCursor, ...).
        record.lost(field, "no export writes values of this kind");
        cell.type = TextCell::Type::Null;
        break;
    }
}

}  // namespace exports
