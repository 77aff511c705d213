#include "engine/calendar.h"

namespace engine {

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && isLeapYear(y)) ? 29 : kDays[m - 1];
}

bool isValidDate(std::int64_t y, int m, int d) {
    return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Days-from-civil on a March-based year with 400-year eras, shifted so that
// 1 Jan 0001 is 1.
std::int64_t ordinalFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = era * 146097 + doe - 719468;
    return daysFrom1970 + 719163;
}

namespace {

// Days are counted here from 1 March of year 0, so that a leap day ends
// its year.
constexpr std::int64_t kOrdinalOfMarchZero = -305;

// Any day: years of 400 and their days in signed arithmetic.
CivilDate civilFromMarchDays(std::int64_t z) {
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    return CivilDate{static_cast<std::int32_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
}

// Days 0 to 2^30 - 1, which hold every date a field holds from year 1 on,
// by the same calendar taken as linear steps (Neri and Schneider's
// Euclidean affine functions): a century is 36524.25 days, a year of it
// 365.25 days, a month of a March-based year 30.6 days; each quotient is
// one multiplication by a scaled reciprocal, read off its high bits.
CivilDate civilFromMarchDaysFast(std::uint32_t z) {
    const std::uint32_t quarterDays = 4 * z + 3;
    const std::uint32_t century = quarterDays / 146097;
    const std::uint32_t dayOfCentury = quarterDays % 146097 / 4;
    const std::uint64_t yearScaled = std::uint64_t{2939745} * (4 * dayOfCentury + 3);
    const auto yearOfCentury = static_cast<std::uint32_t>(yearScaled >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(yearScaled) / 2939745 / 4;
    const std::uint32_t monthScaled = 2141 * dayOfYear + 197913;
    std::uint32_t month = monthScaled >> 16;  // 3 = March ... 14 = February
    const std::uint32_t day = (monthScaled & 0xFFFF) / 2141 + 1;
    std::uint32_t year = 100 * century + yearOfCentury;
    constexpr std::uint32_t kDaysMarchToDecember = 306;
    if (dayOfYear >= kDaysMarchToDecember) {
        ++year;
        month -= 12;
    }
    return CivilDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

}  // namespace

CivilDate civilFromOrdinal(std::int64_t ordinal) {
    constexpr std::int64_t kFastDays = std::int64_t{1} << 30;
    const std::int64_t z = ordinal - kOrdinalOfMarchZero;
    if (z >= 0 && z < kFastDays) return civilFromMarchDaysFast(static_cast<std::uint32_t>(z));
    return civilFromMarchDays(z);
}

int dayOfWeek(const CivilDate& d) {
    // Ordinal 1 (1 Jan 0001) was a Monday.
    const std::int64_t r = ordinalFromCivil(d.year, d.month, d.day) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

}  // namespace engine
