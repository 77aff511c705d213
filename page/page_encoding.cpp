#include "page/page_encoding.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "engine/code_page.h"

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
            char32_t c = 0;
            std::size_t len = 0;
            if (decode(utf8, 0, c, len) && c != 0xFFFD && c < bmp_.size()) bmp_[c] = static_cast<char>(b);
        }
    }

    bool encode(char32_t c, char& byte) const {
        if (c >= bmp_.size() || bmp_[c] == 0) return false;
        byte = bmp_[c];
        return true;
    }

    // Decodes one UTF-8 sequence at `pos`; false for a malformed one.
    static bool decode(std::string_view s, std::size_t pos, char32_t& c, std::size_t& len) {
        const auto b0 = static_cast<unsigned char>(s[pos]);
        std::size_t need;
        char32_t min;
        if (b0 >= 0xC2 && b0 <= 0xDF) { need = 1; c = b0 & 0x1F; min = 0x80; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) { need = 2; c = b0 & 0x0F; min = 0x800; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { need = 3; c = b0 & 0x07; min = 0x10000; }
        else return false;
        if (pos + need >= s.size()) return false;
        for (std::size_t i = 1; i <= need; ++i) {
            const auto b = static_cast<unsigned char>(s[pos + i]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        len = need + 1;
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

void appendReference(std::string& out, char32_t c) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c));
    out += "&#";
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
    out += ';';
}

// Converts the run of characters outside ASCII that starts at `i` (a word
// of Cyrillic letters, say) and returns where it ends. Its bytes are
// gathered before they are appended, one string call per run instead of one
// per letter; bytes that are not UTF-8 become U+FFFD.
std::size_t appendNonAsciiRun(std::string& out, std::string_view s, std::size_t i, const Cp1251Encoder& cp1251) {
    char run[64];
    std::size_t n = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x80) {
        char32_t c = 0;
        std::size_t len = 0;
        if (!Cp1251Encoder::decode(s, i, c, len)) {
            c = 0xFFFD;
            len = 1;
        }
        i += len;
        char byte;
        if (cp1251.encode(c, byte)) {
            run[n++] = byte;
            if (n < sizeof run) continue;
            out.append(run, n);
        } else {
            out.append(run, n);
            appendReference(out, c);
        }
        n = 0;
    }
    out.append(run, n);
    return i;
}

}  // namespace

void appendPageText(std::string& out, std::string_view s, bool escapeMarkup) {
    const std::array<bool, 256>& special = escapeMarkup ? kSpecialEscaped : kSpecialPlain;
    const Cp1251Encoder& cp1251 = encoder();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!special[b]) {
            ++i;
            continue;
        }
        if (i > start) out.append(s.data() + start, i - start);
        switch (b) {
        case '&': out += "&amp;"; ++i; break;
        case '<': out += "&lt;"; ++i; break;
        case '>': out += "&gt;"; ++i; break;
        case '"': out += "&quot;"; ++i; break;
        default: i = appendNonAsciiRun(out, s, i, cp1251);
        }
        start = i;
    }
    out.append(s.data() + start, s.size() - start);
}

}  // namespace page
