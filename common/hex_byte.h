// A code byte (a field's type, a version) as messages and field facts write
// it: "0x0A".
#pragma once

#include <cstdint>
#include <string>

namespace vel {

inline std::string hexByte(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[b >> 4], kDigits[b & 0x0F]};
}

}  // namespace vel
