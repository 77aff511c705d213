// The user's number, currency, date and time formats, as one value that the
// cell text takes as an argument. Texts are UTF-8; a separator is one
// character, and a separator of U+0000 is left out where it would appear.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace page {

struct RegionalSettings {
    char32_t decimalSeparator = U'.';
    char32_t thousandSeparator = U',';
    std::string currencyString;        // currency symbol
    int currencyFormat = 0;            // positive pattern, 0..3
    int negCurrFormat = 0;             // negative pattern, 0..15
    int currencyDecimals = 0;
    char32_t dateSeparator = U'/';
    std::string shortDateFormat = "m/d/yy";
    std::string longDateFormat = "mmmm d, yyyy";
    char32_t timeSeparator = U':';
    std::string timeAMString = "am";
    std::string timePMString = "pm";
    std::string longTimeFormat = "h:mm:ss AMPM";  // the short time pattern is this without ":ss"
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};

    // The values used when the locale gives none (a C or POSIX locale).
    static RegionalSettings fallback() { return RegionalSettings{}; }

    bool operator==(const RegionalSettings&) const = default;
};

// A separator setting from a locale's item: an empty item means no
// separator at all; an item longer than one character cannot be one and
// leaves the setting at `current`.
inline char32_t separatorOf(std::u32string_view item, char32_t current) {
    if (item.empty()) return U'\0';
    return item.size() == 1 ? item.front() : current;
}

// Appends a separator; a NUL separator is left out.
inline void appendSeparator(std::string& out, char32_t separator) {
    if (separator != U'\0') vel::appendUtf8Character(out, separator);
}

}  // namespace page
