// Text of a single-byte code page straight to UTF-8 through one table of
// 256 UTF-8 forms, worked out once per code page by the code page's own
// converter, so that both give the same text. A character of a single-byte
// code page converts on its own, which is what makes the table exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/code_pages/single_byte_tables.h"

namespace exports {

class SingleByteUtf8 {
public:
    // Made once per code page by engine::singleByteTable.
    explicit SingleByteUtf8(const engine::ByteCharacters& characters);

    // Appends the UTF-8 of `bytes`. False when the text holds a character
    // a text format may have to quote or escape: a control character, DEL,
    // '"', ',' or '\\'.
    bool append(std::string& out, std::string_view bytes) const;

private:
    struct Form {
        char bytes[4] = {};
        std::uint8_t length = 0;
    };
    std::array<Form, 256> forms_;
    std::array<bool, 256> special_{};
};

}  // namespace exports
