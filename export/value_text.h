// The exports' texts of values: the same for every format, exact and free of
// regional settings. Dates and times are ISO 8601, numbers have a '.' and
// every digit the table stores.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_type.h"
#include "engine/value.h"

namespace exports {

// A number as plain decimal text ("-12.50", "0.5"), or a double's shortest
// text that reads back as the same double ("0.1", "1e+300").
struct NumberText {
    std::string text;
    // A double reader gets the very value back from `text`: a JSON number
    // may carry it.
    bool exactAsDouble = true;
};

// Appends the stored decimal text of a number, tidied: no leading zeros but
// one before the point, a '0' before a bare point, no point without digits
// after it ("-0012.50" -> "-12.50", "-.5" -> "-0.5", "5." -> "5").
void appendTidyDecimal(std::string& out, std::string_view stored);

// Writes at `p` a double's shortest text that reads back as the same double
// ("0.1", "1e+300"), or "NaN", "Infinity", "-Infinity" for the values that
// are not finite, which no number syntax holds; gives the end written.
constexpr std::size_t kMostRealBytes = 32;
char* writeReal(char* p, double number);

// As writeReal, for a float: its shortest text that reads back as the same
// float ("0.15" where the double it widens to writes 0.15000000596046448).
char* writeSingle(char* p, float number);

// Fixed-point integers: `scaled` / 10^decimals, trailing zeros of the
// fraction dropped.
std::string scaledDecimal(std::int64_t scaled, int decimals);

// The number of a value of the kinds ftFloat, ftCurrency, ftBCD, ftFMTBcd.
NumberText numberText(engine::TFieldType kind, const engine::Value& value);

// An integer a double holds exactly (at most 2^53 from zero).
bool integerExactAsDouble(std::int64_t value);

// "2024-02-29", "13:05:00" or "13:05:00.250", "2024-02-29T13:05:00".
// Each written at `p`, giving the end written: at most kMostIsoDateBytes
// ("+2147483647-12-31") and kMostIsoTimeBytes ("596:31:23.647").
constexpr std::size_t kMostIsoDateBytes = 17;
constexpr std::size_t kMostIsoTimeBytes = 13;
char* writeIsoDate(char* p, const engine::CivilDate& date);
char* writeIsoTime(char* p, std::int32_t msOfDay);

// The text kinds' value as the table component delivers it: up to its
// first NUL.
inline std::string_view textOf(const engine::Value& value) { return value.text.substr(0, value.text.find('\0')); }

}  // namespace exports
