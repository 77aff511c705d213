#include "page/page_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/utf8.h"
#include "engine/code_pages/code_page.h"

namespace page {

namespace {

// Unicode code point -> windows-1251 byte, for the upper half of the code
// page. Every character of that half lies in the Basic Multilingual Plane,
// so one flat table indexed by the code point answers each character of a
// large page with a single load (a 0 entry: not in windows-1251).
class Cp1251Encoder {
public:
    Cp1251Encoder() {
        const engine::CodePage& cp = engine::CodePage::get(1251);
        for (int b = 0x80; b < 0x100; ++b) {
            const std::string utf8 = cp.toUtf8(std::string(1, static_cast<char>(b)));
            const vel::Utf8Character c = vel::firstUtf8Character(utf8);
            if (c.length != 0 && c.codePoint != 0xFFFD && c.codePoint < bmp_.size())
                bmp_[c.codePoint] = static_cast<char>(b);
        }
    }

    bool encode(char32_t c, char& byte) const {
        if (c >= bmp_.size() || bmp_[c] == 0) return false;
        byte = bmp_[c];
        return true;
    }

private:
    std::array<char, 0x10000> bmp_{};
};

const Cp1251Encoder& encoder() {
    static const Cp1251Encoder instance;
    return instance;
}

// Bytes that need more than a copy: non-ASCII, and with escaping the four
// markup characters.
constexpr std::array<bool, 256> makeSpecial(bool escape) {
    std::array<bool, 256> t{};
    for (int b = 0x80; b < 0x100; ++b) t[static_cast<std::size_t>(b)] = true;
    if (escape) t['&'] = t['<'] = t['>'] = t['"'] = true;
    return t;
}
constexpr std::array<bool, 256> kSpecialEscaped = makeSpecial(true);
constexpr std::array<bool, 256> kSpecialPlain = makeSpecial(false);

// Writes `text` at `p` and returns the end.
template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// Writes the numeric character reference of `c` at `p` and returns the end.
char* putReference(char* p, char32_t c) {
    p = put(p, "&#");
    p = std::to_chars(p, p + 7, static_cast<std::uint32_t>(c)).ptr;
    *p = ';';
    return p + 1;
}

// The most bytes one byte of UTF-8 can become: a stray byte is U+FFFD,
// written "&#65533;".
constexpr std::size_t kMostBytesPerByte = 8;

}  // namespace

void appendPageText(std::string& out, std::string_view s, bool escapeMarkup) {
    const std::array<bool, 256>& special = escapeMarkup ? kSpecialEscaped : kSpecialPlain;
    const Cp1251Encoder& cp1251 = encoder();
    // Every cell of a page passes here. Plain ASCII goes across in one
    // piece; the rest is written into a small buffer in runs of
    // kChunkBytes bytes of text, so that each run costs one append whatever
    // it becomes.
    constexpr std::size_t kChunkBytes = 64;
    // The last character of a run may reach past it: room for its reference.
    char buffer[kChunkBytes * kMostBytesPerByte + sizeof "&#1114111;"];
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t plain = i;
        while (plain < s.size() && !special[static_cast<unsigned char>(s[plain])]) ++plain;
        out.append(s.data() + i, plain - i);
        i = plain;
        if (i == s.size()) break;
        char* p = buffer;
        const std::size_t chunkEnd = std::min(s.size(), i + kChunkBytes);
        while (i < chunkEnd) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                ++i;
                switch (b) {
                case '&': if (escapeMarkup) { p = put(p, "&amp;"); continue; } break;
                case '<': if (escapeMarkup) { p = put(p, "&lt;"); continue; } break;
                case '>': if (escapeMarkup) { p = put(p, "&gt;"); continue; } break;
                case '"': if (escapeMarkup) { p = put(p, "&quot;"); continue; } break;
                default: break;
                }
                *p++ = static_cast<char>(b);
                continue;
            }
            char32_t c = 0;
            std::size_t len = 0;
            // Cyrillic letters, the bulk of a Russian table's text, are
            // two-byte sequences: taken here without the general decoder.
            if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() &&
                (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
                c = (char32_t{b} & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
                len = 2;
            } else {
                const vel::Utf8Character character = vel::firstUtf8Character(s.substr(i));
                c = character.length != 0 ? character.codePoint : 0xFFFD;
                len = std::max<std::size_t>(character.length, 1);
            }
            i += len;
            char byte;
            if (cp1251.encode(c, byte))
                *p++ = byte;
            else
                p = putReference(p, c);
        }
        out.append(buffer, static_cast<std::size_t>(p - buffer));
    }
}

namespace {

// The name's bytes as they are; only its markup characters are escaped.
void appendRawName(std::string& out, std::string_view name) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && static_cast<unsigned char>(name[i]) < 0x80) continue;
        appendPageText(out, name.substr(start, i - start), true);
        if (i < name.size()) out += name[i];
        start = i + 1;
    }
}

}  // namespace

void appendPagePath(std::string& out, std::string_view path) {
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash - start);
        if (vel::isUtf8(name))
            appendPageText(out, name, true);
        else
            appendRawName(out, name);
        if (slash == std::string_view::npos) return;
        out += '/';
        start = slash + 1;
    }
}

}  // namespace page
