// The order of a table's text: keys written without the collator, for text
// of letters it weighs one by one, are its own keys byte for byte, in every
// language a table's code page names, for a table of cases, random text and
// every text of the real tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/ttable.h"
#include "page/cell_text.h"
#include "page/interactive/grid_text_forms.h"
#include "page/interactive/text_order.h"
#include "support/real_table_files.h"

using namespace page::interactive;
namespace fs = std::filesystem;

namespace {

// Every language a code page names, the root order, and two whose rules
// join or part Latin letters.
const std::vector<std::string> kLanguages = {"",   "ru", "uk", "el", "tr", "he", "ar", "vi", "th",
                                             "ja", "zh", "ko", "zh-Hant", "is", "da", "cs"};

// Compares every text's key with the collator's own; the number of texts
// that had a quick key.
int expectCollatorsKeys(const std::string& language, const std::vector<std::string>& texts) {
    TextOrder quick(language);
    TextOrder collator(language, TextOrder::Keys::CollatorOnly);
    int quickKeys = 0;
    std::string key, expected;
    for (const std::string& text : texts) {
        collator.key(expected, text);
        if (quick.quickKey(key, text)) {
            ++quickKeys;
            EXPECT_EQ(key, expected) << "language '" << language << "', text '" << text << "'";
        }
        quick.key(key, text);
        EXPECT_EQ(key, expected) << "language '" << language << "', text '" << text << "'";
    }
    return quickKeys;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(TextOrder, QuickKeysAreTheCollatorsOwnForATableOfCases) {
    const std::vector<std::string> quickTexts = {
        "Tea", "tea", "TEA", "Coffee 12", "a", "Z", "0", "x y", "A&B", "\"q\"", "5%", "x-y_z.w,v;u:t!s?r",
        "\xD0\xA7\xD0\xB0\xD0\xB9 premium 42",                       // Чай premium 42
        "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",          // Молоко
        repeated("ab", 40), repeated("Z", 300),
        // Accented letters and the numero sign, weighed as two letters.
        "caf\xC3\xA9", "\xD0\xB7\xD0\xB5\xD0\xBB\xD1\x91\xD0\xBD\xD1\x8B\xD0\xB9",  // café, зелёный
        "\xE2\x84\x96 5", "\xD0\x81\xD0\xB6 \xE2\x84\x96\xE2\x84\x96", repeated("\xD1\x91", 80),  // № 5, Ёж №№
        repeated("e", 70) + "\xC3\xA9" + repeated("e", 34) + "\xC3\xA8",
    };
    const std::vector<std::string> otherTexts = {
        "", "cafe\xCC\x81",                                             // café, combined
        "\xD0\xB8\xCC\x86",                                           // и with a combining breve
        "\xE4\xB8\xAD\xE6\x96\x87", "\xED\x95\x9C", "\xC3\x9F", "\xC3\xA6", "\xC4\xB0i\xC4\xB1I",
        "Aarhus", "aa", "chata", "cihla", "tab\there", "back\\slash", "x<y", "\xF0\x9F\x98\x80 smile",
        std::string("nul\0inside", 10), "\xFF\xFE broken", "\xD0", repeated("abc", 400),
        repeated("\xD0\xB0", 511) + "\xD0\xB1",  // the 1,024-byte cut inside a letter's bytes
        repeated("\xD0\xB0", 600),
    };
    for (const std::string& language : kLanguages) {
        SCOPED_TRACE(language);
        expectCollatorsKeys(language, otherTexts);
        const int quick = expectCollatorsKeys(language, quickTexts);
        if (language.empty() || language == "ru") {
            EXPECT_EQ(quick, static_cast<int>(quickTexts.size())) << "letters weighed alone had no quick key";
        }
    }
    // A combining mark is weighed with the letter before it: never quick.
    std::string key;
    EXPECT_FALSE(TextOrder("").quickKey(key, "cafe\xCC\x81"));
    EXPECT_FALSE(TextOrder("", TextOrder::Keys::CollatorOnly).quickKey(key, "Tea"));
}

TEST(TextOrder, QuickKeysAreTheCollatorsOwnForRandomText) {
    // Letters of many scripts, accents alone and joined, signs, digits,
    // blanks and controls.
    const std::vector<std::string> letters = {
        "a", "b", "z", "A", "Q", "0", "7", " ", "-", ".", "'", "&", "%", "\t", "\\",
        "\xD0\xB0", "\xD0\x91", "\xD1\x8F", "\xD1\x91", "\xD0\x81", "\xD0\xB9", "\xD1\x96",  // а Б я ё Ё й і
        "\xCE\xB1", "\xCE\xA9", "\xCE\xAC",                                              // α Ω ά
        "\xC3\xA9", "\xC3\x85", "\xC3\xB8", "\xC3\xBE", "\xC4\xB1", "\xC4\xB0", "\xC5\x9F",  // é Å ø þ ı İ ş
        "\xCC\x81", "\xCC\x88", "\xE2\x84\x96", "\xE2\x82\xAC", "\xE2\x80\x94",            // ́ ̈ № € —
        "\xD7\x90", "\xD8\xA8", "\xE0\xB8\x81", "\xE0\xB9\x80", "\xE4\xB8\xAD", "\xE3\x81\x82", "\xE3\x83\xBC",
        "\xED\x95\x9C", "\xE1\xBB\x87",                                                    // ש ب ก เ 中 あ ー 한 ệ
    };
    std::uint32_t state = 2027;
    const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        // Mostly of a few letters, so that many are quick; some of many.
        const std::size_t pool = i % 3 == 0 ? letters.size() : 12 + i % 10;
        const std::size_t length = i % 50 == 0 ? 40 + next() % 500 : next() % 12;
        std::string text;
        for (std::size_t j = 0; j < length; ++j) text += letters[(next() + i) % pool];
        texts.push_back(text);
    }
    // Greek, Hebrew, Vietnamese and Thai text is normalised before it is
    // weighed, or its punctuation set aside: none of it is quick there.
    for (const std::string& language : kLanguages) {
        SCOPED_TRACE(language);
        const int quick = expectCollatorsKeys(language, texts);
        if (language == "" || language == "ru" || language == "tr" || language == "da") {
            EXPECT_GT(quick, 100);
        }
    }
}

TEST(TextOrder, QuickKeysAreTheCollatorsOwnForEveryTextOfTheRealTables) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<fs::path> tables = testing_support::realTableFiles(".dbf");
    for (const fs::path& table : testing_support::realTableFiles(".db")) tables.push_back(table);
    int quickKeys = 0;
    for (const fs::path& path : tables) {
        SCOPED_TRACE(path.string());
        engine::TTable table;
        table.SetTableName(path.string());
        std::vector<std::string> texts;
        try {
            table.Open();
            const std::unique_ptr<engine::TableDriver> cursor = table.Cursor();
            engine::Value value;
            for (bool more = cursor->first(); more; more = cursor->next())
                for (int i = 0; i < table.FieldCount(); ++i) {
                    if (!page::showsTextAsIs(table.Fields(i).Definition().type)) continue;
                    cursor->read(static_cast<std::size_t>(i), value);
                    if (!value.isNull()) texts.emplace_back(page::textAsShown(value));
                }
        } catch (const std::exception&) {
            // A table that cannot be read has no page to sort.
        }
        quickKeys += expectCollatorsKeys(languageOfCodePage(table.Facts().codePageNumber), texts);
    }
    EXPECT_GT(quickKeys, 10000);
}

