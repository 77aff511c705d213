#include "engine/stored_field.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/calendar.h"

namespace engine {

namespace {

constexpr std::int64_t kSmallintMax = 32767;
constexpr std::int64_t kIntegerMax = 2147483647;

bool isBlankByte(std::uint8_t b) { return b == ' ' || b == 0; }

}  // namespace

// Wide text fields are mostly padding, so the bytes are read from the end
// eight at a time until a group holds one that is not a blank, which the
// group's bits then point at.
std::string_view withoutTrailingBlanks(Bytes field) {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    std::size_t end = field.size();
    while (end >= sizeof kEightBlanks) {
        std::uint64_t group;
        std::memcpy(&group, field.data() + end - sizeof group, sizeof group);
        const std::uint64_t notBlank = group ^ kEightBlanks;
        if (notBlank != 0) {
            // The group's last bytes, the blanks to drop, are its zero bytes
            // of highest address.
            const int blankBits = std::endian::native == std::endian::little ? std::countl_zero(notBlank)
                                                                             : std::countr_zero(notBlank);
            end -= static_cast<std::size_t>(blankBits / 8);
            return {reinterpret_cast<const char*>(field.data()), end};
        }
        end -= sizeof group;
    }
    while (end > 0 && field[end - 1] == ' ') --end;
    return {reinterpret_cast<const char*>(field.data()), end};
}

StoredField storedFieldOf(StoredForm form, TFieldType kind, std::uint32_t offset, std::uint32_t width,
                          const CodePage* codePage) {
    bool serves = false;
    switch (form) {
    case StoredForm::BlankPaddedText: case StoredForm::NulEndedText: serves = isTextKind(kind); break;
    case StoredForm::AsciiNumber: serves = kind == ftFloat || kind == ftSmallint || kind == ftInteger; break;
    case StoredForm::AsciiReal: serves = kind == ftFloat; break;
    case StoredForm::AsciiDate: case StoredForm::FlippedDay: serves = kind == ftDate; break;
    case StoredForm::AsciiLogical: case StoredForm::FlagByte: serves = kind == ftBoolean; break;
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::LeLong:
        serves = kind == ftSmallint || kind == ftInteger || kind == ftAutoInc;
        break;
    case StoredForm::FlippedDouble: case StoredForm::LeDouble: case StoredForm::LeCurrency:
        serves = kind == ftFloat || kind == ftCurrency;
        break;
    case StoredForm::FlippedTime: serves = kind == ftTime; break;
    case StoredForm::FlippedTimestamp: case StoredForm::FoxDateTime: serves = kind == ftDateTime; break;
    case StoredForm::MemoBlock: serves = isBlobKind(kind); break;
    case StoredForm::ReadOnly: break;
    }
    if (!serves) return {};
    const bool text = form == StoredForm::BlankPaddedText || form == StoredForm::NulEndedText;
    return {form, kind, offset, width, text ? codePage : nullptr};
}

std::string_view textUpToNul(std::string_view text, bool padded) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    if (!nul) return text;
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    if (padded)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Whatever a NUL cuts off is gone anyway, and blanks before it are trimmed
// either way, so the blanks at the end go first.
std::string_view blankPaddedText(Bytes field) { return textUpToNul(withoutTrailingBlanks(field), true); }

// The digits as an integer and the power of ten they are divided by are
// both exact doubles, and one division rounds correctly, so the quotient is
// the double a full decimal reader gives, at a fraction of the cost.
double StoredDecimal::value() const {
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    return negative ? -magnitude : magnitude;
}

std::optional<std::int64_t> StoredDecimal::wholeNumber(TFieldType kind) const {
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (digits % scale != 0) return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(digits / scale);
    const std::int64_t max = kind == ftSmallint ? kSmallintMax : kIntegerMax;
    if (magnitude > (negative ? max + 1 : max)) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::optional<StoredDecimal> plainStoredDecimal(std::string_view text) {
    StoredDecimal d;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        d.negative = true;
        i = 1;
    }
    int count = 0;
    int decimals = -1;  // -1 until the point
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > StoredDecimal::kMostDigits) return std::nullopt;
            d.digits = d.digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0) return std::nullopt;
    d.decimals = decimals < 0 ? 0 : decimals;
    return d;
}

