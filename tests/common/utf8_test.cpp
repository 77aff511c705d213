// The one UTF-8 reader and writer every layer shares: what it takes for a
// character and what it refuses decides what the page shows and what a
// message escapes.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace {

TEST(Utf8, ReadsCharactersAndRefusesWhatIsNone) {
    struct Case {
        const char* name;
        std::string bytes;
        char32_t codePoint;
        std::size_t length;  // 0: no character
    };
    const Case cases[] = {
        {"ASCII", "A!", U'A', 1},
        {"NUL", std::string(1, '\0'), 0, 1},
        {"two bytes, smallest", "\xC2\x80", 0x80, 2},
        {"two bytes", "\xD0\x90x", U'А', 2},
        {"three bytes, largest", "\xEF\xBF\xBF", 0xFFFF, 3},
        {"four bytes, largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"overlong two bytes", "\xC0\xAF", 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte of no sequence", "\xF8\x88\x80\x80\x80", 0, 0},
        {"stray continuation byte", "\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"continuation missing", "\xE2(\xAC", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vel::Utf8Character read = vel::firstUtf8Character(c.bytes);
        EXPECT_EQ(read.length, c.length);
        if (c.length != 0) {
            EXPECT_EQ(read.codePoint, c.codePoint);
        }
    }
}

TEST(Utf8, TextIsUtf8OnlyWhenEveryCharacterIs) {
    EXPECT_TRUE(vel::isUtf8(""));
    EXPECT_TRUE(vel::isUtf8("plain, Чай, \xF0\x9F\x98\x80"));
    EXPECT_FALSE(vel::isUtf8("ends cut \xD0"));
    EXPECT_FALSE(vel::isUtf8("\xC0\xAF overlong at the start"));
    EXPECT_FALSE(vel::isUtf8("Windows-1251 \xD7\xE0\xE9"));
}

TEST(Utf8, EveryLengthWrittenReadsBackAsTheSameCharacter) {
    for (const char32_t c : {char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFD},
                             char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string bytes;
        vel::appendUtf8Character(bytes, c);
        const vel::Utf8Character read = vel::firstUtf8Character(bytes);
        EXPECT_EQ(read.codePoint, c);
        EXPECT_EQ(read.length, bytes.size());
    }
}

}  // namespace
