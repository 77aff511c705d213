#include "page/decimal_digits.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <limits>

namespace page {

namespace {

// Reads the digits and exponent of std::to_chars' scientific form
// ("d.ddde+XX" or "de-XX"), keeping at most kMaxDigits leading digits.
DecimalDigits parseScientific(const char* first, const char* last) {
    DecimalDigits d;
    const char* p = first;
    int kept = 0;
    for (; p != last && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (kept < DecimalDigits::kMaxDigits) d.digits[kept++] = *p;
    }
    int power = 0;
    if (p != last) std::from_chars(p + 1 + (p[1] == '+'), last, power);
    while (kept > 0 && d.digits[kept - 1] == '0') --kept;
    d.count = kept;
    d.exponent = power + 1;
    return d;
}

// The exact binary value written out in full: no double has more than 767
// significant decimal digits, so this precision never rounds.
DecimalDigits exactLeadingDigits(double magnitude) {
    constexpr int kAllDigits = 767;
    char buf[kAllDigits + 16];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kAllDigits - 1);
    DecimalDigits d = parseScientific(buf, r.ptr);
    d.exact = true;
    return d;
}

DecimalDigits shortestDigits(double magnitude) {
    char buf[32];
    static_assert(sizeof buf > std::numeric_limits<double>::max_digits10 + 8);
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    return parseScientific(buf, r.ptr);
}

// Whether rounding at digit `n` (the first one dropped) goes up.
//
// The shortest digits lie within half a unit in the last place of the exact
// value; with 15 or fewer digits kept, that is far less than half a unit of
// the last kept digit, so they round the same way as the exact value, with
// one exception: shortest digits that end in exactly the half (…5 as their
// last digit) may stand for a value just below the half. Only then is the
// exact value written out.
bool roundsUp(const DecimalDigits& d, int n, double magnitude) {
    const char dropped = d.digits[n];
    if (d.exact || dropped != '5' || n + 1 < d.count) return dropped >= '5';
    return exactLeadingDigits(magnitude).digits[n] >= '5';
}

// Numbers in tables are mostly short decimals: prices, amounts, measures.
// When the magnitude is the double nearest to a decimal of at most 15
// significant digits, that decimal is its shortest text (two decimals of so
// few digits are too far apart to share a nearest double), and it is found
// with one multiplication and one division instead of a full conversion.
// False when the magnitude is no such double; nothing is decided then.
bool shortDecimal(double magnitude, DecimalDigits& d) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kDigits = 15;
    constexpr std::int64_t kLimit = 1000000000000000;  // 10^15
    if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
    // Digits before the point, roughly; scaled by 10^decimals, the value
    // then has at most 15 digits before the point.
    int before = 1;
    while (before < kDigits && magnitude >= kPowersOfTen[before]) ++before;
    if (magnitude < 1) {
        before = 0;
        while (before > -7 && magnitude * kPowersOfTen[1 - before] < 1) --before;
    }
    const int mostDecimals = kDigits - before;
    if (mostDecimals < 0 || mostDecimals > 22) return false;
    // The fewest decimals first: a price has two, and its integer then
    // few digits to write. A decimal found with fewer decimals is the one
    // found with more, less its zeros at the end.
    for (int decimals = 0; decimals <= mostDecimals; ++decimals) {
        const double scaled = std::nearbyint(magnitude * kPowersOfTen[decimals]);
        if (!(scaled >= 1)) continue;
        if (!(scaled < static_cast<double>(kLimit))) return false;
        // Both operands are exact, so the quotient is the double nearest to
        // the decimal: the decimal is the value's if it is that very double.
        if (scaled / kPowersOfTen[decimals] != magnitude) continue;
        // Under 10^15 the integer has at most 15 digits, so they fit in place.
        static_assert(DecimalDigits::kMaxDigits >= kDigits);
        const auto written =
            std::to_chars(d.digits, d.digits + DecimalDigits::kMaxDigits, static_cast<std::int64_t>(scaled)).ptr;
        int count = static_cast<int>(written - d.digits);
        d.exponent = count - decimals;
        while (count > 0 && d.digits[count - 1] == '0') --count;
        d.count = count;
        d.exact = false;
        return true;
    }
    return false;
}

}  // namespace

DecimalDigits decimalDigits(double magnitude) {
    // Below the normal range a double has fewer bits than 15 digits need, so
    // the shortest text no longer tells the exact value's 15 digits.
    if (magnitude < DBL_MIN) return exactLeadingDigits(magnitude);
    DecimalDigits d;
    if (shortDecimal(magnitude, d)) return d;
    return shortestDigits(magnitude);
}

void roundToSignificant(DecimalDigits& d, int significant, double magnitude) {
    if (significant >= d.count) return;
    if (significant < 0) {
        // The whole value is less than a tenth of the rounding unit.
        d.count = 0;
        return;
    }
    const bool up = roundsUp(d, significant, magnitude);
    d.count = significant;
    if (up) {
        int i = d.count - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
        } else {
            ++d.digits[i];
            d.count = i + 1;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

}  // namespace page
