#include "common/message_quote.h"

#include <cstdint>
#include <cstdio>

namespace vel {

namespace {

// The UTF-8 character at the start of `text`: its code point and length, or
// a length of 0 when the bytes there are not one.
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

Utf8Character firstCharacter(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) return {};
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return {};
    return {codePoint, length};
}

// Characters that move the cursor, ring, switch a terminal's modes, break a
// line or reorder the text around them.
bool needsEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// \xHH for a byte, \uHHHH for a character beyond ASCII.
void appendHexEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

void appendEscape(std::string& out, char32_t c) {
    switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: appendHexEscape(out, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    }
}

}  // namespace

std::string messageText(std::string_view text) {
    std::string shown;
    std::size_t pos = 0;
    for (std::size_t characters = 0; pos < text.size() && characters < kQuotedCharacters; ++characters) {
        const Utf8Character c = firstCharacter(text.substr(pos));
        if (c.length == 0) {
            appendHexEscape(shown, "\\x%02X", static_cast<unsigned char>(text[pos]));
            ++pos;
        } else {
            if (needsEscape(c.codePoint))
                appendEscape(shown, c.codePoint);
            else
                shown.append(text.substr(pos, c.length));
            pos += c.length;
        }
    }
    if (pos < text.size()) shown += "...";
    return shown;
}

std::string quoteForMessage(std::string_view text) { return "\"" + messageText(text) + "\""; }

}  // namespace vel
