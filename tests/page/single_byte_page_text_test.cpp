// Text of a single-byte code page goes to the page through one table per
// code page; the general path goes through UTF-8. For every single-byte code
// page the engine knows, every byte, alone and in one text with all the
// others, must give the same page bytes both ways.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/stored_field.h"
#include "engine/drivers/dbase/dbase_code_pages.h"
#include "engine/drivers/paradox/paradox_code_page.h"
#include "page/cell_text.h"
#include "page/page_encoding.h"
#include "page/single_byte_page_text.h"

namespace {

// The code pages tables name (dBASE language ids, Paradox sort orders),
// the engine's own tables and the ones users name by a word.
std::set<int> knownCodePages() {
    std::set<int> numbers = {437,  737,  850,  852,  855,  857,  860,   861,   862,   863,   864,  865,
                             866,  869,  874,  1250, 1251, 1252, 1253,  1254,  1255,  1256,  1257, 1258,
                             620,  895,  868,  1051, 10000, 10006, 10007, 10029, 20866};
    for (int id = 0; id < 256; ++id) {
        if (const int number = engine::dbase::codePageOfLanguageId(static_cast<std::uint8_t>(id))) numbers.insert(number);
        numbers.insert(engine::paradox::tableCodePage(0, static_cast<std::uint8_t>(id)));
    }
    return numbers;
}

// The general path: the code page's UTF-8, shown up to its first NUL,
// escaped into windows-1251.
std::string generalPageText(const engine::CodePage& codePage, const std::string& bytes) {
    engine::Value value;
    const std::string utf8 = codePage.toUtf8(bytes);
    value.setText(utf8);
    std::string out;
    page::appendPageText(out, page::textAsShown(value), true);
    return out;
}

std::string written(const page::SingleBytePageText& table, const std::string& bytes) {
    std::string out(table.mostBytes(bytes.size()), '\0');
    out.resize(static_cast<std::size_t>(table.write(out.data(), bytes) - out.data()));
    return out;
}

// What `write` writes into exactly `room` bytes of their own, so that the
// sanitizers see a block or a form copied past the room.
template <typename Write>
std::string inRoom(std::size_t room, const Write& write) {
    std::vector<char> bytes(room);
    return {bytes.data(), write(bytes.data())};
}

}  // namespace

TEST(SingleBytePageText, EveryByteOfEveryKnownCodePageGivesTheGeneralPageText) {
    int singleByte = 0;
    for (const int number : knownCodePages()) {
        const engine::CodePage* codePage = engine::CodePage::find(number);
        if (!codePage || !codePage->isSingleByte()) continue;
        ++singleByte;
        SCOPED_TRACE(codePage->name());
        const page::SingleBytePageText* table = engine::singleByteTable<page::SingleBytePageText>(*codePage);
        ASSERT_NE(table, nullptr);
        std::string all;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(written(*table, byte), generalPageText(*codePage, byte)) << "byte " << b;
            if (b != 0) all += byte;
        }
        // Every byte after every other one, then a NUL that ends the text.
        all += std::string("\0tail", 5);
        EXPECT_EQ(written(*table, all), generalPageText(*codePage, all));
    }
    EXPECT_GT(singleByte, 20) << "the code pages were not found";
}

TEST(SingleBytePageText, MultiByteCodePagesHaveNone) {
    for (const int number : {932, 936, 949, 950, engine::CodePage::kUtf8}) {
        const engine::CodePage* codePage = engine::CodePage::find(number);
        if (codePage) {
            EXPECT_EQ(engine::singleByteTable<page::SingleBytePageText>(*codePage), nullptr) << number;
        }
    }
}

// Text is taken in blocks where it stands for itself, and may read a
// field's bytes past its end. Random fields of bytes that stand for
// themselves, markup, NULs, blanks and upper-half bytes, at every length
// and alignment, must give the general path's text, for code pages that
// are the page's own (blocks with few bytes of their own), share only ASCII
// with it (the whole upper half), or are converted byte by byte.
TEST(SingleBytePageText, TextInFieldsGivesTheGeneralPageTextWhateverItsBytes) {
    const std::string kinds[] = {"abcXYZ019 ", "\"&<>", std::string(1, '\0'), "  ", "\x98\xC0\xE9\xFF\x80\xA0\xB9"};
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525 + 1013904223;
        return seed >> 8;
    };
    for (const int number : {1251, 866, 437, 1252}) {
        const engine::CodePage& codePage = engine::CodePage::get(number);
        SCOPED_TRACE(codePage.name());
        const page::SingleBytePageText& table = *engine::singleByteTable<page::SingleBytePageText>(codePage);
        for (int round = 0; round < 4000; ++round) {
            const std::size_t width = next() % 80;
            // Mostly one kind of byte at a time, so that long runs and dense
            // blocks both come up.
            std::string field;
            const std::string* kind = &kinds[0];
            while (field.size() < width) {
                if (next() % 8 == 0) kind = &kinds[next() % std::size(kinds)];
                field += (*kind)[next() % kind->size()];
            }
            const std::size_t length = width == 0 ? 0 : next() % (width + 1);
            const std::string_view text(field.data(), length);

            ASSERT_EQ(inRoom(table.mostBytes(width), [&](char* p) { return table.write(p, text, width); }),
                      generalPageText(codePage, std::string(text)))
                << "field " << testing::PrintToString(field);

            const engine::Bytes bytes(reinterpret_cast<const std::uint8_t*>(field.data()), field.size());
            const std::string_view padded = engine::blankPaddedText(bytes);
            const std::string_view trimmed = engine::withoutTrailingBlanks(bytes);
            ASSERT_EQ(inRoom(table.mostBytes(width),
                             [&](char* p) { return table.writeBlankPadded(p, trimmed, width); }),
                      generalPageText(codePage, std::string(padded)))
                << "field " << testing::PrintToString(field);
        }
    }
}
