// UTF-8 text becoming windows-1251 page bytes.
#include <gtest/gtest.h>

#include "page/page_encoding.h"

namespace {

// Feeds UTF-8 to the page encoder and compares the bytes that come out. pageBytes collects
// appendPageText's output in a fresh string, escaping markup unless told otherwise. Paths go
// through appendPagePath instead, because a file name may hold bytes that are not UTF-8 and must
// then be kept rather than replaced.
std::string pageBytes(std::string_view utf8, bool escape = true) {
    std::string out;
    page::appendPageText(out, utf8, escape);
    return out;
}

}  // namespace

TEST(PageEncoding, CharactersOfTheCodePageBecomeItsBytes) {
    EXPECT_EQ(pageBytes("plain ASCII 123"), "plain ASCII 123");
    EXPECT_EQ(pageBytes("Чай ёЁ"), "\xD7\xE0\xE9 \xB8\xA8");
    EXPECT_EQ(pageBytes("€ №"), "\x88 \xB9");
    // windows-1251 reads its undefined 0x98 as U+0098, and so do browsers.
    EXPECT_EQ(pageBytes("\u0098"), "\x98");
}

// The reference carries the code point in decimal: 中 is U+4E2D, which gives 20013. é gets one too,
// since windows-1251 has no such letter.
TEST(PageEncoding, OtherCharactersBecomeNumericReferences) {
    EXPECT_EQ(pageBytes("₽"), "&#8381;");
    EXPECT_EQ(pageBytes("中文"), "&#20013;&#25991;");
    EXPECT_EQ(pageBytes("é"), "&#233;");
    EXPECT_EQ(pageBytes("😀"), "&#128512;");
}

// Each byte that cannot belong to a well-formed sequence is replaced on its own. ED may not be
// followed by A0, so the three bytes of the surrogate give three references, not one.
TEST(PageEncoding, MalformedUtf8BecomesTheReplacementCharacter) {
    struct Case { const char* name; std::string input; std::string expected; };
    const Case cases[] = {
        {"lone continuation byte", "a\x80z", "a&#65533;z"},
        {"cut-off sequence at the end", "a\xD0", "a&#65533;"},
        {"overlong slash", "\xC0\xAF", "&#65533;&#65533;"},
        {"surrogate", "\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
        {"beyond U+10FFFF", "\xF5\x80\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},
    };
    for (const Case& c : cases) EXPECT_EQ(pageBytes(c.input), c.expected) << c.name;
}

TEST(PageEncoding, MarkupIsEscapedOnlyWhenAsked) {
    EXPECT_EQ(pageBytes("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(pageBytes("<td>\"&\"</td>", false), "<td>\"&\"</td>");
    EXPECT_EQ(pageBytes("line\r\nbreak"), "line\r\nbreak");
}

TEST(PageEncoding, LongTextsComeOutWholeAcrossEveryLengthAndMix) {
    // Long texts are converted in runs; a character may straddle two runs
    // and the longest forms must fit wherever they fall.
    struct Piece { std::string utf8, page; };
    // Every piece is a whole character or a byte that is never valid, so neighbours cannot combine
    // and the expected page is the plain concatenation. The byte FF grows most, from one byte to
    // eight.
    const Piece pieces[] = {{"a", "a"}, {"Ч", "\xD7"}, {"\xFF", "&#65533;"}, {"\xF4\x8F\xBF\xBF", "&#1114111;"},
                            {"\"", "&quot;"}, {"中", "&#20013;"}};
    for (std::size_t length = 1; length < 200; ++length) {
        for (std::size_t mix = 0; mix < std::size(pieces); ++mix) {
            std::string input, expected;
            // With length 7 and mix 0 the pieces are four a, one Ч, one a and then U+10FFFF. The 6
            // in the index is the number of pieces and must change with the table.
            for (std::size_t i = 0; i < length; ++i) {
                // Mostly one piece, every fifth another, the last the longest.
                const Piece& piece = i + 1 == length ? pieces[3] : pieces[i % 5 == 4 ? (mix + 1) % 6 : mix];
                input += piece.utf8;
                expected += piece.page;
            }
            ASSERT_EQ(pageBytes(input), expected) << length << " pieces, mix " << mix;
        }
    }
}

TEST(PageEncoding, APathNameThatIsNotUtf8GoesIntoThePageByteForByte) {
    struct Case { const char* name; std::string path; std::string expected; };
    // Folders and file name are judged separately: in the mixed path the UTF-8 folder is converted
    // while the name after it keeps its raw bytes. Markup is escaped in both kinds.
    const Case cases[] = {
        {"UTF-8 path", "/home/Чай/t.dbf", "/home/\xD7\xE0\xE9/t.dbf"},
        {"windows-1251 name", "/tmp/\xCF\xF0\xE8.dbf", "/tmp/\xCF\xF0\xE8.dbf"},
        // "Жё" in windows-1251 happens to be well-formed UTF-8 (U+01B8):
        // a name is judged whole, so its other bytes decide.
        {"windows-1251 name holding a UTF-8 pair", "/tmp/\xC6\xB8\xEB.db", "/tmp/\xC6\xB8\xEB.db"},
        {"UTF-8 folder, windows-1251 name", "/Чай/\xD7\xE0\xE9.dbf", "/\xD7\xE0\xE9/\xD7\xE0\xE9.dbf"},
        {"markup in a raw name is still escaped", "/t/<\xCF>&.dbf", "/t/&lt;\xCF&gt;&amp;.dbf"},
        {"UTF-8 name of a character the page lacks", "/t/中.dbf", "/t/&#20013;.dbf"},
    };
    for (const Case& c : cases) {
        std::string out;
        page::appendPagePath(out, c.path);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}
