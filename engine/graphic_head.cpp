#include "engine/graphic_head.h"

#include "engine/byte_reader.h"

namespace engine {

namespace {
constexpr std::size_t kHeadSize = 8;
constexpr std::size_t kLengthOffset = 4;
}  // namespace

void dropGraphicHead(std::string& bytes) {
    if (bytes.size() < kHeadSize) return;
    const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (readLe32(head + kLengthOffset) == bytes.size() - kHeadSize) bytes.erase(0, kHeadSize);
}

}  // namespace engine
