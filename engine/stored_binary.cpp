#include "engine/stored_binary.h"

#include <cmath>

#include "engine/calendar.h"

namespace engine {

namespace {

constexpr std::int64_t kMsPerDay64 = kMsPerDay;
// Timestamps further from day 0 than this (about 146 million years) cannot
// be a calendar date anyone wrote; the bound keeps the arithmetic in range.
constexpr double kTimestampLimitMs = 4.6e18;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Every byte a blank or a NUL.
bool allBlank(const std::uint8_t* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

}  // namespace

StoredState storedFlippedTime(const std::uint8_t* p, std::int32_t& msOfDay) {
    const std::optional<std::int32_t> ms = storedFlippedLong(p);
    if (!ms) return StoredState::Null;
    if (*ms < 0 || *ms >= kMsPerDay) return StoredState::Damaged;
    msOfDay = *ms;
    return StoredState::Present;
}

StoredState storedFlippedTimestamp(const std::uint8_t* p, StoredDateTime& out) {
    const std::optional<double> ms = storedFlippedDouble(p);
    if (!ms) return StoredState::Null;
    if (!std::isfinite(*ms) || std::fabs(*ms) > kTimestampLimitMs) return StoredState::Damaged;
    const std::int64_t wholeMs = std::llround(*ms);
    const std::int64_t ordinal = floorDiv(wholeMs, kMsPerDay64);
    out.date = civilFromOrdinal(ordinal);
    out.msOfDay = static_cast<std::int32_t>(wholeMs - ordinal * kMsPerDay64);
    return StoredState::Present;
}

std::optional<StoredDateTime> storedJulianDateTime(const std::uint8_t* p, bool wholeSeconds) {
    constexpr std::size_t kSize = 8;
    if (allBlank(p, kSize)) return std::nullopt;
    const std::int64_t ordinal = std::int64_t{readLe32(p)} - kJulianDayOfOrdinalZero;
    std::uint32_t ms = readLe32(p + 4);
    if (ms >= static_cast<std::uint32_t>(kMsPerDay)) return std::nullopt;
    // The milliseconds are dropped, never rounded: a value one short of a
    // whole second (the writer's floating point stores 09:30:10 as
    // 09:30:09.999 in javadbf/testfile.dbf) stays in its second, and
    // 23:59:59.999 on its day.
    if (wholeSeconds) ms = ms / 1000 * 1000;
    if (ordinal < 1 || ordinal > kLastOrdinalDay) return std::nullopt;
    return StoredDateTime{civilFromOrdinal(ordinal), static_cast<std::int32_t>(ms)};
}

}  // namespace engine
