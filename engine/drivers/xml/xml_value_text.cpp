/*
 * Turns XML value text into typed values, returning nullopt when the text doesn't fit the expected
 * form. Nothing trims whitespace, so a stray blank makes a parse fail. The parsers share no state
 * and work independently. Except for the date parser, which reports how many characters it took,
 * each must account for the whole string.
 */
#include "engine/drivers/xml/xml_value_text.h"

#include <charconv>
#include <cmath>

#include "common/ascii_case.h"
#include "engine/calendar.h"

namespace engine::xml_text {

namespace {

// `count` decimal digits at `pos`.
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t count) {
    // Callers rely on this length check: success proves the text reaches at least `pos + count`.
    if (pos + count > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // `from_chars` stops at the first unusable character, so comparing `end` rejects "12x". It
    // also refuses a leading '+', which parseFixed accepts.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseNumber(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // `from_chars` reads "inf" and "nan" as valid doubles; isfinite turns them away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Scales by 10000 and rounds half away from zero: "1.23456" gathers 12345, then the fifth decimal
// 6 makes it 12346. Well-formed text that is too large yields a Fixed with `overflow` set, not
// nullopt.
std::optional<Fixed> parseFixed(std::string_view s) {
    constexpr int kFixedDecimals = 4;
    constexpr unsigned __int128 kLimit = INT64_MAX;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Digits stop gathering once past the limit; from there a tenfold step
    // still fits 128 bits.
    unsigned __int128 magnitude = 0;
    int decimals = -1;  // -1: before the point
    bool anyDigit = false, roundUp = false;
    const auto push = [&](unsigned digit) {
        if (magnitude <= kLimit) magnitude = magnitude * 10 + digit;
    };
    for (const char c : s) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        anyDigit = true;
        if (decimals >= kFixedDecimals) {
            // Only the fifth decimal decides rounding; later ones are merely checked to be digits.
            if (decimals == kFixedDecimals) roundUp = c >= '5';
            ++decimals;
            continue;
        }
        push(static_cast<unsigned>(c - '0'));
        if (decimals >= 0) ++decimals;
    }
    if (!anyDigit) return std::nullopt;
    for (int d = decimals < 0 ? 0 : decimals; d < kFixedDecimals; ++d) push(0);
    if (roundUp && magnitude <= kLimit) ++magnitude;
    Fixed f;
    // Tested after rounding, which can itself cross the limit. The range is symmetric, so
    // INT64_MIN counts as overflow.
    f.overflow = magnitude > kLimit;
    if (!f.overflow) f.value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return f;
}


// Accepts "20240309" (`used` 8) or "2024-03-09" (`used` 10). Following text is left to the caller,
// and `used` is untouched on failure.
std::optional<CivilDate> parseDate(std::string_view s, std::size_t& used) {
    const bool dashed = s.size() >= 10 && s[4] == '-' && s[7] == '-';
    const std::size_t step = dashed ? 1 : 0;
    const auto year = digits(s, 0, 4), month = digits(s, 4 + step, 2), day = digits(s, 6 + 2 * step, 2);
    if (!year || !month || !day || !isValidDate(*year, *month, *day)) return std::nullopt;
    used = 8 + 2 * step;
    return CivilDate{*year, static_cast<std::uint8_t>(*month), static_cast<std::uint8_t>(*day)};
}

std::optional<std::int32_t> parseTime(std::string_view s) {
    const auto h = digits(s, 0, 2), m = digits(s, 3, 2), sec = digits(s, 6, 2);
    // Reading s[2] and s[5] relies on the digit checks coming first, as they prove eight
    // characters exist.
    if (!h || !m || !sec || s[2] != ':' || s[5] != ':' || *h > 23 || *m > 59 || *sec > 59) return std::nullopt;
    std::string_view rest = s.substr(8);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    int ms = 0, scale = 100;
    for (const char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        ms += (c - '0') * scale;
        // Scale runs 100, 10, 1, 0, so ".5" gives 500 ms and digits past the third are truncated.
        scale /= 10;
    }
    return ((*h * 60 + *m) * 60 + *sec) * 1000 + ms;
}

std::optional<bool> parseBoolean(std::string_view s) {
    if (vel::equalsIgnoreAsciiCase(s, "true") || s == "1") return true;
    if (vel::equalsIgnoreAsciiCase(s, "false") || s == "0") return false;
    return std::nullopt;
}

}  // namespace engine::xml_text
