/*
 * Turns numbers, dates and times into the plain text the exports share, using no locale. The write
 * functions put characters at a caller's pointer and return the end written; they check no room
 * and add no terminating NUL, so the caller must provide the room. numberText chooses between
 * stored digits, a scaled integer and a double, and records whether a double reader would get the
 * same value back.
 */
#include "export/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace exports {

namespace {

// Any decimal of at most this many significant digits survives a trip
// through a double; longer ones may not.
constexpr int kDoubleDigits = 15;
// Integers up to 2^53 are doubles exactly.
constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;

// Zeros at either end don't count, since they only shift the exponent: "-12.50" gives 3, "1200"
// gives 2, and zero gives 0.
int significantDigits(std::string_view decimal) {
    int count = 0;
    bool leading = true;
    int trailingZeros = 0;
    for (const char c : decimal) {
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++count;
        trailingZeros = c == '0' ? trailingZeros + 1 : 0;
    }
    return count - trailingZeros;
}

// `value` in at least `width` digits, zeros in front, written at `p`.
char* writeDigits(char* p, unsigned value, int width) {
    // Filled from the back; a 32-bit unsigned needs at most ten digits, and width must not exceed
    // the array.
    char digits[12];
    char* end = digits + sizeof digits;
    char* first = end;
    // The body runs once even for 0, which therefore yields a digit.
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (end - first < width) *--first = '0';
    return std::copy(first, end, p);
}

}  // namespace

void appendTidyDecimal(std::string& out, std::string_view stored) {
    if (!stored.empty() && stored.front() == '-') {
        out += '-';
        stored.remove_prefix(1);
    }
    while (stored.size() > 1 && stored.front() == '0' && stored[1] != '.') stored.remove_prefix(1);
    if (!stored.empty() && stored.back() == '.') stored.remove_suffix(1);
    // Runs after the point is dropped, so both an empty text and a lone "." become "0".
    if (stored.empty() || stored.front() == '.') out += '0';
    out += stored;
}

char* writeReal(char* p, double number) {
    if (!std::isfinite(number)) {
        const std::string_view name = std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity";
        return std::copy(name.begin(), name.end(), p);
    }
    return std::to_chars(p, p + kMostRealBytes, number).ptr;
}

char* writeSingle(char* p, float number) {
    // Widening keeps NaN and infinities, so their names come from one place.
    if (!std::isfinite(number)) return writeReal(p, number);
    return std::to_chars(p, p + kMostRealBytes, number).ptr;
}

std::string scaledDecimal(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    // The magnitude as unsigned: the most negative value has no positive twin.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    // Pads so that at least one digit is left before the point: -5 with 4 decimals becomes
    // "00005", then "-0.0005".
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

NumberText numberText(engine::TFieldType kind, const engine::Value& value) {
    NumberText n;
    // Stored digits win over the numeric members, whatever the kind.
    if (!value.digits.empty()) {
        appendTidyDecimal(n.text, value.digits);
        n.exactAsDouble = significantDigits(n.text) <= kDoubleDigits;
        return n;
    }
    if ((kind == engine::ftBCD || kind == engine::ftFMTBcd)) {
        n.text = scaledDecimal(value.integer, 4);
        n.exactAsDouble = significantDigits(n.text) <= kDoubleDigits;
        return n;
    }
    char text[kMostRealBytes];
    n.text.assign(text, writeReal(text, value.number));
    n.exactAsDouble = std::isfinite(value.number);
    return n;
}

// Above the bound gaps appear: 2^53 + 1 would round to 2^53.
bool integerExactAsDouble(std::int64_t value) { return value >= -kLargestExactInteger && value <= kLargestExactInteger; }

char* writeIsoDate(char* p, const engine::CivilDate& date) {
    // Years outside 0..9999 take the sign ISO 8601 gives expanded years.
    if (date.year < 0 || date.year > 9999) *p++ = date.year < 0 ? '-' : '+';
    // The sign is already written, so year -5 gives "-0005".
    p = writeDigits(p, static_cast<unsigned>(std::abs(date.year)), 4);
    *p++ = '-';
    p = writeDigits(p, date.month, 2);
    *p++ = '-';
    return writeDigits(p, date.day, 2);
}

char* writeIsoTime(char* p, std::int32_t msOfDay) {
    // A negative time is written as midnight; hours are not wrapped at 24.
    const auto ms = static_cast<unsigned>(msOfDay < 0 ? 0 : msOfDay);
    p = writeDigits(p, ms / 3600000, 2);
    *p++ = ':';
    p = writeDigits(p, ms / 60000 % 60, 2);
    *p++ = ':';
    p = writeDigits(p, ms / 1000 % 60, 2);
    // Whole seconds get no fraction; 5 ms gives ".005".
    if (ms % 1000 != 0) {
        *p++ = '.';
        p = writeDigits(p, ms % 1000, 3);
    }
    return p;
}

}  // namespace exports
