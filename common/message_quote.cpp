#include "common/message_quote.h"

#include <cstdint>
#include <cstdio>

#include "common/utf8.h"

namespace vel {

namespace {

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

// The first `limit` characters of `text`, escaped; "..." when it goes on.
std::string escapedPrefix(std::string_view text, std::size_t limit) {
    std::string shown;
    std::size_t pos = 0;
    for (std::size_t characters = 0; pos < text.size() && characters < limit; ++characters) {
        const Utf8Character c = firstUtf8Character(text.substr(pos));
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

}  // namespace

std::string messageText(std::string_view text) { return escapedPrefix(text, kQuotedCharacters); }

std::string escapedText(std::string_view text) { return escapedPrefix(text, text.size()); }

std::string quoteForMessage(std::string_view text) { return "\"" + messageText(text) + "\""; }

}  // namespace vel
