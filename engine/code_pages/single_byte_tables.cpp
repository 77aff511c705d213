#include "engine/code_pages/single_byte_tables.h"

namespace engine {

ByteCharacters byteCharacters(const CodePage& codePage) {
    ByteCharacters characters;
    for (std::size_t b = 0; b < characters.size(); ++b)
        characters[b] = codePage.toUtf8(std::string(1, static_cast<char>(b)));
    return characters;
}

}  // namespace engine
