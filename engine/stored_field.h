// How a field's value lies in a record's bytes, for the outputs that take
// its cell from the bytes (engine/stored_cell.h) instead of a Value from
// read(). A driver that offers this describes each field once per table
// (storedFields()), its form a column of its format's type table, and
// shows the current record's bytes (recordBytes()); see table_driver.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/byte_reader.h"
#include "engine/field_type.h"
#include "engine/value.h"

namespace engine {

class CodePage;

enum class StoredForm : std::uint8_t {
    ReadOnly,         // only read() gives the value
    BlankPaddedText,  // text up to its first NUL, trailing blanks dropped; never null
    NulEndedText,     // text up to its first NUL; empty is null
    AsciiNumber,      // a decimal in ASCII, padded with blanks or NULs
    // A floating number written as a decimal in ASCII, padded as
    // AsciiNumber: the table holds the number it reads, not its digits.
    AsciiReal,
    AsciiDate,        // YYYYMMDD in ASCII
    AsciiLogical,     // T t Y y true, F f N n false, anything else null
    // The binary forms, drawn and decoded in engine/stored_binary.h.
    FlippedShort,
    FlippedLong,
    FlippedDouble,
    FlippedDay,
    FlippedTime,
    FlippedTimestamp,
    FlagByte,
    LeLong,
    LeDouble,
    LeCurrency,
    FoxDateTime,
    // The number of a memo's first block, in ASCII digits (blank or 0 for
    // none) or as a u32 LE; whether the memo holds content is asked of the
    // field's memo file.
    MemoBlock,
};

// A table's memo file, as the MemoBlock form asks it.
class MemoContents {
public:
    // Whether the memo starting at block `block` (> 0) holds content.
    virtual bool hasContent(std::uint64_t block) const = 0;

protected:
    ~MemoContents() = default;
};

struct StoredField {
    StoredForm form = StoredForm::ReadOnly;
    // The kind the field reports.
    TFieldType kind = ftUnknown;
    std::uint32_t offset = 0;  // from the record's first byte
    std::uint32_t width = 0;
    // The text forms: the code page of the stored bytes.
    const CodePage* codePage = nullptr;
    // MemoBlock: the memo file, null where the table has none (a memo then
    // holds content wherever its pointer names a block).
    const MemoContents* memo = nullptr;
};

// A field of `kind` stored in `form`, as a driver describes it: its form
// where that form serves the kind (the text forms the text kinds; ASCII
// numbers ftFloat, ftSmallint and ftInteger, ASCII reals ftFloat; binary integers the
// whole-number kinds, binary doubles ftFloat and ftCurrency; dates ftDate,
// times ftTime, date-times ftDateTime, logicals ftBoolean, memo blocks the
// memo and binary kinds), ReadOnly where
// only read() gives the value. `codePage` is kept for the text forms.
StoredField storedFieldOf(StoredForm form, TFieldType kind, std::uint32_t offset, std::uint32_t width,
                          const CodePage* codePage = nullptr);

// The block a memo pointer of `field`'s bytes names; 0 for none, and for
// bytes that are not a number.
inline std::uint64_t storedMemoBlock(Bytes field) {
    if (field.size() == 4) return readLe32(field.data());
    std::uint64_t block = 0;
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && (field[i] == ' ' || field[i] == 0)) ++i;
    for (; i < n; ++i) {
        const unsigned digit = static_cast<unsigned>(field[i]) - '0';
        if (digit > 9) break;
        block = block * 10 + digit;
    }
    // Only blanks may follow the digits.
    for (; i < n; ++i)
        if (field[i] != ' ' && field[i] != 0) return 0;
    return block;
}

// A field's bytes in its record.
inline Bytes bytesAt(const std::uint8_t* record, std::uint32_t offset, std::uint32_t width) {
    return {record + offset, width};
}

// Stored text up to its first NUL, where it holds one; `padded`: text
// padded with blanks, whose blanks before that NUL go as well.
std::string_view textUpToNul(std::string_view text, bool padded);
// The text of a BlankPaddedText field: up to its first NUL, without the
// blanks at its end.
std::string_view blankPaddedText(Bytes field);
// A field's bytes without the blanks at their end: the first step of a
// BlankPaddedText field's text.
std::string_view withoutTrailingBlanks(Bytes field);

// The powers of ten a plain decimal's digits are divided by, every one an
// exact double.
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal as it is stored: optional '-', digits, at most one point,
// at least one digit, at most kMostDigits digits in all (leading zeros
// included). Its value is `digits` / 10^`decimals`, and both are exact in a
// double.
struct StoredDecimal {
    static constexpr int kMostDigits = 15;
    bool negative = false;
    std::uint64_t digits = 0;
    int decimals = 0;

