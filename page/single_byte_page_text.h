// Text of a single-byte code page straight to page bytes: every byte has
// one page form (its windows-1251 byte, a character reference, or a markup
// entity), worked out once per code page from the general path (the code
// page's UTF-8, then appendPageText), so the two give the same bytes. Each
// character of a single-byte code page converts on its own, which is what
// makes the byte-by-byte table exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/code_pages/single_byte_tables.h"

namespace page {

class SingleBytePageText {
public:
    // Made once per code page by engine::singleByteTable.
    explicit SingleBytePageText(const engine::ByteCharacters& characters);

    // Writes `bytes` at `p` as escaped page text, up to the first byte
    // whose character is U+0000 (where the text as shown ends), and gives
    // the end written. `p` has room for mostBytes(bytes.size()).
    char* write(char* p, std::string_view bytes) const;
    std::size_t mostBytes(std::size_t textBytes) const { return textBytes * longestForm_ + kMostFormBytes; }

private:
    // Long enough for the reference of any character: "&#1114111;".
    static constexpr std::size_t kMostFormBytes = 10;
    struct Form {
        char bytes[kMostFormBytes] = {};
        std::uint8_t length = 0;
        bool endsText = false;
    };
    std::array<Form, 256> forms_;
    // The page byte of each byte whose form is one byte; 0 for the others.
    std::array<char, 256> oneByte_{};
    std::size_t longestForm_ = 1;
};

}  // namespace page
