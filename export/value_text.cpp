#include "export/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <QByteArray>

namespace exports {

namespace {

// Any decimal of at most this many significant digits survives a trip
// through a double; longer ones may not.
constexpr int kDoubleDigits = 15;
// Integers up to 2^53 are doubles exactly.
constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;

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

void appendDigits(std::string& out, unsigned value, int width) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%0*u", width, value);
    out.append(digits, static_cast<std::size_t>(n));
}

}  // namespace

std::string tidyDecimal(std::string_view stored) {
    std::string out;
    if (!stored.empty() && stored.front() == '-') {
        out += '-';
        stored.remove_prefix(1);
    }
    while (stored.size() > 1 && stored.front() == '0' && stored[1] != '.') stored.remove_prefix(1);
    if (!stored.empty() && stored.back() == '.') stored.remove_suffix(1);
    if (stored.empty() || stored.front() == '.') out += '0';
    out += stored;
    return out;
}

std::string scaledDecimal(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    // The magnitude as unsigned: the most negative value has no positive twin.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

NumberText numberText(engine::TFieldType kind, const engine::Value& value) {
    NumberText n;
    if ((kind == engine::ftBCD || kind == engine::ftFMTBcd)) {
        n.text = scaledDecimal(value.integer, 4);
        n.exactAsDouble = significantDigits(n.text) <= kDoubleDigits;
        return n;
    }
    if (!value.digits.empty()) {
        n.text = tidyDecimal(value.digits);
        n.exactAsDouble = significantDigits(n.text) <= kDoubleDigits;
        return n;
    }
    if (!std::isfinite(value.number)) {
        n.text = std::isnan(value.number) ? "NaN" : value.number > 0 ? "Infinity" : "-Infinity";
        n.exactAsDouble = false;
        n.notFinite = true;
        return n;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value.number);
    n.text.assign(text, result.ptr);
    return n;
}

bool integerExactAsDouble(std::int64_t value) { return value >= -kLargestExactInteger && value <= kLargestExactInteger; }

void appendIsoDate(std::string& out, const engine::CivilDate& date) {
    // Years outside 0..9999 take the sign ISO 8601 gives expanded years.
    if (date.year < 0 || date.year > 9999) out += date.year < 0 ? '-' : '+';
    appendDigits(out, static_cast<unsigned>(std::abs(date.year)), 4);
    out += '-';
    appendDigits(out, date.month, 2);
    out += '-';
    appendDigits(out, date.day, 2);
}

void appendIsoTime(std::string& out, std::int32_t msOfDay) {
    const auto ms = static_cast<unsigned>(msOfDay < 0 ? 0 : msOfDay);
    appendDigits(out, ms / 3600000, 2);
    out += ':';
    appendDigits(out, ms / 60000 % 60, 2);
    out += ':';
    appendDigits(out, ms / 1000 % 60, 2);
    if (ms % 1000 != 0) {
        out += '.';
        appendDigits(out, ms % 1000, 3);
    }
}

void appendBase64(std::string& out, std::string_view bytes) {
    const QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace exports
