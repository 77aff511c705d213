/*
 * Settles which code page number a table's text is read with: a nonzero header word wins, else the
 * sort order is looked up, and an unlisted one gives 437.
 */
#include "engine/drivers/paradox/paradox_code_page.h"

#include <array>

namespace engine::paradox {

namespace {

constexpr int kDosDefaultCodePage = 437;

struct SortOrderCodePage {
    std::uint8_t sortOrder;
    int codePage;
};

constexpr std::array<SortOrderCodePage, 13> kSortOrderCodePages{{
    {0x00, 437}, {0x0D, 852}, {0x14, 1051}, {0x4A, 737}, {0x54, 850}, {0x7D, 862}, {0x82, 865},
    {0xB7, 437}, {0xC0, 866}, {0xC6, 857}, {0xD0, 861}, {0xE6, 865}, {0xF0, 437},
}};

}  // namespace

int tableCodePage(std::uint16_t codePageWord, std::uint8_t sortOrder) {
    // With word 1252 the result is 1252 even for sort order 0xC0.
    if (codePageWord != 0) return codePageWord;
    for (const SortOrderCodePage& entry : kSortOrderCodePages)
        if (entry.sortOrder == sortOrder) return entry.codePage;
    return kDosDefaultCodePage;
}

}  // namespace engine::paradox
