// Our own tables for the code pages glibc's iconv lacks (Mazovia,
// Kamenicky, MIK, Mac Greek); code_page.h builds its converters from them.
#pragma once

#include <array>
#include <string_view>

namespace engine {

// The characters of bytes 0x80-0xFF, in order.
using UpperHalf = std::array<char32_t, 128>;

struct OwnCodePage {
    std::string_view name;
    UpperHalf upperHalf;
};

// Code page `number` when it is one of ours; nullptr otherwise.
const OwnCodePage* ownCodePage(int number);

}  // namespace engine
