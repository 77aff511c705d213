#include "page/number_text.h"

#include <algorithm>
#include <cstring>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "common/byte_buffer.h"
#include "page/currency_patterns.h"
#include "page/decimal_digit_writer.h"
#include "page/decimal_digits.h"

namespace page {

using vel::putBytes;

namespace {

constexpr int kGeneralDigits = 15;  // the precision of float and currency fields
// Positional notation holds for 0.0001 up to fifteen integer digits.
constexpr int kLowestPositionalExponent = -3;
constexpr int kHighestPositionalExponent = 15;
// More currency decimals than this can only come from a malformed setting;
// the cap keeps the text bounded.
constexpr int kMaxCurrencyDecimals = 18;

void appendUnsigned(std::string& out, std::uint64_t value) {
    char buf[std::numeric_limits<std::uint64_t>::digits10 + 1];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendZeros(std::string& out, int count) {
    if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

std::uint64_t magnitudeOf(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

char digitAt(const DecimalDigits& d, int index) {
    return index >= 0 && index < d.count ? d.digits[index] : '0';
}

void appendPositional(std::string& out, const DecimalDigits& d, const RegionalSettings& s) {
    const int integerDigits = std::max(d.exponent, 0);
    if (integerDigits == 0) {
        out += '0';
    } else {
        out.append(d.digits, static_cast<std::size_t>(std::min(integerDigits, d.count)));
        appendZeros(out, integerDigits - d.count);
    }
    if (d.count <= integerDigits) return;
    appendSeparator(out, s.decimalSeparator);
    appendZeros(out, -d.exponent);
    out.append(d.digits + integerDigits, static_cast<std::size_t>(d.count - integerDigits));
}

void appendScientific(std::string& out, const DecimalDigits& d, const RegionalSettings& s) {
    out += d.digits[0];
    if (d.count > 1) {
        appendSeparator(out, s.decimalSeparator);
        out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
    }
    out += 'E';
    const int power = d.exponent - 1;
    if (power < 0) out += '-';
    appendUnsigned(out, static_cast<std::uint64_t>(std::abs(power)));
}

// `d` is already rounded to 15 digits.
void appendGeneralDigits(std::string& out, bool negative, const DecimalDigits& d, const RegionalSettings& s) {
    if (d.count == 0) {
        out += '0';
        return;
    }
    if (negative) out += '-';
    if (d.exponent >= kLowestPositionalExponent && d.exponent <= kHighestPositionalExponent)
        appendPositional(out, d, s);
    else
        appendScientific(out, d, s);
}

bool appendNotFinite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NAN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return true;
    }
    return false;
}

// Integer digits grouped by three from the right ("0" when there are
// none), then exactly `decimals` decimals.
void appendCurrencyNumber(std::string& out, const DecimalDigits& d, int decimals, const RegionalSettings& s) {
    const int integerDigits = d.count == 0 ? 0 : std::max(d.exponent, 0);
    if (integerDigits == 0) out += '0';
    for (int i = 0; i < integerDigits; ++i) {
        if (i > 0 && (integerDigits - i) % 3 == 0) appendSeparator(out, s.thousandSeparator);
        out += digitAt(d, i);
    }
    if (decimals == 0) return;
    appendSeparator(out, s.decimalSeparator);
    for (int j = 0; j < decimals; ++j) out += d.count == 0 ? '0' : digitAt(d, d.exponent + j);
}

// A pattern number beyond the last pattern counts as the last.
template <std::size_t N>
std::string_view numberedPattern(const std::array<std::string_view, N>& patterns, int number) {
    return patterns[static_cast<std::size_t>(std::clamp(number, 0, static_cast<int>(N) - 1))];
}

}  // namespace

void appendInteger(std::string& out, std::int64_t value) {
    char buf[kMostIntegerBytes];
    out.append(buf, writeInteger(buf, value));
}

char* writeInteger(char* p, std::int64_t value) {
    if (value < 0) *p++ = '-';
    return putDecimal(p, magnitudeOf(value));
}

void appendZeroPadded(std::string& out, std::int64_t value, int minDigits) {
    // Mostly one to four digits of a date or time: written from the right
    // into a small buffer and appended once.
    constexpr int kMaxPadding = 8;
    char buf[std::numeric_limits<std::uint64_t>::digits10 + 2 + kMaxPadding];
    char* const end = buf + sizeof buf;
    char* p = end;
    std::uint64_t rest = magnitudeOf(value);
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const int width = std::min(minDigits, kMaxPadding);
    while (end - p < width) *--p = '0';
    if (value < 0) *--p = '-';
    out.append(p, end);
}

void appendGeneralNumber(std::string& out, double value, const RegionalSettings& s) {
    if (appendNotFinite(out, value)) return;
    DecimalDigits d;
    const double magnitude = std::fabs(value);
    if (magnitude != 0) {
        d = decimalDigits(magnitude);
        roundToSignificant(d, kGeneralDigits, magnitude);
    }
    appendGeneralDigits(out, value < 0, d, s);
}

namespace {

// The bytes from `first` to `last`, at most sixteen, written at `p` in
// overlapping words, without a call: numbers are short.
char* putRange(char* p, const char* first, const char* last) {
    const auto n = static_cast<std::size_t>(last - first);
    const auto copy = [&](auto word) {
        std::memcpy(&word, first, sizeof word);
        std::memcpy(p, &word, sizeof word);
        std::memcpy(&word, last - sizeof word, sizeof word);
        std::memcpy(p + n - sizeof word, &word, sizeof word);
    };
    if (n >= 8) {
        copy(std::uint64_t{});
    } else if (n >= 4) {
        copy(std::uint32_t{});
    } else if (n > 0) {
        p[0] = first[0];
        p[n / 2] = first[n / 2];
        p[n - 1] = first[n - 1];
    }
    return p + n;
}

// A number below 1 of at most fifteen digits, `fraction` its digits after
// the point without the trailing zeros: positional from 0.0001 on, below
// that in exponent form ("1.5E-5").
char* writeFraction(char* p, std::string_view fraction, std::string_view separator) {
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (static_cast<int>(zeros) <= -kLowestPositionalExponent) {
        *p++ = '0';
        return putBytes(putBytes(p, separator), fraction);
    }
    *p++ = fraction[zeros];
    if (zeros + 1 < fraction.size()) p = putBytes(putBytes(p, separator), fraction.substr(zeros + 1));
    *p++ = 'E';
    *p++ = '-';
    return std::to_chars(p, p + 3, zeros + 1).ptr;
}

}  // namespace

// Below 10^13 a count of hundredths has at most fifteen digits, so the
// decimal it stands for is the one the general text finds (a value that is
// also a whole number or of one decimal is that decimal, its zeros at the
// end dropped), rounding to fifteen digits leaves it as it is, and it is
// written positionally. The count is the one decimalDigits() would try.
char* writeHundredths(char* p, double value, std::string_view separator) {
    constexpr double kLimit = 1e13, kScale = 100;
    // Below 2^52 adding 2^52 leaves a double no bits for a fraction, so it
    // is rounded to a whole number as std::nearbyint rounds, without a call.
    constexpr double kNoFraction = 4503599627370496.0;
    const double magnitude = std::fabs(value);
    if (!(magnitude < kLimit)) return nullptr;  // NaN too
    const double scaled = (magnitude * kScale + kNoFraction) - kNoFraction;
    if (scaled / kScale != magnitude) return nullptr;
    const auto hundredths = static_cast<std::uint64_t>(scaled);
    if (hundredths == 0) {
        *p++ = '0';  // a zero has no sign
        return p;
    }
    if (value < 0) *p++ = '-';
    // Most amounts are below 2^32 hundredths, whose division is the cheaper.
    const auto split = [&](auto count) {
        p = putDecimal(p, count / 100);
        return static_cast<unsigned>(count % 100);
    };
    const unsigned cents = hundredths <= UINT32_MAX ? split(static_cast<std::uint32_t>(hundredths)) : split(hundredths);
    if (cents == 0) return p;
    if (separator.size() == 1)
        *p++ = separator[0];
    else
        p = putBytes(p, separator);
    *p++ = static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) *p++ = static_cast<char>('0' + cents % 10);
    return p;
}

// A decimal of at most fifteen digits has its whole part within the
// positional range, so only one below 0.0001 takes the exponent form.
char* writeStoredNumber(char* p, const engine::StoredDecimalText& d, std::string_view separator) {
    if (d.whole.empty() && d.fraction.empty()) {
        *p++ = '0';  // a zero has no sign
        return p;
    }
    if (d.negative) *p++ = '-';
    if (d.whole.empty()) return writeFraction(p, d.fraction, separator);
    const char* const wholeEnd = d.whole.data() + d.whole.size();
    if (d.fraction.empty()) return putRange(p, d.whole.data(), wholeEnd);
    // The stored point stands between the digits as they are to be written.
    const char* const fractionEnd = d.fraction.data() + d.fraction.size();
    if (separator == ".") return putRange(p, d.whole.data(), fractionEnd);
    return putRange(putBytes(putRange(p, d.whole.data(), wholeEnd), separator), d.fraction.data(), fractionEnd);
}

void appendCurrency(std::string& out, double value, const RegionalSettings& s) {
    if (appendNotFinite(out, value)) return;
    const double magnitude = std::fabs(value);
    const int decimals = std::clamp(s.currencyDecimals, 0, kMaxCurrencyDecimals);
    DecimalDigits d;
    if (magnitude != 0) {
        d = decimalDigits(magnitude);
        DecimalDigits general = d;
        roundToSignificant(general, kGeneralDigits, magnitude);
        if (general.exponent > kHighestPositionalExponent) {
            appendGeneralDigits(out, value < 0, general, s);
            return;
        }
        roundToSignificant(d, std::min(d.exponent + decimals, kGeneralDigits), magnitude);
    }
    // A value that rounds to zero is written as a zero, not as a negative.
    const bool negative = value < 0 && d.count > 0;
    const std::string_view pattern = negative ? numberedPattern(kNegativeCurrencyPatterns, s.negCurrFormat)
                                              : numberedPattern(kPositiveCurrencyPatterns, s.currencyFormat);
    for (const char piece : pattern) {
        switch (piece) {
        case 'n': appendCurrencyNumber(out, d, decimals, s); break;
        case '$': out += s.currencyString; break;
        default: out += piece; break;
        }
    }
}

void appendBcd(std::string& out, std::int64_t tenThousandths, const RegionalSettings& s) {
    constexpr std::uint64_t kScale = 10000;
    const std::uint64_t magnitude = magnitudeOf(tenThousandths);
    if (tenThousandths < 0) out += '-';
    appendUnsigned(out, magnitude / kScale);
    std::uint64_t fraction = magnitude % kScale;
    if (fraction == 0) return;
    appendSeparator(out, s.decimalSeparator);
    char decimals[4];
    for (int i = 3; i >= 0; --i) {
        decimals[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    int count = 4;
    while (decimals[count - 1] == '0') --count;
    out.append(decimals, static_cast<std::size_t>(count));
}

}  // namespace page
