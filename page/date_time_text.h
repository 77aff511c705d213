// Dates and times written by a date/time pattern of the regional settings.
//
// A pattern is read piece by piece from the left; a piece is a run of one
// character repeated in the same case, letters recognised in either case:
//   d dd        day of the month        ddd dddd     short / long day name
//   ddddd       short date pattern      dddddd       long date pattern
//   aaa aaaa    short / long day name   m mm         month (minutes right after h)
//   mmm mmmm    short / long month name y yy         two-digit year
//   yyy yyyy    year, at least 4 digits h hh         hour (12-hour with a marker)
//   n nn        minutes                 s ss         seconds
//   z zzz       milliseconds            t tt         short / long time pattern
//   c           short date, then a blank and the long time unless midnight
//   AMPM        AM or PM text of the settings
//   AM/PM A/P   the marker letters as written, in their case
//   /  :        date / time separator   '...' "..."  text as written
// Any other character stands for itself. Pieces that write another pattern
// in place work only in the pattern a text is written by, not one level down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/value.h"
#include "page/regional_settings.h"

namespace page {

struct DateTimeParts {
    engine::CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Splits a time of day in milliseconds; values outside a day are taken
// modulo a day.
DateTimeParts timeOfDayParts(std::int32_t msOfDay);

void appendDateTime(std::string& out, std::string_view pattern, const DateTimeParts& when,
                    const RegionalSettings& settings);

}  // namespace page
