// UTF-8, the form of all text between the table engine and the page: the one
// reader of a character and the one writer, for every part that needs them.
// Both sit on hot paths (every cell of a page passes through them), hence
// inline.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// One character read from UTF-8: its code point and how many bytes it took;
// a length of 0 when the bytes are no character.
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// The character at the start of `text`, which is not empty. Overlong forms,
// surrogates, code points past U+10FFFF and sequences cut short are no
// characters.
inline Utf8Character firstUtf8Character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    char32_t codePoint = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return {};
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {codePoint, length};
}

// Whether all of `text` is well-formed UTF-8.
inline bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = firstUtf8Character(text.substr(i)).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Appends the UTF-8 form of one code point.
inline void appendUtf8Character(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The code points of UTF-8 text; bytes that are no character give one
// U+FFFD each.
inline std::u32string utf32FromUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character c = firstUtf8Character(text.substr(i));
        out += c.length == 0 ? U'\uFFFD' : c.codePoint;
        i += c.length == 0 ? 1 : c.length;
    }
    return out;
}

}  // namespace vel
