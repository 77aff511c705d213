// Text of a single-byte code page straight to a column block's form: each
// byte's UTF-8, with the block's escapes (grid_column.h), worked out once
// per code page from its characters, so that a record's bytes become the
// block's bytes without a UTF-8 copy between. A character of a single-byte
// code page converts on its own, which is what makes the table exact.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/code_pages/single_byte_tables.h"

namespace page::interactive {

class GridTextForms {
public:
    // Made once per code page by engine::singleByteTable.
    explicit GridTextForms(const engine::ByteCharacters& characters);

    // Writes the forms of `bytes` at `p`, which has room for
    // mostBytes(bytes.size()), and gives the end written; `escaped` is set
    // when a form is an escape, so that what was written is not the text's
    // UTF-8 itself.
    char* write(char* p, std::string_view bytes, bool& escaped) const {
        bool escapes = false;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Every form is copied whole, which is one store, and the end
            // moved on by its length.
            std::memcpy(p, forms_[byte].data(), kFormBytes);
            p += lengths_[byte];
            escapes |= escapes_[byte];
        }
        escaped = escapes;
        return p;
    }
    std::size_t mostBytes(std::size_t textBytes) const { return textBytes * longest_ + kFormBytes; }
    // The character of each byte; kNoCharacter where its UTF-8 is not one
    // character of the Basic Multilingual Plane.
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    const std::array<char32_t, 256>& characters() const { return characters_; }

private:
    // The room of a form, copied whole: more than the longest (a
    // character's UTF-8, or a two-byte escape).
    static constexpr std::size_t kFormBytes = 8;
    std::array<std::array<char, kFormBytes>, 256> forms_{};
    std::array<std::uint8_t, 256> lengths_{};
    std::array<bool, 256> escapes_{};
    std::array<char32_t, 256> characters_{};
    std::size_t longest_ = 1;
};

}  // namespace page::interactive
