// A date or time format read into pieces (the C library's strftime formats),
// and the patterns of the regional settings built from those pieces.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace page {

// A field, or literal text when `letter` is 0. Letters: 'd' day (1-2 digits,
// 3-4 short or long day name), 'M' month (1-2 digits, 3-4 short or long
// name), 'y' year (2 or 4 digits), 'H' hour of a 24-hour clock, 'h' hour of
// a 12-hour clock, 'm' minute, 's' second, 'z' millisecond, 'a' day-half
// marker, 't' time zone. `count` says how many digits or which name form.
struct FormatPiece {
    char letter = 0;
    int count = 0;
    std::u32string literal;
};

using FormatPieces = std::vector<FormatPiece>;

// Adds literal text, joining it to a literal piece that ends the list.
void addLiteral(FormatPieces& pieces, char32_t c);

// Whether a piece is a field of the time of day.
bool isTimeField(const FormatPiece& piece);

// A pattern of the regional settings and the separator its "/" or ":"
// pieces stand for.
struct SeparatedPattern {
    std::string pattern;
    char32_t separator;
};

// The short date pattern made of a date format's items only: its day, month
// and year fields in their order and forms (day names and other text left
// out), joined by the date separator piece "/". The separator is the one
// character that stands between every two fields, blanks around it aside
// ("%d. %m. %Y" gives "."); where there is none, "/". Nothing when the
// format has no such field.
std::optional<SeparatedPattern> shortDatePattern(const FormatPieces& pieces);

// The long time pattern made of a time format's items only: "h", or "hh"
// when its hour has a leading zero, then ":mm:ss", and on a 12-hour clock
// " AMPM" after it, or "AMPM " before it when the marker comes before the
// hour. The separator is the one character that stands between the hours
// and minutes and, when there are seconds, between minutes and seconds
// ("%H.%M.%S" gives "."); where there is none, ":". Nothing when the
// format has no hour.
std::optional<SeparatedPattern> longTimePattern(const FormatPieces& pieces);

// The long date pattern in a date-and-time format: the date fields, with
// the text between them, of the longest stretch without a time field. Of
// the text before its first field only what touches the field stays, and
// of the text after its last field only what touches the field, without a
// comma ("%Y年%m月%d日 (%A) %H時" gives "yyyy年MM月dd日 (dddd)", "%d. %b %Y
// kl. %H" gives "dd. MMM yyyy"). Letters in that text are quoted; a "/"
// becomes the separator piece when the date separator is "/" anyway.
std::string longDatePattern(const FormatPieces& dateAndTime, char32_t dateSeparator);

}  // namespace page
