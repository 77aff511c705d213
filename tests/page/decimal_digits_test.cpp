// The decimal digits of doubles: the digits the number texts are made of
// must be the shortest digits that read back as the double, found by
// whichever path, for every kind of value a table holds.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "page/decimal_digits.h"

namespace {

// The shortest digits and exponent by the full conversion.
std::string reference(double magnitude) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string digits;
    const char* p = buf;
    for (; p != r.ptr && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int power = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, power);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits + " e" + std::to_string(power + 1);
}

std::string digitsOf(double magnitude) {
    const page::DecimalDigits d = page::decimalDigits(magnitude);
    return std::string(d.digits, static_cast<std::size_t>(d.count)) + " e" + std::to_string(d.exponent);
}

}  // namespace

TEST(DecimalDigits, ShortDecimalsAndArbitraryDoublesGiveTheShortestDigits) {
    std::mt19937_64 random(42);
    for (int n = 0; n < 200000; ++n) {
        double value;
        if (n % 2 == 0) {
            // A decimal of 1 to 17 digits with 0 to 22 decimals, as stored.
            const int digits = 1 + static_cast<int>(random() % 17);
            std::string text;
            for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + (i == 0 ? 1 + random() % 9 : random() % 10));
            text += "e-" + std::to_string(random() % 23);
            std::from_chars(text.data(), text.data() + text.size(), value);
        } else {
            // Any finite positive double.
            const std::uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFu;
            std::memcpy(&value, &bits, sizeof value);
            if (value < 2.2250738585072014e-308) continue;
        }
        ASSERT_EQ(digitsOf(value), reference(value)) << value;
    }
}

TEST(DecimalDigits, EdgesOfTheShortPath) {
    for (const double value : {1e-7, 9.99999999999999e-8, 1e15, 999999999999999.0, 999999999999999.9, 0.1, 0.3,
                               1.0, 10.0, 99.99, 100.0, 1234.5, 0.30000000000000004, 123456789012345.6,
                               1.7976931348623157e308, 5e-324 * 1e300})
        EXPECT_EQ(digitsOf(value), reference(value)) << value;
}