// Text of a single-byte code page keyed from its bytes gets the key of its
// UTF-8, quick or not: random bytes of every code page a language is named
// by, the bytes that stand for no character among them.
TEST(TextOrder, KeysOfSingleByteTextAreThoseOfItsUtf8) {
    std::uint32_t state = 99;
    const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    int quickKeys = 0;
    for (const int number : {1251, 866, 1252, 1250, 1254, 1257, 437, 850}) {
        const engine::CodePage& codePage = engine::CodePage::get(number);
        const auto* forms = engine::singleByteTable<GridTextForms>(codePage);
        ASSERT_NE(forms, nullptr);
        TextOrder order(languageOfCodePage(number));
        order.awaitLetters();
        TextOrder collator(languageOfCodePage(number), TextOrder::Keys::CollatorOnly);
        std::string key, expected;
        for (int i = 0; i < 2000; ++i) {
            std::string bytes;
            // Mostly letters and blanks of the upper half, or of ASCII.
            const std::size_t length = i % 40 == 0 ? 200 + next() % 200 : next() % 15;
            for (std::size_t j = 0; j < length; ++j)
                bytes += static_cast<char>(i % 3 == 0 ? 0x20 + next() % 0xE0 : (i % 3 == 1 ? 0xC0 + next() % 0x40 : 'a' + next() % 26));
            collator.key(expected, codePage.toUtf8(bytes));
            if (!order.quickKeyOfBytes(key, bytes, forms->characters())) continue;
            ++quickKeys;
            EXPECT_EQ(key, expected) << "code page " << number << ", text " << i;
        }
    }
    EXPECT_GT(quickKeys, 4000);
}
