// Calendar arithmetic shared by the drivers and the cell text.
// "Ordinal day" counts days in the proleptic Gregorian calendar with
// 1 January 0001 as day 1 (the Paradox date scale); a Julian Day Number is
// the ordinal plus 1 721 425.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace engine {

constexpr std::int64_t kJulianDayOfOrdinalZero = 1721425;
constexpr std::int32_t kMsPerDay = 86400000;
// The ordinal day of 31 Dec 9999, the last day a date field takes.
constexpr std::int64_t kLastOrdinalDay = 3652059;

bool isLeapYear(std::int64_t year);
int daysInMonth(std::int64_t year, int month);
bool isValidDate(std::int64_t year, int month, int day);

// Ordinal day of a date (1 Jan 0001 = 1). Works for any year, also <= 0.
std::int64_t ordinalFromCivil(std::int64_t year, int month, int day);
CivilDate civilFromOrdinal(std::int64_t ordinal);

// 0 = Sunday ... 6 = Saturday.
int dayOfWeek(const CivilDate& d);

}  // namespace engine
