// Decimal digits written two at a time from a table of the hundred pairs:
// the page writes whole numbers, prices and dates by the million, and
// counting a number's digits first lets it write them straight into place
// (std::to_chars counts them in a loop, then writes through a call).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace page {

namespace decimal_digit_detail {

constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

}  // namespace decimal_digit_detail

// The two digits of `value` (0 to 99) at `p`, a zero in front of one below ten.
inline void putTwoDigits(char* p, unsigned value) {
    std::memcpy(p, &decimal_digit_detail::kPairs[2 * value], 2);
}

// How many digits `value` has: its bits tell the power of ten it reaches
// within one (1233 / 4096 is just above log10 2); one comparison settles it.
// Zero has one.
inline int decimalLength(std::uint64_t value) {
    const std::uint64_t v = value | 1;
    const int below = (static_cast<int>(std::bit_width(v)) * 1233) >> 12;
    return below + (v >= decimal_digit_detail::kPowersOfTen[static_cast<std::size_t>(below)] ? 1 : 0);
}

// The digits of `value` ending at `end`; in the
// arithmetic of `UInt`, 32-bit for the values that fit, whose divisions by
// a constant are the cheaper.
template <typename UInt>
inline void putDigitsBefore(char* end, UInt value) {
    while (value >= 100) {
        end -= 2;
        putTwoDigits(end, static_cast<unsigned>(value % 100));
        value /= 100;
    }
    if (value >= 10)
        putTwoDigits(end - 2, static_cast<unsigned>(value));
    else
        end[-1] = static_cast<char>('0' + value);
}

// `value` in decimal at `p`, without zeros in front; gives the end written,
// at most 20 bytes on.
inline char* putDecimal(char* p, std::uint64_t value) {
    char* const end = p + decimalLength(value);
    if (value <= UINT32_MAX)
        putDigitsBefore(end, static_cast<std::uint32_t>(value));
    else
        putDigitsBefore(end, value);
    return end;
}

}  // namespace page
