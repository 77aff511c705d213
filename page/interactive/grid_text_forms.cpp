/*
 * Works out, for each byte of a single-byte code page, the form its character takes in a column
 * block and its code point; the constructor fills both tables, which are only read afterwards.
 */
#include "page/interactive/grid_text_forms.h"

#include "page/interactive/grid_column.h"

namespace page::interactive {

namespace {

// The one character of the Basic Multilingual Plane `utf8` holds.
char32_t characterOf(std::string_view utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const auto continues = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (utf8.size() == 1 && byte(0) < 0x80) return byte(0);
    // Leads 0xC0 and 0xC1 would be overlong forms of ASCII, so they give kNoCharacter; C3 A9 gives
    // 3 << 6 | 0x29, which is 0xE9.
    if (utf8.size() == 2 && byte(0) >= 0xC2 && byte(0) < 0xE0 && continues(1))
        return char32_t{byte(0) & 0x1Fu} << 6 | (byte(1) & 0x3Fu);
    if (utf8.size() == 3 && byte(0) >= 0xE0 && byte(0) < 0xF0 && continues(1) && continues(2)) {
        const char32_t c = char32_t{byte(0) & 0x0Fu} << 12 | char32_t{byte(1) & 0x3Fu} << 6 | (byte(2) & 0x3Fu);
        if (c >= 0x800) return c;
    }
    return GridTextForms::kNoCharacter;
}

}  // namespace

GridTextForms::GridTextForms(const engine::ByteCharacters& characters) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        const std::string& utf8 = characters[b];
        const char* escape = utf8.size() == 1 ? cellEscape(utf8[0]) : nullptr;
        // The form is the escape's two characters, while characters_ below still gets the
        // character itself.
        const std::string_view form = escape ? std::string_view(escape, 2) : std::string_view(utf8);
        forms_.set(static_cast<unsigned char>(b), form, escape != nullptr);
        characters_[b] = characterOf(utf8);
    }
}

}  // namespace page::interactive
