// A field's value decoded from its record's bytes into a neutral cell:
// what it is (text, a stored decimal, a number, a date, a time...) and a
// view of its bytes or its number, date or time, made without allocating.
// This is the one decoder of the stored forms (engine/stored_field.h):
// the page, every export and every later output print its cells and none
// reads a stored form itself.
//
//   form              cell         null                      read() instead
//   BlankPaddedText   Text,        never                     -
//                     padded
//   NulEndedText      Text         empty text                -
//   AsciiNumber       Decimal      blanks or NULs only       not a plain decimal
//                                                            (exponent, ',' as the
//                                                            point, 16+ digits); a
//                                                            fraction or too much
//                                                            for a whole-number kind
//   AsciiReal         RealDecimal  as AsciiNumber            as AsciiNumber
//   AsciiDate         DateDigits   blanks, NULs or zeros;    -
//                                  NoDate: other bytes that
//                                  are no possible date
//   AsciiLogical      Boolean      not T t Y y F f N n       -
//   FlippedShort      Integer      all 0                     -
//   FlippedLong       Integer      all 0                     -
//   LeLong            Integer      never                     -
//   FlippedDouble     Real         all 0                     -
//   LeDouble          Real         never                     -
//   LeCurrency        Real         never                     -
//   FlagByte          Boolean      0x00                      -
//   FlippedDay        Date         all 0                     -
//   FlippedTime       Time         all 0                     outside the day
//   FlippedTimestamp  DateTime     all 0                     no date
//   FoxDateTime       DateTime     see stored_binary.h       -
//   MemoBlock         Content      never                     -
//   ReadOnly          -            -                         always
//
// "read() instead" is a cell of kind Unread: the driver's read() gives the
// value, and names the damage where there is some. Every cell of a record
// whose bytes the driver does not show (recordBytes() null) is Unread.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/stored_binary.h"
#include "engine/stored_field.h"

namespace engine {

struct StoredCell {
    enum class Kind : std::uint8_t {
        Unread,      // only the driver's read() gives the value
        Null,
        NoDate,      // null, of bytes that are neither blank nor a date of the calendar ("2020XX01")
        Text,        // text: the stored text in the field's code page
        Decimal,     // decimal: a plain stored decimal; text: its stored text without padding or '+'
        // decimal and text as Decimal, whose number (decimal.value()) is
        // what the table holds: a page prints the decimal, as it prints that
        // number, an export the number
        RealDecimal,
        DateDigits,  // text: the eight ASCII digits YYYYMMDD of a possible date (years 1 to 9999)
        Integer,     // integer
        Boolean,     // integer: 0 or 1
        Real,        // real
        Date,        // when.date
        Time,        // when.msOfDay
        DateTime,    // when.date and when.msOfDay
        Content,     // a memo's: integer, 1 where it holds content, 0 where not
    };
    // Only the members the kind names are set: the others are left as
    // they are, as every cell of every record is made.
    Kind kind;
    // Text: the stored text, which ends at its first NUL where it holds
    // one; a padded text then drops the blanks before that NUL as well.
    // A writer that looks at every byte anyway finds that end itself;
    // shownText() gives the text up to it.
    std::string_view text;
    bool padded;
    StoredDecimalText decimal;
    std::int64_t integer;
    double real;
    StoredDateTime when;

