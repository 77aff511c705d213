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
    // NULs at the very end are a writer's terminator after text (real
    // phpxbase/vfp.dbf ends each BIO memo with one).
    const std::size_t end = stored.find_last_not_of('\0');
    if (end != std::string_view::npos && stored.find('\0') < end) return false;
    return replacementCharacters(decoded) == replacementCharacters(stored);
}

}  // namespace engine
