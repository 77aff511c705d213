// Field values of dBASE-family tables; the stored forms are listed in
// dbase_field_types.cpp. Null and blank rules, by stored form:
//  - text (C): never null; ends at its first NUL, trailing blanks are
//    padding; blanks only give the empty text. V keeps trailing blanks.
//  - ASCII number (N, F): blank (spaces or NULs) is null; so is anything that
//    does not read as a number, e.g. the "***" a writer stores on overflow.
//  - logical: T t Y y true, F f N n false; '?', blank or anything else null.
//  - dates: blank, "00000000", Julian Day 0 and impossible dates (month 13,
//    letters, years outside 1..9999) are null.
//  - Visual FoxPro binary numbers (I, B, Y): never null by their bytes;
//    their nulls come from _NullFlags (the caller's business).
//  - dBASE 7 flipped numbers and timestamps: all bytes 0 is null.
#include "engine/drivers/dbase/dbase_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/calendar.h"
#include "engine/drivers/dbase/dbase_memo.h"
#include "engine/stored_binary.h"
#include "engine/stored_field.h"

namespace engine::dbase {
namespace {

bool allZero(Bytes field) {
    for (std::uint8_t b : field)
        if (b != 0) return false;
    return true;
}

bool setDateFromOrdinal(std::int64_t ordinal, std::int32_t msOfDay, bool withTime, Value& out) {
    if (ordinal < 1 || ordinal > kLastOrdinalDay) return false;
    const CivilDate date = civilFromOrdinal(ordinal);
    if (withTime)
        out.setDateTime(date, msOfDay);
    else
        out.setDate(date);
    return true;
}

// Nearly every stored number is a plain decimal of at most 15 digits
// ("-1234.50"), read without a full decimal reader (StoredDecimal::value);
// anything else (more digits, an exponent) is left to the reader.
std::optional<double> plainDecimal(std::string_view text) {
    const std::optional<StoredDecimal> d = plainStoredDecimal(text);
    if (!d) return std::nullopt;
    return d->value();
}

// The stored text is a plain decimal: an optional '-', then digits with at
// most one '.' among them.
bool isPlainDecimalText(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// An ASCII number as writers leave it: blank- or NUL-padded on either side,
// perhaps with a leading '+' or a ',' as its decimal point. `plainText` is
// the stored text without its padding and '+' when it is a plain decimal,
// else empty.
std::optional<double> parseNumber(Bytes field, std::string_view& plainText) {
    const std::string_view number = unpaddedNumber(field);
    if (number.empty()) return std::nullopt;
    if (const std::optional<double> plain = plainDecimal(number)) {
        plainText = number;
        return plain;
    }
    if (isPlainDecimalText(number)) plainText = number;
    char text[256];
    const std::size_t size = number.size();
    if (size > sizeof text) return std::nullopt;
    bool hasPoint = false;
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = number[i];
        hasPoint = hasPoint || text[i] == '.';
    }
    if (!hasPoint)
        for (std::size_t i = 0; i < size; ++i)
            if (text[i] == ',') text[i] = '.';
    // from_chars also reads "inf" and "nan"; a stored number starts with a
    // digit or a point after its sign.
    const std::size_t first = text[0] == '-' ? 1 : 0;
    if (first >= size || !(text[first] == '.' || (text[first] >= '0' && text[first] <= '9'))) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text, text + size, value);
    if (ec != std::errc() || ptr != text + size) return std::nullopt;
    return value;
}

void setDateTime(const std::optional<StoredDateTime>& when, Value& out) {
    if (when) return out.setDateTime(when->date, when->msOfDay);
    out.setNull();
}

void decodeText(std::string_view text, const StoredValue& stored, Value& out) {
    stored.scratch->clear();
    stored.codePage->appendUtf8(*stored.scratch, text);
    out.setText(*stored.scratch);
}

}  // namespace

std::string_view characterBytes(Bytes field) { return blankPaddedText(field); }

std::string_view varcharBytes(Bytes field, bool lengthInLastByte) {
    std::size_t size = field.size();
    if (lengthInLastByte) size = std::min<std::size_t>(field.back(), field.size() - 1);
    std::size_t end = 0;
    while (end < size && field[end] != 0) ++end;
    return {reinterpret_cast<const char*>(field.data()), end};
}

void decodeCharacter(const StoredValue& stored, Value& out) {
    decodeText(characterBytes(stored.bytes), stored, out);
}

void decodeVarchar(const StoredValue& stored, Value& out) {
    decodeText(varcharBytes(stored.bytes, stored.lengthInLastByte), stored, out);
}

