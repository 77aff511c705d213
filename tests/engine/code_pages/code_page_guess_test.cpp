// The code page guess: a sample of each family's text in each of its code
// pages comes back as that code page; a label is checked against the bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "support/test_support.h"

namespace {

using engine::CodePage;
using engine::CodePageGuess;

int guessed(const std::vector<std::string>& texts, int fallback = 1251) {
    CodePageGuess guess;
    for (const std::string& text : texts) guess.add(text);
    return guess.best(CodePage::get(fallback), false, CodePageGuess::Base::Level).number();
}

const std::vector<std::string> kRussian = {"Съешь же ещё этих мягких французских булок", "да выпей чаю",
                                           "ИВАНОВ ПЁТР", "улица Ленина"};
const std::vector<std::string> kPolish = {"Zażółć gęślą jaźń", "Łódź", "Świętokrzyska"};
const std::vector<std::string> kCzech = {"Příliš žluťoučký kůň úpěl ďábelské ódy", "Řeka"};
const std::vector<std::string> kWestern = {"Café Müller", "Straße", "niño", "Français"};
const std::vector<std::string> kGreek = {"Καλημέρα κόσμε", "Αθήνα", "ΟΔΟΣ"};
const std::vector<std::string> kChinese = {"台北縣永和", "電話號碼", "出生日期"};
const std::vector<std::string> kSimplified = {"北京市朝阳区", "电话号码", "出生日期"};
const std::vector<std::string> kJapanese = {"こんにちは世界", "東京都", "カタカナ"};

TEST(CodePageGuess, EachFamilysTextComesBackAsItsCodePage) {
    const struct {
        const std::vector<std::string>* text;
        const char* iconvName;
        int codePage;
    } cases[] = {
        {&kRussian, "CP866", 866},      {&kRussian, "CP1251", 1251},  {&kRussian, "KOI8-R", 20866},
        {&kPolish, "CP852", 852},       {&kPolish, "CP1250", 1250},   {&kCzech, "CP852", 852},
        {&kCzech, "CP1250", 1250},      {&kWestern, "CP437", 437},    {&kWestern, "CP1252", 1252},
        {&kGreek, "CP737", 737},        {&kGreek, "CP1253", 1253},    {&kChinese, "BIG5", 950},
        {&kSimplified, "GBK", 936},     {&kJapanese, "SHIFT_JIS", 932}, {&kRussian, "UTF-8", CodePage::kUtf8},
    };
    for (const auto& c : cases) {
        std::vector<std::string> bytes;
        for (const std::string& line : *c.text) bytes.push_back(testing_support::encodedIn(line, c.iconvName));
        EXPECT_EQ(guessed(bytes), c.codePage) << c.iconvName << " " << (*c.text)[0];
    }
}

TEST(CodePageGuess, PolishAndCzechDosPagesOfTheirOwn) {
    // "Zażółć gęślą jaźń" in Mazovia, "Příliš žluťoučký kůň" in Kamenický.
    EXPECT_EQ(guessed({"Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4", "\x9C\xA2" "d\xA6"}), 620);
    EXPECT_EQ(guessed({"P\xA9\xA1li\xA8 \x91lu\x9Fou\x87k\x98 k\x96\xA4", "\x9E" "eka \x87" "e\x88tina"}), 895);
}

// A table that names no code page keeps the default unless its text is
// clearly in another: short Russian words, and random Cyrillic letters in
// words of any case, stay windows-1251; the same letters in KOI8-R, once
// there are enough of them, do not.
TEST(CodePageGuess, TheDefaultGivesWayOnlyToTextClearlyElsewhere) {
    const auto chosen = [](const std::vector<std::string>& texts) {
        CodePageGuess guess;
        for (const std::string& text : texts) guess.add(text);
        return guess.best(CodePage::get(1251)).number();
    };
    for (const char* word : {"Да", "Цена", "ул.", "Ёж", "Юг", "ИТОГО", "Щи"})
        EXPECT_EQ(chosen({testing_support::encodedIn(word, "CP1251")}), 1251) << word;
    std::mt19937 random(26);
    const std::u32string letters = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    for (int sample = 0; sample < 300; ++sample) {
        std::vector<std::string> words(1 + random() % 40);
        for (std::string& word : words) {
            const bool capitals = random() % 3 == 0;
            std::string text;
            for (std::size_t n = 2 + random() % 9; n > 0; --n)
                vel::appendUtf8Character(text, letters[random() % 33 + (capitals ? 33 : 0)]);
            word = testing_support::encodedIn(text, "CP1251");
        }
        EXPECT_EQ(chosen(words), 1251) << "sample " << sample;
    }
    std::vector<std::string> koi8;
    for (int i = 0; i < 6; ++i)
        for (const std::string& line : kRussian) koi8.push_back(testing_support::encodedIn(line, "KOI8-R"));
    EXPECT_EQ(chosen(koi8), 20866);
}

TEST(CodePageGuess, TextWithoutHighBytesKeepsTheFallback) {
    EXPECT_EQ(guessed({"PLAIN", "ascii text"}, 437), 437);
    EXPECT_EQ(guessed({}, 1251), 1251);
}

TEST(CodePageGuess, ALabelIsContradictedOnlyByBytesItCannotHold) {
    CodePageGuess guess;
    guess.add("caf\x81");  // 0x81: no windows-1252 character, ü in 437
    EXPECT_TRUE(guess.contradicts(CodePage::get(1252)));
    EXPECT_FALSE(guess.contradicts(CodePage::get(437)));
    CodePageGuess cyrillic;
    cyrillic.add(testing_support::encodedIn("Москва", "CP1251"));
    EXPECT_FALSE(cyrillic.contradicts(CodePage::get(1251)));
    EXPECT_FALSE(cyrillic.contradicts(CodePage::get(866)));  // every byte means something in 866
}

// A single-byte code page is scored from the counts of bytes and pairs of
// bytes: the score of decoding the sample text by text, whatever the text
// and whichever the code page, Greek final sigmas, Mazovia and KOI8-R
// included.
TEST(CodePageGuess, ASingleBytePageScoresAsItsDecodedText) {
    const struct {
        const std::vector<std::string>* text;
        const char* iconvName;
    } encoded[] = {{&kRussian, "CP1251"}, {&kRussian, "CP866"}, {&kRussian, "KOI8-R"}, {&kPolish, "CP1250"},
                   {&kCzech, "CP852"},    {&kWestern, "CP1252"}, {&kWestern, "CP437"}, {&kGreek, "CP1253"},
                   {&kGreek, "CP737"}};
    std::vector<std::vector<std::string>> samples;
    for (const auto& e : encoded) {
        std::vector<std::string> sample;
        for (const std::string& line : *e.text) sample.push_back(testing_support::encodedIn(line, e.iconvName));
        samples.push_back(sample);
    }
    std::mt19937 random(27);
    for (int n = 0; n < 20; ++n) {
        std::vector<std::string> sample(1 + random() % 30);
        for (std::string& text : sample)
            for (std::size_t length = random() % 40; length > 0; --length) text += static_cast<char>(random());
        samples.push_back(sample);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        CodePageGuess guess;
        for (const std::string& text : samples[i]) guess.add(text);
        for (const int number : {1251, 866, 20866, 1252, 437, 850, 1250, 852, 620, 895, 1253, 737, 1255, 874}) {
            const CodePage* page = CodePage::find(number);
            ASSERT_NE(page, nullptr) << number;
            ASSERT_TRUE(page->isSingleByte()) << number;
            EXPECT_EQ(guess.score(*page), guess.scoreByDecoding(*page)) << "sample " << i << " in " << number;
        }
    }
}

// The sample stops growing at its bound, and is full (more text can change
// nothing) only once it is known to be no UTF-8: a text past the bound that
// is no UTF-8 still tells that the table is not in UTF-8.
TEST(CodePageGuess, TheSampleIsFullOnlyOnceItIsNoUtf8) {
    CodePageGuess guess;
    for (int i = 0; i < 2000; ++i) guess.add("Съешь же ещё этих мягких французских булок");
    EXPECT_FALSE(guess.full());
    EXPECT_EQ(guess.best(CodePage::get(1251)).number(), CodePage::kUtf8);
    guess.add(testing_support::encodedIn("Москва", "CP1251"));
    EXPECT_TRUE(guess.full());
    EXPECT_NE(guess.best(CodePage::get(1251)).number(), CodePage::kUtf8);

    CodePageGuess short1251;
    short1251.add(testing_support::encodedIn("Москва", "CP1251"));
    EXPECT_FALSE(short1251.full());
}

}  // namespace