    // The text of a Text cell up to where it ends.
    std::string_view shownText() const { return textUpToNul(text, padded); }
    // The date of a DateDigits cell.
    CivilDate dateOfDigits() const { return dateOfStoredDigits(text.data()); }
};

// The kind of cell a field of `form` gives when it is neither null nor
// left to read(); Unread for ReadOnly.
StoredCell::Kind cellKindOf(StoredForm form);

namespace stored_cell_detail {

using Kind = StoredCell::Kind;

// Each makes its cell where the decoder takes it in, so that the kind of
// most is known there and a taker's choice by kind is made once.
[[gnu::always_inline]] inline StoredCell ofKind(Kind kind) {
    StoredCell cell;
    cell.kind = kind;
    return cell;
}

[[gnu::always_inline]] inline StoredCell integerCell(std::int64_t value) {
    StoredCell cell = ofKind(Kind::Integer);
    cell.integer = value;
    return cell;
}

[[gnu::always_inline]] inline StoredCell booleanCell(bool value) {
    StoredCell cell = ofKind(Kind::Boolean);
    cell.integer = value ? 1 : 0;
    return cell;
}

[[gnu::always_inline]] inline StoredCell realCell(double value) {
    StoredCell cell = ofKind(Kind::Real);
    cell.real = value;
    return cell;
}

[[gnu::always_inline]] inline StoredCell textCell(std::string_view text, bool padded) {
    StoredCell cell = ofKind(Kind::Text);
    cell.text = text;
    cell.padded = padded;
    return cell;
}

[[gnu::always_inline]] inline StoredCell whenCell(Kind kind, const StoredDateTime& when) {
    StoredCell cell = ofKind(kind);
    cell.when = when;
    return cell;
}

// A Decimal or a RealDecimal cell, as `cellKind` says.
template <typename Take>
[[gnu::always_inline]] inline decltype(auto) takeDecimal(Bytes stored, TFieldType kind, Kind cellKind, Take&& take) {
    const std::string_view number = unpaddedNumber(stored);
    if (number.empty()) return take(ofKind(Kind::Null));
    const std::optional<StoredDecimalText> d = plainStoredDecimalText(number);
    // read() rounds a fraction in a whole-number field, and makes too much
    // null.
    if (!d || (kind != ftFloat && !d->isWholeNumber(kind))) return take(ofKind(Kind::Unread));
    StoredCell cell = ofKind(cellKind);
    cell.text = number;
    cell.decimal = *d;
    return take(cell);
}

template <typename Take>
[[gnu::always_inline]] inline decltype(auto) takeDateDigits(Bytes stored, Take&& take) {
    if (!isStoredDate(stored)) return take(ofKind(isBlankStoredDate(stored) ? Kind::Null : Kind::NoDate));
    StoredCell cell = ofKind(Kind::DateDigits);
    cell.text = {reinterpret_cast<const char*>(stored.data()), stored.size()};
    return take(cell);
}

template <typename T, typename Make, typename Take>
[[gnu::always_inline]] inline decltype(auto) takeOrNull(const std::optional<T>& value, Make&& make, Take&& take) {
    if (value) return take(make(*value));
    return take(ofKind(Kind::Null));
}

template <typename Take>
[[gnu::always_inline]] inline decltype(auto) takeWhen(StoredState state, Kind kind, const StoredDateTime& when,
                                                     Take&& take) {
    switch (state) {
    case StoredState::Null: return take(ofKind(Kind::Null));
    case StoredState::Present: return take(whenCell(kind, when));
    case StoredState::Damaged: break;
    }
    return take(ofKind(Kind::Unread));
}

}  // namespace stored_cell_detail

// Decodes the cell of `field` in the record at `record` and gives what
// `take(const StoredCell&)` gives of it. Every cell of a page or an export
// comes through here; inline, with the cell made where its form is
// decoded, so that a taker's choice by the cell's kind is folded into the
// choice of the form.
template <typename Take>
[[gnu::always_inline]] inline decltype(auto) takeStoredCell(const StoredField& field, const std::uint8_t* record,
                                                           Take&& take) {
    using namespace stored_cell_detail;
    // A driver shows no bytes for a record its stored forms cannot tell.
    if (record == nullptr) return take(ofKind(Kind::Unread));
    const std::uint8_t* at = record + field.offset;
    const Bytes bytes = bytesAt(record, field.offset, field.width);
    switch (field.form) {
    case StoredForm::ReadOnly: break;
    case StoredForm::BlankPaddedText: return take(textCell(withoutTrailingBlanks(bytes), true));
    case StoredForm::NulEndedText:
        if (*at == 0) return take(ofKind(Kind::Null));
        return take(textCell({reinterpret_cast<const char*>(at), field.width}, false));
    case StoredForm::AsciiNumber: return takeDecimal(bytes, field.kind, Kind::Decimal, take);
    case StoredForm::AsciiReal: return takeDecimal(bytes, field.kind, Kind::RealDecimal, take);
    case StoredForm::AsciiDate: return takeDateDigits(bytes, take);
    case StoredForm::AsciiLogical:
        switch (storedLogical(*at)) {
        case StoredLogical::True: return take(booleanCell(true));
        case StoredLogical::False: return take(booleanCell(false));
        case StoredLogical::Null: break;
        }
        return take(ofKind(Kind::Null));
    case StoredForm::FlippedShort: return takeOrNull(storedFlippedShort(at), integerCell, take);
    case StoredForm::FlippedLong: return takeOrNull(storedFlippedLong(at), integerCell, take);
    case StoredForm::LeLong: return take(integerCell(storedLeLong(at)));
    case StoredForm::FlippedDouble: return takeOrNull(storedFlippedDouble(at), realCell, take);
    case StoredForm::LeDouble: return take(realCell(storedLeDouble(at)));
    case StoredForm::LeCurrency: return take(realCell(storedLeCurrency(at)));
    case StoredForm::FlagByte: return takeOrNull(storedFlagByte(at), booleanCell, take);
    case StoredForm::FlippedDay:
        return takeOrNull(storedFlippedDay(at), [](const CivilDate& date) { return whenCell(Kind::Date, {date, 0}); },
                          take);
    case StoredForm::FlippedTime: {
        StoredDateTime when;
        const StoredState state = storedFlippedTime(at, when.msOfDay);
        return takeWhen(state, Kind::Time, when, take);
    }
    case StoredForm::FlippedTimestamp: {
        StoredDateTime when;
        const StoredState state = storedFlippedTimestamp(at, when);
        return takeWhen(state, Kind::DateTime, when, take);
    }
    case StoredForm::FoxDateTime:
        return takeOrNull(storedFoxDateTime(at), [](const StoredDateTime& when) { return whenCell(Kind::DateTime, when); },
                          take);
    case StoredForm::MemoBlock: {
        const std::uint64_t block = storedMemoBlock(bytes);
        StoredCell cell = ofKind(Kind::Content);
        cell.integer = block != 0 && (!field.memo || field.memo->hasContent(block)) ? 1 : 0;
        return take(cell);
    }
    }
    return take(ofKind(Kind::Unread));
}

}  // namespace engine
