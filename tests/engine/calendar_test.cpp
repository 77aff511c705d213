// Ordinal days and dates of the calendar: every day of years 1 to 9999
// (and the days around them, and far off) is the date after the day before
// it, and its date gives its ordinal back.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "engine/calendar.h"

namespace {

std::tuple<int, int, int> parts(const engine::CivilDate& date) { return {date.year, date.month, date.day}; }

// The date after `date`, by the month lengths alone.
engine::CivilDate dayAfter(engine::CivilDate date) {
    if (date.day < engine::daysInMonth(date.year, date.month)) {
        ++date.day;
    } else if (date.month < 12) {
        ++date.month;
        date.day = 1;
    } else {
        ++date.year;
        date.month = 1;
        date.day = 1;
    }
    return date;
}

}  // namespace

TEST(Calendar, DatesOfKnownOrdinalDays) {
    struct Case {
        std::int64_t ordinal;
        std::tuple<int, int, int> date;
    };
    for (const Case& c : {Case{1, {1, 1, 1}}, Case{584082, {1600, 2, 29}}, Case{693654, {1900, 2, 28}},
                          Case{693655, {1900, 3, 1}}, Case{730179, {2000, 2, 29}}, Case{739251, {2024, 12, 31}},
                          Case{3652059, {9999, 12, 31}}, Case{0, {0, 12, 31}}, Case{-305, {0, 3, 1}},
                          Case{-306, {0, 2, 29}}, Case{-365, {0, 1, 1}}, Case{-366, {-1, 12, 31}}}) {
        EXPECT_EQ(parts(engine::civilFromOrdinal(c.ordinal)), c.date) << c.ordinal;
        EXPECT_EQ(engine::ordinalFromCivil(std::get<0>(c.date), std::get<1>(c.date), std::get<2>(c.date)), c.ordinal);
    }
}

TEST(Calendar, EveryDayFollowsTheDayBeforeAndGivesItsOrdinalBack) {
    // From a year before year 0 to past 1 << 30 days, in steps of one day
    // and, beyond the calendar's years, of 400 years less one day.
    const auto check = [](std::int64_t from, std::int64_t to, std::int64_t step) {
        engine::CivilDate expected = engine::civilFromOrdinal(from);
        for (std::int64_t ordinal = from; ordinal <= to; ordinal += step) {
            const engine::CivilDate date = engine::civilFromOrdinal(ordinal);
            if (step == 1) {
                ASSERT_EQ(parts(date), parts(expected)) << ordinal;
                expected = dayAfter(date);
            }
            ASSERT_TRUE(engine::isValidDate(date.year, date.month, date.day)) << ordinal;
            ASSERT_EQ(engine::ordinalFromCivil(date.year, date.month, date.day), ordinal);
        }
    };
    check(-800, engine::kLastOrdinalDay + 800, 1);
    constexpr std::int64_t kEraLessADay = 146096;
    check(-(std::int64_t{1} << 31), std::int64_t{1} << 31, kEraLessADay);
    check((std::int64_t{1} << 30) - 1000, (std::int64_t{1} << 30) + 1000, 1);
}
