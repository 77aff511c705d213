// A date or time format read into pieces, whoever wrote it (Qt's format
// strings, the C library's strftime formats), and the patterns of the
// regional settings written from those pieces.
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

// The date fields in the pattern language of the regional settings; time
// fields are left out. Literal text stays as it is; a literal "/" becomes
// the separator piece when the date separator is "/" anyway, and literals
// that would read as pieces are quoted.
std::string datePattern(const FormatPieces& pieces, char32_t dateSeparator);

// The time fields in the pattern language; date fields are left out. A
// literal equal to the time separator becomes the separator piece, so that
// the short time pattern (the long one without ":ss") is found.
std::string timePattern(const FormatPieces& pieces, char32_t timeSeparator);

// The text between the first two fields ("." in dd.MM.yyyy, empty in
// yyyyMMdd); nothing when there are fewer than two fields.
std::optional<std::u32string> firstFieldSeparator(const FormatPieces& pieces);

// The text after the first hour field up to the next field; nothing when
// there is no hour or no field after it.
std::optional<std::u32string> separatorAfterHour(const FormatPieces& pieces);

// Whether a piece is a field of the time of day.
bool isTimeField(const FormatPiece& piece);

}  // namespace page
