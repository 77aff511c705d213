#include "engine/memo_bytes.h"

namespace engine {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::size_t replacementCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(kReplacementCharacter); at != std::string_view::npos;
         at = text.find(kReplacementCharacter, at + kReplacementCharacter.size()))
        ++count;
    return count;
}

}  // namespace

bool memoBytesAreText(std::string_view stored, std::string_view decoded) {
    if (stored.find('\0') != std::string_view::npos) return false;
    return replacementCharacters(decoded) == replacementCharacters(stored);
}

}  // namespace engine
