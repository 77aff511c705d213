// A stored date (YYYYMMDD in ASCII) is taken exactly when it is eight
// digits of a date the calendar has from year 1 on, and read as that date.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/calendar.h"
#include "engine/stored_field.h"

namespace {

engine::Bytes bytesOf(const std::string& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}

}  // namespace

TEST(StoredDate, TakesTheDatesOfTheCalendar) {
    // Leap years by 4, 100 and 400, and the ends of the range.
    for (const int year : {0, 1, 4, 100, 400, 1900, 2000, 2023, 2024, 9999}) {
        for (int month = 0; month <= 19; ++month) {
            for (int day = 0; day <= 39; ++day) {
                char field[16];
                std::snprintf(field, sizeof field, "%04d%02d%02d", year, month, day);
                const std::optional<engine::CivilDate> date = engine::storedDateText(bytesOf(field));
                const bool possible = year >= 1 && engine::isValidDate(year, month, day);
                ASSERT_EQ(date.has_value(), possible) << field;
                EXPECT_EQ(engine::isStoredDate(bytesOf(field)), possible) << field;
                if (date) {
                    EXPECT_EQ(date->year, year);
                    EXPECT_EQ(date->month, month);
                    EXPECT_EQ(date->day, day);
                }
            }
        }
    }
}

TEST(StoredDate, RefusesAnyByteThatIsNotADigit) {
    // The bytes around the digits, and those that share their high or low
    // half with them.
    static constexpr char kStrays[] = "\0 +-./:;?\x3A\x3F\x40\x29\x80\xB0\xB9\xF9\xFF";
    for (std::size_t at = 0; at < 8; ++at) {
        for (const char stray : std::string_view(kStrays, sizeof kStrays - 1)) {
            std::string field = "20240229";
            field[at] = stray;
            EXPECT_FALSE(engine::isStoredDate(bytesOf(field)))
                << "byte " << at << " = " << static_cast<int>(static_cast<unsigned char>(stray));
        }
    }
}
