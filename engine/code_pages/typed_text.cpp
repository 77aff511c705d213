#include "engine/code_pages/typed_text.h"

#include <iconv.h>

#include <array>

#include "common/secret.h"
#include "common/utf8.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Through iconv, for the multi-byte code pages.
std::optional<std::string> iconvForm(const CodePage& codePage, std::string_view utf8) {
    const std::string name = "CP" + std::to_string(codePage.number());
    iconv_t cd = ::iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(utf8);
    std::string out(in.size() * 4 + 4, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const bool whole = ::iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1) && fromLeft == 0;
    ::iconv_close(cd);
    vel::wipe(in.data(), in.size());
    std::optional<std::string> result;
    if (whole) result = out.substr(0, out.size() - toLeft);
    vel::wipe(out.data(), out.size());
    return result;
}

}  // namespace

std::optional<std::string> typedTextIn(const CodePage& codePage, std::string_view utf8) {
    if (!vel::isUtf8(utf8) || codePage.number() == CodePage::kUtf8) return std::string(utf8);
    if (!codePage.isSingleByte()) return iconvForm(codePage, utf8);
    // The character each byte reads as; a byte the code page leaves
    // undefined reads as none.
    std::array<char32_t, 256> read{};
    for (unsigned b = 0; b < read.size(); ++b) {
        const std::string character = codePage.toUtf8(std::string(1, static_cast<char>(b)));
        const vel::Utf8Character c = vel::firstUtf8Character(character);
        read[b] = c.length == character.size() ? c.codePoint : kReplacement;
    }
    std::string bytes;
    bytes.reserve(utf8.size());  // never moved, so no copy is left behind
    for (std::size_t i = 0; i < utf8.size();) {
        const vel::Utf8Character c = vel::firstUtf8Character(utf8.substr(i));
        i += c.length;
        unsigned b = 0;
        while (b < read.size() && (read[b] != c.codePoint || c.codePoint == kReplacement)) ++b;
        if (b == read.size()) {
            vel::wipe(bytes.data(), bytes.size());
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

}  // namespace engine
