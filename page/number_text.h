// Texts of the numeric kinds: whole numbers, the general 15-digit form of
// floats, the currency form and BCD fixed point. Each appends to `out`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/stored_field.h"

#include "page/regional_settings.h"

namespace page {

// Decimal, "-" before a negative number, no group separators.
void appendInteger(std::string& out, std::int64_t value);
// The same text written at `p`; gives the end written.
constexpr std::size_t kMostIntegerBytes = 20;  // "-9223372036854775808"
char* writeInteger(char* p, std::int64_t value);

// At least `minDigits` digits, zeros in front; "-" before a negative number.
void appendZeroPadded(std::string& out, std::int64_t value, int minDigits);

// 15 significant digits, positional or scientific ("1E15", "1E-5"), with
// "NAN", "INF" and "-INF" for the values that are not finite.
void appendGeneralNumber(std::string& out, double value, const RegionalSettings& settings);

// The text appendGeneralNumber gives a float that is a whole number of
// hundredths below 10^13, as prices and amounts mostly are, written at `p`
// with `separator` in the bytes wanted (as for writeStoredNumber); nullptr,
// with nothing written, for any other value. Writes at most
// kMostStoredDecimalBytes + separator.size() bytes.
char* writeHundredths(char* p, double value, std::string_view separator);

// The page text of a stored decimal (engine::plainStoredDecimalText), by
// its one scan and one copy: the text appendGeneralNumber gives a float,
// and appendInteger a whole number, of the value read() reads. Fifteen
// significant digits are what a double keeps of any decimal, so the double
// nearest to one of at most fifteen digits shows them all, and none needs
// to be worked out. `separator` is the decimal separator in the bytes
// wanted (its page form, say: every other byte of the text is an ASCII
// digit, sign or letter that the page keeps). Gives the end written; writes
// at most kMostStoredDecimalBytes + separator.size() bytes.
constexpr std::size_t kMostStoredDecimalBytes = 24;
char* writeStoredNumber(char* p, const engine::StoredDecimalText& d, std::string_view separator);

// The currency decimals, thousands grouping and symbol arranged by the
// positive or negative currency pattern; from 10^15 on the general form.
void appendCurrency(std::string& out, double value, const RegionalSettings& settings);

// A BCD value held as ten-thousandths: up to four decimals, trailing zeros
// dropped, never an exponent or group separator.
void appendBcd(std::string& out, std::int64_t tenThousandths, const RegionalSettings& settings);

}  // namespace page
