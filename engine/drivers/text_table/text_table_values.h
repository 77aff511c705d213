// Reading the values of a text table's fields from their text. Each function
// takes the text with its padding blanks removed (never empty: an empty value
// is null before it gets here) and returns nothing when the text is not of
// the field's form.
//
// Accepted forms (the engine writes the first one of each; the others are
// the variants people and other programs write):
//   integer    [+|-]digits, optionally with a fraction of zeros ("12.00")
//   number     [+|-]digits[.digits][E[+|-]digits], also ".5" and "5."
//   boolean    T, F, TRUE, FALSE, Y, N, YES, NO in any case
//   date       m/d/yy or m/d/yyyy, the engine's default order; d.m.yyyy with
//              dots, the order of the locales that use the dot; yyyy-m-d.
//              Two-digit years 00..49 are 2000..2049, 50..99 are 1950..1999
//   time       h:mm, h:mm:ss or h:mm:ss.zzz, 24-hour, or 12-hour with an
//              AM/PM (or A/P) marker after it
//   timestamp  a date, blanks and a time; or a date alone (midnight)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/value.h"

namespace engine {

struct TextTimestamp {
    CivilDate date;
    std::int32_t msOfDay = 0;
};

std::optional<std::int64_t> parseTextInteger(std::string_view text);
std::optional<double> parseTextNumber(std::string_view text);
std::optional<bool> parseTextBoolean(std::string_view text);
std::optional<CivilDate> parseTextDate(std::string_view text);
std::optional<std::int32_t> parseTextTime(std::string_view text);
std::optional<TextTimestamp> parseTextTimestamp(std::string_view text);

}  // namespace engine
