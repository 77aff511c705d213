// The code page converter: our own tables byte by byte against the
// published mappings, the names users give code pages, and the refusal of a
// code page nothing can convert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/engine_error.h"

namespace {

using engine::CodePage;

// The characters of bytes 0x80-0xFF, one row of 16 per string, as the
// published charts show them.
struct PublishedUpperHalf {
    int number;
    std::vector<std::string> rows;
};

const std::vector<PublishedUpperHalf>& publishedUpperHalves() {
    static const std::vector<PublishedUpperHalf> halves = {
        {620, {
                  "ÇüéâäàąçêëèïîćÄĄ",  // 8_
                  "ĘęłôöĆûùŚÖÜ¢Ł¥śƒ",  // 9_
                  "ŹŻóÓńŃźż¿⌐¬½¼¡«»",  // A_
                  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",  // B_
                  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",  // C_
                  "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  // D_
                  "αßΓπΣσµτΦΘΩδ∞φε∩",  // E_
                  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",  // F_
              }},
        {895, {
                  "ČüéďäĎŤčěĚĹÍľĺÄÁ",  // 8_
                  "ÉžŽôöÓůÚýÖÜŠĽÝŘť",  // 9_
                  "áíóúňŇŮÔšřŕŔ¼§«»",  // A_
                  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",  // B_
                  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",  // C_
                  "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  // D_
                  "αßΓπΣσµτΦΘΩδ∞φε∩",  // E_
                  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",  // F_
              }},
        {868, {
                  "АБВГДЕЖЗИЙКЛМНОП",  // 8_
                  "РСТУФХЦЧШЩЪЫЬЭЮЯ",  // 9_
                  "абвгдежзийклмноп",  // A_
                  "рстуфхцчшщъыьэюя",  // B_
                  "└┴┬├─┼╣║╚╔╩╦╠═╬┐",  // C_
                  "░▒▓│┤№§╗╝┘┌█▄▌▐▀",  // D_
                  "αßΓπΣσµτΦΘΩδ∞φε∩",  // E_
                  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",  // F_
              }},
        {10006, {
                  "Ä¹²É³ÖÜ΅àâä΄¨çéè",  // 8_
                  "êë£™îï•½‰ôö¦€ùûü",  // 9_
                  "†ΓΔΘΛΞΠß®©ΣΪ§≠°·",  // A_
                  "Α±≤≥¥ΒΕΖΗΙΚΜΦΫΨΩ",  // B_
                  "άΝ¬ΟΡ≈Τ«»…\u00A0ΥΧΆΈœ",  // C_
                  "–―“”‘’÷ΉΊΌΎέήίόΏ",  // D_
                  "ύαβψδεφγηιξκλμνο",  // E_
                  "πώρστθωςχυζϊϋΐΰ\u00AD",  // F_
              }},
        {1051, {
                  "\u0080\u0081\u0082\u0083\u0084\u0085\u0086\u0087\u0088\u0089\u008A\u008B\u008C\u008D\u008E\u008F",  // 8_
                  "\u0090\u0091\u0092\u0093\u0094\u0095\u0096\u0097\u0098\u0099\u009A\u009B\u009C\u009D\u009E\u009F",  // 9_
                  "\u00A0ÀÂÈÊËÎÏ´ˋˆ¨˜ÙÛ₤",  // A_
                  "¯Ýý°ÇçÑñ¡¿¤£¥§ƒ¢",  // B_
                  "âêôûáéóúàèòùäëöü",  // C_
                  "ÅîØÆåíøæÄìÖÜÉïßÔ",  // D_
                  "ÁÃãÐðÍÌÓÒÕõŠšÚŸÿ",  // E_
                  "Þþ·µ¶¾—¼½ªº«■»±\uFFFD",  // F_
              }},
    };
    return halves;
}

TEST(CodePage, EveryByteOfTheCodePagesGlibcLacksAsPublished) {
    for (const PublishedUpperHalf& half : publishedUpperHalves()) {
        const CodePage* page = CodePage::find(half.number);
        ASSERT_NE(page, nullptr) << half.number;
        for (int row = 0; row < 8; ++row) {
            std::string bytes;
            for (int column = 0; column < 16; ++column) bytes += static_cast<char>(0x80 + row * 16 + column);
            EXPECT_EQ(page->toUtf8(bytes), half.rows[static_cast<std::size_t>(row)])
                << page->name() << ", bytes " << std::hex << 0x80 + row * 16;
        }
        std::string ascii;
        for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
        EXPECT_EQ(page->toUtf8(ascii), ascii) << page->name();
    }
}

TEST(CodePage, DosKamenickyIsOneTableUnderBothItsNumbers) {
    const std::string czech = "\x80\x9E\xA9\x96";  // ČŘřů
    EXPECT_EQ(CodePage::find(867)->toUtf8(czech), "ČŘřů");
    EXPECT_EQ(CodePage::find(895)->toUtf8(czech), "ČŘřů");
}

TEST(CodePage, LettersThatWaitForACombiningMarkAreNotLost) {
    // glibc holds a windows-1255 letter back until it sees whether a mark
    // follows; a letter alone must still come out.
    EXPECT_EQ(CodePage::find(1255)->toUtf8("\xE0\xE1"), "אב");
}

TEST(CodePage, UsersNameCodePagesByNumberNameOrIconvName) {
    const struct {
        const char* name;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"866", "\x80", "А"},          {"cp866", "\x80", "А"},        {"IBM866", "\x80", "А"},
        {"windows-1251", "\xC0", "А"}, {"Mazovia", "\x86", "ą"},      {"kamenicky", "\x80", "Č"},
        {"mac-greek", "\xE1", "α"},    {"KOI8-R", "\xE1", "А"},       {"utf-8", "\xD0\x90", "А"},
        {"BIG5", "\xA4\xA4", "中"},    {"ISO-8859-5", "\xB0", "А"},   {"hp-roman8", "\xEB", "Š"},
    };
    for (const auto& c : cases) {
        const CodePage* page = CodePage::named(c.name);
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->toUtf8(c.bytes), c.utf8) << c.name;
    }
    EXPECT_EQ(CodePage::named("no-such-code-page"), nullptr);
    EXPECT_EQ(CodePage::named(""), nullptr);
    EXPECT_EQ(CodePage::named("cp99999"), nullptr);
}

