// Integers from raw file bytes, without alignment or host byte-order
// assumptions. Bytes go through unsigned temporaries so shifts never touch
// a sign bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace engine {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
inline std::uint64_t readLe64(const std::uint8_t* p) {
    return std::uint64_t{readLe32(p)} | (std::uint64_t{readLe32(p + 4)} << 32);
}
inline std::uint16_t readBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t readBe32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
inline std::uint64_t readBe64(const std::uint8_t* p) {
    return (std::uint64_t{readBe32(p)} << 32) | std::uint64_t{readBe32(p + 4)};
}
inline double doubleFromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// True when [offset, offset + size) lies inside a buffer of `total` bytes,
// without overflow for any inputs.
constexpr bool fitsIn(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
    return offset <= total && size <= total - offset;
}

}  // namespace engine
