// Texts of the numeric kinds: whole numbers, the general 15-digit form of
// floats, the currency form and BCD fixed point. Each appends to `out`.
#pragma once

#include <cstdint>
#include <string>

#include "page/regional_settings.h"

namespace page {

// Decimal, "-" before a negative number, no group separators.
void appendInteger(std::string& out, std::int64_t value);

// At least `minDigits` digits, zeros in front; "-" before a negative number.
void appendZeroPadded(std::string& out, std::int64_t value, int minDigits);

// 15 significant digits, positional or scientific ("1E15", "1E-5"), with
// "NAN", "INF" and "-INF" for the values that are not finite.
void appendGeneralNumber(std::string& out, double value, const RegionalSettings& settings);

// The same text for a decimal given by its digits: ±`digits` / 10^`decimals`
// with `digits` below 10^15. Fifteen significant digits are what a double
// keeps of any decimal, so the double nearest to this one, written by
// appendGeneralNumber, shows these very digits: the text is made from them
// without the double.
void appendGeneralDecimal(std::string& out, bool negative, std::uint64_t digits, int decimals,
                          const RegionalSettings& settings);

// The currency decimals, thousands grouping and symbol arranged by the
// positive or negative currency pattern; from 10^15 on the general form.
void appendCurrency(std::string& out, double value, const RegionalSettings& settings);

// A BCD value held as ten-thousandths: up to four decimals, trailing zeros
// dropped, never an exponent or group separator.
void appendBcd(std::string& out, std::int64_t tenThousandths, const RegionalSettings& settings);

}  // namespace page