bool StoredDecimalText::fitsWholeKind(TFieldType kind) const {
    StoredDecimal d;
    d.negative = negative;
    for (const char c : whole) d.digits = d.digits * 10 + static_cast<std::uint64_t>(c - '0');
    return d.wholeNumber(kind).has_value();
}

// Every number cell asks this. A field's number stands at one end of it,
// which is seen at once, and the padding at the other end, where there is
// some, is passed eight bytes at a time: a byte is a blank or a NUL when it
// has no bit but the blank's.
std::string_view unpaddedNumber(Bytes field) {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    constexpr bool little = std::endian::native == std::endian::little;
    const auto notPadding = [&](std::size_t at) {
        std::uint64_t group;
        std::memcpy(&group, field.data() + at, sizeof group);
        return (group | kEightBlanks) ^ kEightBlanks;
    };
    std::size_t begin = 0, end = field.size();
    if (begin < end && isBlankByte(field[begin])) {
        for (; end - begin >= sizeof kEightBlanks; begin += sizeof kEightBlanks) {
            if (const std::uint64_t other = notPadding(begin); other != 0) {
                begin += static_cast<std::size_t>((little ? std::countr_zero(other) : std::countl_zero(other)) / 8);
                break;
            }
        }
        while (begin < end && isBlankByte(field[begin])) ++begin;
    }
    if (end > begin && isBlankByte(field[end - 1])) {
        for (; end - begin >= sizeof kEightBlanks; end -= sizeof kEightBlanks) {
            if (const std::uint64_t other = notPadding(end - sizeof kEightBlanks); other != 0) {
                end -= static_cast<std::size_t>((little ? std::countl_zero(other) : std::countr_zero(other)) / 8);
                break;
            }
        }
        while (end > begin && isBlankByte(field[end - 1])) --end;
    }
    if (begin < end && field[begin] == '+') ++begin;
    return {reinterpret_cast<const char*>(field.data()) + begin, end - begin};
}

// Every date cell of a table asks this, so the eight digits are checked
// as one word and the month and day straight from their digits; the year
// is worked out only for a 29 February.
bool isStoredDate(Bytes field) {
    std::uint64_t bytes;
    std::memcpy(&bytes, field.data(), sizeof bytes);
    // ASCII digits are the bytes 0x30 to 0x39: a high half of 3, which 6
    // more keeps (and then no carry crosses into the next byte).
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0, kDigitHalves = 0x3030303030303030,
                            kSixes = 0x0606060606060606;
    if ((bytes & kHighHalves) != kDigitHalves || ((bytes + kSixes) & kHighHalves) != kDigitHalves) return false;
    const auto* digits = reinterpret_cast<const char*>(field.data());
    if (std::memcmp(digits, "0000", 4) == 0) return false;
    const int month = (digits[4] - '0') * 10 + (digits[5] - '0');
    const int day = (digits[6] - '0') * 10 + (digits[7] - '0');
    static constexpr std::uint8_t kLongestMonths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kLongestMonths[month - 1]) return false;
    if (month != 2 || day != 29) return true;
    const int year = (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 + (digits[3] - '0');
    return isLeapYear(year);
}

bool isBlankStoredDate(Bytes field) {
    return std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return isBlankByte(b) || b == '0'; });
}

CivilDate dateOfStoredDigits(const char* digits) {
    const auto number = [digits](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) value = value * 10 + (digits[i] - '0');
        return value;
    };
    return CivilDate{number(0, 4), static_cast<std::uint8_t>(number(4, 2)), static_cast<std::uint8_t>(number(6, 2))};
}

std::optional<CivilDate> storedDateText(Bytes field) {
    if (!isStoredDate(field)) return std::nullopt;
    return dateOfStoredDigits(reinterpret_cast<const char*>(field.data()));
}

}  // namespace engine
