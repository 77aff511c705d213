// The binary stored forms of numbers, dates, times and logicals, one
// decoder for each: the drivers' read() decodes through these, and so does
// a reader of the record's bytes (the page's row plan), so the two cannot
// disagree on a value or on what is null.
//
//   form              bytes  stored as                              null
//   FlippedShort      2      big-endian i16, top bit toggled        all 0
//   FlippedLong       4      big-endian i32, top bit toggled        all 0
//   FlippedDouble     8      big-endian double, flipped             all 0
//   FlippedDay        4      a FlippedLong ordinal day              all 0
//                            (1 = 1 Jan 0001), never checked
//   FlippedTime       4      a FlippedLong: ms since midnight;      all 0
//                            outside the day it is damage
//   FlippedTimestamp  8      a FlippedDouble: ordinal day x         all 0
//                            86 400 000 + ms of the day; not
//                            finite or past about 146 million
//                            years it is damage
//   FlagByte          1      0x80 false, any other byte true        0x00
//   LeLong            4      little-endian i32                      never
//   LeDouble          8      little-endian double                   never
//   LeCurrency        8      little-endian i64 of ten-thousandths   never
//   FoxDateTime       8      little-endian u32 Julian Day Number,   blanks and
//                            then u32 ms of the day, its           NULs only,
//                            milliseconds dropped                   a day out of
//                                                                   0001-9999,
//                                                                   ms past the
//                                                                   day
//
// The flipped forms are drawn in engine/flipped_number.h: Paradox keeps
// them, and so do dBASE 7's I, + and O fields; the little-endian ones are
// Visual FoxPro's I, B, Y and T.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/byte_reader.h"
#include "engine/calendar.h"
#include "engine/flipped_number.h"
#include "engine/value.h"

namespace engine {

// What the bytes of a form that can be damaged hold.
enum class StoredState : std::uint8_t {
    Null,
    Present,
    Damaged,  // bytes no writer makes; read() names the field and record
};

struct StoredDateTime {
    CivilDate date;
    std::int32_t msOfDay = 0;
};

inline std::optional<std::int16_t> storedFlippedShort(const std::uint8_t* p) {
    if (readBe16(p) == 0) return std::nullopt;
    return readFlipped16(p);
}

inline std::optional<std::int32_t> storedFlippedLong(const std::uint8_t* p) {
    if (readBe32(p) == 0) return std::nullopt;
    return readFlipped32(p);
}

inline std::optional<double> storedFlippedDouble(const std::uint8_t* p) {
    if (readBe64(p) == 0) return std::nullopt;
    return readFlippedDouble(p);
}

inline std::optional<CivilDate> storedFlippedDay(const std::uint8_t* p) {
    const std::optional<std::int32_t> day = storedFlippedLong(p);
    if (!day) return std::nullopt;
    return civilFromOrdinal(*day);
}

StoredState storedFlippedTime(const std::uint8_t* p, std::int32_t& msOfDay);
StoredState storedFlippedTimestamp(const std::uint8_t* p, StoredDateTime& out);

// 0x80 + the flag; other non-zero bytes, which no writer makes, count as
// true like any non-zero flag.
inline std::optional<bool> storedFlagByte(const std::uint8_t* p) {
    constexpr std::uint8_t kFalse = 0x80;
    if (p[0] == 0) return std::nullopt;
    return p[0] != kFalse;
}

inline std::int32_t storedLeLong(const std::uint8_t* p) { return static_cast<std::int32_t>(readLe32(p)); }

inline double storedLeDouble(const std::uint8_t* p) { return doubleFromBits(readLe64(p)); }

inline double storedLeCurrency(const std::uint8_t* p) {
    constexpr double kScale = 10000.0;
    return static_cast<double>(static_cast<std::int64_t>(readLe64(p))) / kScale;
}

// A Julian Day Number and the milliseconds of the day, as Visual FoxPro's
// T and the date-times of other xBase writers keep them. `wholeSeconds`:
// the milliseconds are dropped (Visual FoxPro keeps whole seconds).
std::optional<StoredDateTime> storedJulianDateTime(const std::uint8_t* p, bool wholeSeconds);
inline std::optional<StoredDateTime> storedFoxDateTime(const std::uint8_t* p) {
    return storedJulianDateTime(p, true);
}

}  // namespace engine
