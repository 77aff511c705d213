// The C library's strftime formats (the locale's D_FMT, T_FMT, T_FMT_AMPM,
// D_T_FMT) read into format pieces.
//
// Read: %d %e (day), %m (month), %y %Y (year), %a %A (day names), %b %h %B
// (month names), %H %k (24-hour), %I %l (12-hour), %M, %S, %p %P (marker),
// %Z %z (zone), the compounds %D %F %T %R, and %r as the locale's 12-hour
// time; GNU flags ("-" no padding, "_", "0", "^", "#", a width) and the E
// and O modifiers are accepted and leave the field as it is, except that
// "-" and "_" drop the leading zero. Other conversions are left out.
#pragma once

#include <string_view>

#include "page/format_pieces.h"

namespace page {

// `twelveHourTime` is what %r stands for (the locale's T_FMT_AMPM); the
// formats are UTF-8.
FormatPieces piecesOfStrftime(std::string_view format, std::string_view twelveHourTime = {});

// The date part of a date-and-time format: the pieces before its first time
// field, without the blanks and punctuation that led up to that field.
FormatPieces datePart(const FormatPieces& dateAndTime);

}  // namespace page
