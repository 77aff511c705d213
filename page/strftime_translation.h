// The C library's strftime formats (the locale's D_FMT, T_FMT, T_FMT_AMPM,
// D_T_FMT) read into format pieces.
//
// Read: %d %e (day), %m (month), %y %Y (year), %a %A (day names), %b %h %B
// (month names), %H %k (24-hour), %I %l (12-hour), %M, %S, %p %P (marker),
// %Z %z (zone), the compounds %D %F %T %R, and %x %X %r as the locale's
// date, time and 12-hour time; GNU flags ("-" no padding, "_", "0", "^",
// "#", a width) and the E and O modifiers are accepted and leave the field
// as it is, except that "-" and "_" drop the leading zero. Other
// conversions are left out.
#pragma once

#include <string_view>

#include "page/format_pieces.h"

namespace page {

// What %x, %X and %r stand for (the locale's D_FMT, T_FMT, T_FMT_AMPM);
// an empty one stands for the C locale's.
struct LocaleFormats {
    std::string_view date;
    std::string_view time;
    std::string_view twelveHourTime;
};

// The formats are UTF-8.
FormatPieces piecesOfStrftime(std::string_view format, const LocaleFormats& locale = {});

}  // namespace page
