/*
 * Turns the bytes of one field of a Paradox record into a Value, and holds the table that ties a
 * type code to its size range, decoder and stored form. The row found by findFieldType supplies
 * the decode function, but its size range has to be checked against the descriptor first, because
 * the decoders do no bounds checks of their own. Blank fields become null, except that BLOB and
 * bytes fields report only whether they have content. A damaged value comes back as a message,
 * with the Value left as it was.
 */
#include "engine/drivers/paradox/paradox_field_types.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/byte_reader.h"
#include "engine/stored_binary.h"
#include "engine/stored_field.h"

namespace engine::paradox {

namespace {

// Where the BLOB's stored length sits, counted back from the field's end.
constexpr std::size_t kBlobLengthFromEnd = 6;

constexpr std::uint8_t kBcdPositive = 0x80;
constexpr std::size_t kBcdDigitCount = 32;

bool allZero(const std::uint8_t* p, std::size_t size) {
    return std::all_of(p, p + size, [](std::uint8_t b) { return b == 0; });
}

// The fixed-point form with 4 decimals: digits are fed in from the most
// significant one; once the magnitude passes 2^63 - 1 it has overflowed.
class FixedPointBuilder {
public:
    // The test is magnitude * 10 + digit > kLimit rearranged, made before the multiplication so
    // that nothing can wrap. With a limit of 9223372036854775807, a magnitude of
    // 922337203685477580 still takes a 7 but not an 8.
    void push(unsigned digit) {
        if (overflow_) return;
        if (magnitude_ > (kLimit - digit) / 10) {
            overflow_ = true;
            return;
        }
        magnitude_ = magnitude_ * 10 + digit;
    }
    void roundUp() {
        if (overflow_) return;
        if (magnitude_ == kLimit) overflow_ = true;
        else ++magnitude_;
    }
    bool overflow() const { return overflow_; }
    // Meaningful only while overflow() is false. The magnitude is then at most 2^63 - 1, so both
    // the cast and the negation stay in range.
    std::int64_t value(bool negative) const {
        const auto v = static_cast<std::int64_t>(magnitude_);
        return negative ? -v : v;
    }

private:
    static constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude_ = 0;
    bool overflow_ = false;
};

// The digit at `index` (0 = most significant) of a BCD value; above 9 when
// the nibble is no decimal digit.
unsigned bcdDigit(const std::uint8_t* p, std::size_t index, bool positive) {
    // Byte 0 holds the sign, so index 5 is the low nibble of p[3]. In a negative value a stored 12
    // is the digit 3, and stored nibbles 0 to 5 give 15 to 10, which decodeBcd rejects.
    const std::uint8_t byte = p[1 + index / 2];
    const unsigned nibble = (index % 2 == 0) ? (byte >> 4) : (byte & 0x0Fu);
    return positive ? nibble : 15 - nibble;
}

// Only the digits down to the fifth decimal are read: later ones cannot
// change the value rounded to 4 decimals. Real 5.x tables hold 32-decimal
// values whose digits after the 19th or so are no decimal digits at all
// (the writer went through a double), and the engine shows them fine.
const char* decodeBcd(const std::uint8_t* p, std::uint8_t decimals, Value& out) {
    const bool positive = (p[0] & kBcdPositive) != 0;
    // With the sign bit set, sixteen zero bytes are the number 0 and not a blank, so the second
    // test is limited to negative values.
    if (p[0] == 0 || (!positive && allZero(p + 1, kBcdFieldSize - 1))) {
        out.setNull();
        return nullptr;
    }
    constexpr std::size_t kFixedDecimals = 4;
    // Needs decimals to be at most 32, or the subtraction wraps; the BCD row's maxSize sets that
    // bound.
    const std::size_t integerDigits = kBcdDigitCount - decimals;
    const std::size_t roundingDigit = integerDigits + kFixedDecimals;
    FixedPointBuilder fixed;
    // Digits beyond the 32 stored count as 0: with 2 decimals roundingDigit is 34, so 1.25 gains
    // two zeros and becomes 12500. The loop goes on after an overflow, so a bad digit further
    // along is still reported as damage.
    for (std::size_t i = 0; i < roundingDigit; ++i) {
        const unsigned digit = i < kBcdDigitCount ? bcdDigit(p, i, positive) : 0;
        if (digit > 9) return "a BCD digit that is not decimal";
        fixed.push(digit);
    }
    if (roundingDigit < kBcdDigitCount) {
        const unsigned digit = bcdDigit(p, roundingDigit, positive);
        if (digit > 9) return "a BCD digit that is not decimal";
        // Rounding works on the magnitude and the sign is applied later, so halves move away from
        // zero: -1.23455 builds 12345, rounds to 12346 and ends as -12346.
        if (digit >= 5) fixed.roundUp();
    }
    if (fixed.overflow())
        out.setBcdOverflow();
    else
        out.setInteger(fixed.value(!positive));
    return nullptr;
}

const char* decodeAlpha(const std::uint8_t* p, const FieldLayout& layout, TextTarget& text, Value& out) {
    const std::string_view stored = textUpToNul({reinterpret_cast<const char*>(p), layout.size}, false);
    if (stored.empty()) {
        out.setNull();
        return nullptr;
    }
    // The buffer is reused, so the text of an earlier value that points into it does not outlive
    // this call.
    text.scratch.clear();
    text.codePage.appendUtf8(text.scratch, stored);
    out.setText(text.scratch);
    return nullptr;
}

const char* decodeBlob(const std::uint8_t* p, const FieldLayout& layout, TextTarget&, Value& out) {
    // The row's minimum size of 10 keeps this offset from going below zero; in a field of 10 bytes
    // the length is read at byte 4.
    out.setHasContent(readLe32(p + layout.size - kBlobLengthFromEnd) != 0);
    return nullptr;
}

const char* decodeBytes(const std::uint8_t* p, const FieldLayout& layout, TextTarget&, Value& out) {
    out.setHasContent(!allZero(p, layout.size));
    return nullptr;
}

const char* decodeBcdField(const std::uint8_t* p, const FieldLayout& layout, TextTarget&, Value& out) {
    return decodeBcd(p, layout.decimals, out);
}

// The binary forms decode in engine/stored_binary, which readers of the
// record's bytes share; each is null when all its bytes are 0.
const char* decodeDate(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    if (const std::optional<CivilDate> date = storedFlippedDay(p)) out.setDate(*date);
    else out.setNull();
    return nullptr;
}

const char* decodeShort(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    if (const std::optional<std::int16_t> v = storedFlippedShort(p)) out.setInteger(*v);
    else out.setNull();
    return nullptr;
}

const char* decodeLong(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    if (const std::optional<std::int32_t> v = storedFlippedLong(p)) out.setInteger(*v);
    else out.setNull();
    return nullptr;
}

const char* decodeDouble(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    if (const std::optional<double> v = storedFlippedDouble(p)) out.setNumber(*v);
    else out.setNull();
    return nullptr;
}

const char* decodeLogical(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    if (const std::optional<bool> v = storedFlagByte(p)) out.setInteger(*v ? 1 : 0);
    else out.setNull();
    return nullptr;
}

const char* decodeTime(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    std::int32_t ms = 0;
    switch (storedFlippedTime(p, ms)) {
    case StoredState::Null: out.setNull(); return nullptr;
    case StoredState::Present: out.setTime(ms); return nullptr;
    // Leaves the switch for the error message below, so a damaged time is neither shown as blank
    // nor given a made-up value.
    case StoredState::Damaged: break;
    }
    return "a time of day outside 0:00 to 24:00";
}

const char* decodeTimestamp(const std::uint8_t* p, const FieldLayout&, TextTarget&, Value& out) {
    StoredDateTime when;
    switch (storedFlippedTimestamp(p, when)) {
    case StoredState::Null: out.setNull(); return nullptr;
    case StoredState::Present: out.setDateTime(when.date, when.msOfDay); return nullptr;
    case StoredState::Damaged: break;
    }
    return "a timestamp that is no date";
}

// Row order does not matter, since findFieldType compares codes one by one. The array length must
// match the rows: one row too few would leave an entry with code 0 and a null decoder, which a
// lookup of code 0 would return. For BCD the two sizes bound the decimals, not the bytes in the
// record.
constexpr std::array<FieldType, 17> kFieldTypes{{
    {kTypeAlpha, ftString, "Alpha", 1, 255, decodeAlpha, StoredForm::NulEndedText},
    {kTypeDate, ftDate, "Date", 4, 4, decodeDate, StoredForm::FlippedDay},
    {kTypeShort, ftSmallint, "Short", 2, 2, decodeShort, StoredForm::FlippedShort},
    {kTypeLong, ftInteger, "Long", 4, 4, decodeLong, StoredForm::FlippedLong},
    {kTypeMoney, ftCurrency, "Money", 8, 8, decodeDouble, StoredForm::FlippedDouble},
    {kTypeNumber, ftFloat, "Number", 8, 8, decodeDouble, StoredForm::FlippedDouble},
    {kTypeLogical, ftBoolean, "Logical", 1, 1, decodeLogical, StoredForm::FlagByte},
    {kTypeMemo, ftMemo, "Memo", kBlobPointerSize, 255, decodeBlob, StoredForm::ReadOnly},
    {kTypeBinary, ftBlob, "Binary", kBlobPointerSize, 255, decodeBlob, StoredForm::ReadOnly},
    {kTypeFmtMemo, ftFmtMemo, "Formatted memo", kBlobPointerSize, 255, decodeBlob, StoredForm::ReadOnly},
    {kTypeOle, ftParadoxOle, "OLE", kBlobPointerSize, 255, decodeBlob, StoredForm::ReadOnly},
    {kTypeGraphic, ftGraphic, "Graphic", kBlobPointerSize, 255, decodeBlob, StoredForm::ReadOnly},
    {kTypeTime, ftTime, "Time", 4, 4, decodeTime, StoredForm::FlippedTime},
    {kTypeTimestamp, ftDateTime, "Timestamp", 8, 8, decodeTimestamp, StoredForm::FlippedTimestamp},
    {kTypeAutoInc, ftAutoInc, "Autoincrement", 4, 4, decodeLong, StoredForm::FlippedLong},
    {kTypeBcd, ftBCD, "BCD", 0, kBcdMaxDecimals, decodeBcdField, StoredForm::ReadOnly},
    {kTypeBytes, ftBytes, "Bytes", 1, 255, decodeBytes, StoredForm::ReadOnly},
}};

}  // namespace

// The result points into a constant table that lasts as long as the program, so a FieldLayout can
// keep it.
const FieldType* findFieldType(std::uint8_t code) {
    for (const FieldType& type : kFieldTypes)
        if (type.code == code) return &type;
    return nullptr;
}

}  // namespace engine::paradox
