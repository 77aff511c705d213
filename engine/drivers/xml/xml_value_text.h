// The value texts of XML tables, as data packets and ADO recordsets write
// them. Each parser takes the whole attribute text and gives nullopt when
// it is not of that form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/value.h"

namespace engine::xml_text {

// Decimal digits with an optional sign, within 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view s);

// A finite number with "." and an optional exponent.
std::optional<double> parseNumber(std::string_view s);

// A decimal text in the fixed-point form (value x 10 000), rounded half away
// from zero; `overflow` when it does not fit 64 bits.
struct Fixed {
    bool overflow = false;
    std::int64_t value = 0;
};
std::optional<Fixed> parseFixed(std::string_view s);

// yyyymmdd (data packet) or yyyy-mm-dd (ADO) at the start of `s`; `used`
// receives its length.
std::optional<CivilDate> parseDate(std::string_view s, std::size_t& used);

// hh:nn:ss, then milliseconds as three digits (data packet) or ".fff" (ADO).
std::optional<std::int32_t> parseTime(std::string_view s);

// TRUE / FALSE in any case, or 1 / 0.
std::optional<bool> parseBoolean(std::string_view s);

}  // namespace engine::xml_text
