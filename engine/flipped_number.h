// Numbers stored "flipped" so that their bytes compare like the values they
// hold, as Paradox and dBASE 7 keep them in records and keys.
//
// Integer: two's complement, big-endian, with the top bit toggled
// (1 -> 80 00 00 01, 0 -> 80 00 00 00, -1 -> 7F FF FF FF).
// Double: IEEE 754, big-endian; a value >= 0 has its sign bit set, a
// negative one has all 64 bits inverted (0.0 -> 80 00 .. 00).
#pragma once

#include <cstdint>

#include "engine/byte_reader.h"

namespace engine {

inline std::int16_t readFlipped16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(readBe16(p) ^ 0x8000u);
}

inline std::int32_t readFlipped32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(readBe32(p) ^ 0x80000000u);
}

inline double readFlippedDouble(const std::uint8_t* p) {
    constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
    const std::uint64_t bits = readBe64(p);
    return doubleFromBits((bits & kSignBit) ? bits ^ kSignBit : ~bits);
}

}  // namespace engine