TEST(CodePage, ACodePageNothingConvertsIsAnEngineErrorNamingIt) {
    EXPECT_EQ(CodePage::find(4711), nullptr);
    try {
        CodePage::ofTable(4711, "/data/t.dbf");
        FAIL() << "no error";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::Unsupported);
        const std::string message = e.what();
        EXPECT_NE(message.find("code page 4711"), std::string::npos) << message;
        EXPECT_NE(message.find("/data/t.dbf"), std::string::npos) << message;
    }
}

// Bytes a Windows ANSI code page leaves undefined from 0x80 to 0x9F read as
// the C1 controls Windows reads them as, and are known to be undefined; no
// other byte is.
TEST(CodePage, WindowsCodePagesReadTheirUndefinedBytesAsWindowsDoes) {
    const struct {
        int codePage;
        const char* byte;
        const char* utf8;
        bool undefined;
    } cases[] = {
        {1252, "\x81", "\u0081", true},  {1252, "\x9D", "\u009D", true},  {1251, "\x98", "\u0098", true},
        {1250, "\x83", "\u0083", true},  {874, "\x81", "\u0081", true},   {1252, "\x80", "€", false},
        {1251, "\x99", "™", false},      {437, "\x81", "ü", false},        {866, "\x98", "Ш", false},
        {1253, "\xAA", "\uFFFD", false},  // not in the range Windows reads as controls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(static_cast<unsigned char>(*c.byte)));
        const CodePage& page = CodePage::get(c.codePage);
        EXPECT_EQ(page.toUtf8(c.byte), c.utf8);
        EXPECT_EQ(page.leavesUndefined(static_cast<unsigned char>(*c.byte)), c.undefined);
    }
}

TEST(CodePage, BrokenUtf8SequencesBecomeReplacementCharacters) {
    const CodePage& utf8 = CodePage::get(CodePage::kUtf8);
    EXPECT_EQ(utf8.toUtf8("a\xD0\x90" "b"), "aАb");
    EXPECT_EQ(utf8.toUtf8("a\xD0" "b\xC0\xAF"), "a\uFFFDb\uFFFD\uFFFD");
}

}  // namespace
