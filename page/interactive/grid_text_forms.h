// Text of a single-byte code page straight to a column block's form: each
// byte's UTF-8, with the block's escapes (grid_column.h), worked out once
// per code page from its characters, so that a record's bytes become the
// block's bytes without a UTF-8 copy between. A character of a single-byte
// code page converts on its own, which is what makes the table exact.
#pragma once

#include <array>
#include <string_view>

#include "common/byte_forms.h"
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
    char* write(char* p, std::string_view bytes, bool& escaped) const { return forms_.write(p, bytes, escaped); }
    std::size_t mostBytes(std::size_t textBytes) const { return forms_.mostBytes(textBytes); }
    // The character of each byte; kNoCharacter where its UTF-8 is not one
    // character of the Basic Multilingual Plane.
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    const std::array<char32_t, 256>& characters() const { return characters_; }

private:
    // Each byte's form, marked where it is an escape.
    vel::ByteFormTable forms_;
    std::array<char32_t, 256> characters_{};
};

}  // namespace page::interactive