    // The very double a full decimal reader gives for the text.
    double value() const;
    // The value of a field of the whole-number `kind` (ftSmallint,
    // ftInteger); nothing when the text holds a fraction (a reader rounds
    // it) or more than the kind takes (a reader makes it null): read()
    // decides those.
    std::optional<std::int64_t> wholeNumber(TFieldType kind) const;
};
// `text` is the number without its padding; nothing when it is not such a
// plain decimal (an exponent, more digits, a ',' as the point, "***").
std::optional<StoredDecimal> plainStoredDecimal(std::string_view text);
// The same plain decimal as its digits stand in the text, for a writer that
// copies them: what is left of the digits before the point without their
// leading zeros and of those after it without their trailing zeros (both
// empty for a zero); nothing where plainStoredDecimal gives nothing.
struct StoredDecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;

    // The very double a full decimal reader gives for the text, as
    // StoredDecimal::value gives it from the digits left.
    double value() const {
        std::uint64_t digits = 0;
        for (const char c : whole) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        for (const char c : fraction) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fraction.size()];
        return negative ? -magnitude : magnitude;
    }

    // Whether StoredDecimal::wholeNumber gives the decimal a value. Fewer
    // digits than the kind's largest number has always fit, which every
    // cell of a whole-number field asks: that is answered here.
    bool isWholeNumber(TFieldType kind) const {
        if (!fraction.empty()) return false;
        return whole.size() < (kind == ftSmallint ? kSmallintDigits : kIntegerDigits) || fitsWholeKind(kind);
    }

private:
    static constexpr std::size_t kSmallintDigits = 5;
    static constexpr std::size_t kIntegerDigits = 10;
    bool fitsWholeKind(TFieldType kind) const;
};
// One scan finds the sign, the digits before the point without their
// leading zeros and those after it without their trailing zeros: every
// number cell of a page asks this, inline, so that the decimal is made
// where its cell is.
inline std::optional<StoredDecimalText> plainStoredDecimalText(std::string_view text) {
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    const char* s = text.data();
    const char* const e = s + text.size();
    StoredDecimalText d;
    d.negative = s < e && *s == '-';
    s += d.negative;
    if (e - s > StoredDecimal::kMostDigits + 1) return std::nullopt;  // more than a point and fifteen digits
    const char* const first = s;
    while (s < e && *s == '0') ++s;
    const char* const whole = s;
    while (s < e && isDigit(*s)) ++s;
    const char* const wholeEnd = s;
    const char* fraction = e;
    const char* fractionEnd = e;
    if (s < e) {
        if (*s != '.') return std::nullopt;
        fraction = ++s;
        while (s < e && isDigit(*s)) ++s;
        if (s < e) return std::nullopt;
        while (fractionEnd > fraction && fractionEnd[-1] == '0') --fractionEnd;
    }
    const std::ptrdiff_t digits = (wholeEnd - first) + (e - fraction);
    if (digits == 0 || digits > StoredDecimal::kMostDigits) return std::nullopt;
    d.whole = {whole, static_cast<std::size_t>(wholeEnd - whole)};
    d.fraction = {fraction, static_cast<std::size_t>(fractionEnd - fraction)};
    return d;
}

// An AsciiNumber or AsciiReal field's text without the blanks or NULs around it and
// without a leading '+'.
std::string_view unpaddedNumber(Bytes field);

// What an AsciiLogical field's letter stands for: T t Y y true, F f N n
// false, anything else ('?', a blank) null.
enum class StoredLogical : std::uint8_t { False, True, Null };
constexpr StoredLogical storedLogical(std::uint8_t letter) {
    switch (letter) {
    case 'T': case 't': case 'Y': case 'y': return StoredLogical::True;
    case 'F': case 'f': case 'N': case 'n': return StoredLogical::False;
    default: return StoredLogical::Null;
    }
}

// Whether an AsciiDate field holds a possible date: eight ASCII digits,
// YYYYMMDD, of a date from 1 January 0001 on (not blanks, letters, month
// 13 or year 0).
bool isStoredDate(Bytes field);
// Whether an AsciiDate field holds no date at all: blanks, NULs or zeros
// only, as writers leave an empty date. A field that is neither this nor a
// possible date holds bytes that are no date ("2020XX01").
bool isBlankStoredDate(Bytes field);
// The date of an AsciiDate field; nothing where isStoredDate is false.
std::optional<CivilDate> storedDateText(Bytes field);
// The date of eight digits YYYYMMDD of which isStoredDate is true.
CivilDate dateOfStoredDigits(const char* digits);

}  // namespace engine