void decodeNumeric(const StoredValue& stored, Value& out) {
    std::string_view plainText;
    const std::optional<double> number = parseNumber(stored.bytes, plainText);
    if (!number) return out.setNull();
    if (stored.kind == ftFloat) return out.setDecimal(*number, plainText);
    // A fraction in a field without decimals is rounded; a value the kind
    // cannot hold (only a damaged field makes one) is null.
    const double max = stored.kind == ftSmallint ? 32767.0 : 2147483647.0;
    const double rounded = std::round(*number);
    if (rounded < -max - 1 || rounded > max) return out.setNull();
    out.setInteger(static_cast<std::int64_t>(rounded));
}

void decodeLogical(const StoredValue& stored, Value& out) {
    const StoredLogical value = storedLogical(stored.bytes[0]);
    if (value == StoredLogical::Null) return out.setNull();
    out.setInteger(value == StoredLogical::True ? 1 : 0);
}

void decodeDateText(const StoredValue& stored, Value& out) {
    if (const std::optional<CivilDate> date = storedDateText(stored.bytes)) return out.setDate(*date);
    isBlankStoredDate(stored.bytes) ? out.setNull() : out.setNoDate();
}

void decodeJulianDate(const StoredValue& stored, Value& out) {
    const Bytes field = stored.bytes;
    const std::uint32_t jdn = field.size() == 3
                                  ? static_cast<std::uint32_t>(field[0] | (field[1] << 8) | (field[2] << 16))
                                  : readLe32(field.data());
    if (jdn == 0 || !setDateFromOrdinal(std::int64_t{jdn} - kJulianDayOfOrdinalZero, 0, false, out)) out.setNull();
}

// Visual FoxPro keeps whole seconds; the milliseconds its writer's floating
// point leaves are dropped (see storedJulianDateTime).
void decodeFoxDateTime(const StoredValue& stored, Value& out) {
    setDateTime(storedJulianDateTime(stored.bytes.data(), true), out);
}

void decodeJulianDateTime(const StoredValue& stored, Value& out) {
    setDateTime(storedJulianDateTime(stored.bytes.data(), false), out);
}

void decodeTimeOfDay(const StoredValue& stored, Value& out) {
    const std::uint32_t ms = readLe32(stored.bytes.data());
    if (ms >= static_cast<std::uint32_t>(kMsPerDay)) return out.setNull();
    out.setTime(static_cast<std::int32_t>(ms));
}

void decodeLeInteger(const StoredValue& stored, Value& out) {
    out.setInteger(storedLeLong(stored.bytes.data()));
}

void decodeLeDouble(const StoredValue& stored, Value& out) {
    out.setNumber(storedLeDouble(stored.bytes.data()));
}

void decodeFoxCurrency(const StoredValue& stored, Value& out) {
    out.setNumber(storedLeCurrency(stored.bytes.data()));
}

void decodeFlippedInteger(const StoredValue& stored, Value& out) {
    if (const std::optional<std::int32_t> v = storedFlippedLong(stored.bytes.data())) return out.setInteger(*v);
    out.setNull();
}

void decodeFlippedDouble(const StoredValue& stored, Value& out) {
    if (const std::optional<double> v = storedFlippedDouble(stored.bytes.data())) return out.setNumber(*v);
    out.setNull();
}

// Milliseconds since the start of the ordinal day scale (1 Jan 0001 is day 1),
// stored as a plain big-endian double; real dBASE 7 files confirm this form
// (1 Jan 1970 is stored as 62 135 683 200 000), not the two longs a dBASE 7
// document describes.
void decodeDBase7Timestamp(const StoredValue& stored, Value& out) {
    if (allZero(stored.bytes)) return out.setNull();
    const double ms = doubleFromBits(readBe64(stored.bytes.data()));
    constexpr double kMsPerDayDouble = kMsPerDay;
    if (!(ms >= kMsPerDayDouble && ms < (kLastOrdinalDay + 1) * kMsPerDayDouble)) return out.setNull();
    const auto total = std::llround(ms);
    setDateFromOrdinal(total / kMsPerDay, static_cast<std::int32_t>(total % kMsPerDay), true, out);
}

void decodeMemoPointer(const StoredValue& stored, Value& out) {
    const std::uint64_t block = storedMemoBlock(stored.bytes);
    out.setHasContent(block != 0 && (!stored.memo || stored.memo->hasContent(block)));
}

void decodeVarBinary(const StoredValue& stored, Value& out) {
    out.setHasContent(!stored.lengthInLastByte || stored.bytes.back() != 0);
}

}  // namespace engine::dbase
