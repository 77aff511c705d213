// The ranks the interactive page sorts by: numbers, dates and integers by
// value, text by its language's order, nulls first, equal keys ranked
// alike, and keys that share a long beginning told apart by the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "page/interactive/sort_ranks.h"
#include "page/interactive/text_order.h"

using namespace page::interactive;

namespace {

std::vector<std::uint32_t> numberRanks(const std::vector<std::optional<double>>& values) {
    SortKeys keys;
    for (const auto& value : values) value ? keys.addNumber(*value) : keys.addNull();
    return denseRanks({keys});
}

std::vector<std::uint32_t> textRanks(TextOrder& order, const std::vector<std::string>& texts) {
    SortKeys keys;
    std::string key;
    for (const std::string& text : texts) {
        order.key(key, text);
        keys.addBytes(key);
    }
    return denseRanks({keys});
}

using Ranks = std::vector<std::uint32_t>;

}  // namespace

TEST(SortRanks, NumbersRankByValueWithNullsFirstAndEqualValuesAlike) {
    constexpr double kHuge = std::numeric_limits<double>::max();
    EXPECT_EQ(numberRanks({3.5, -1, 0.0, -0.0, std::nullopt, kHuge, -kHuge, 2, -1, -0.5}),
              (Ranks{6, 2, 4, 4, 0, 7, 1, 5, 2, 3}));

    SortKeys integers;
    for (const std::int64_t v : {std::int64_t{0}, std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                                 std::numeric_limits<std::int64_t>::max(), std::int64_t{255}, std::int64_t{256}})
        integers.addInteger(v);
    EXPECT_EQ(denseRanks({integers}), (Ranks{2, 0, 1, 5, 3, 4}));
    EXPECT_EQ(denseRanks({}), Ranks{});
}

TEST(SortRanks, KeysSharingTheirFirstBytesAreOrderedByTheRest) {
    SortKeys keys;
    using namespace std::string_view_literals;
    for (const std::string_view key : {"abcdefghX"sv, "abcdefgh"sv, "abcdefghA"sv, "abcdefgh"sv, "ab\0"sv, "ab"sv,
                                       "abcdefghijklmnopq"sv, "abcdefghijklmnop"sv})
        keys.addBytes(key);
    EXPECT_EQ(denseRanks({keys}), (Ranks{4, 2, 3, 2, 1, 0, 6, 5}));
}

TEST(SortRanks, TextFollowsItsLanguageNotItsBytes) {
    TextOrder root({});
    // Letters first, their accents only between equal letters, case not at all.
    EXPECT_EQ(textRanks(root, {"Zebra", "apple", "\xC3\x84pfel", "Apple", "banana", "apfel"}), (Ranks{4, 2, 1, 2, 3, 0}));
    // A Russian table: case aside, and its own letters before the Latin ones.
    TextOrder russian("ru");
    EXPECT_EQ(textRanks(russian, {"\xD1\x8F\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",  // яблоко
                                  "\xD0\x90\xD1\x80\xD0\xB1\xD1\x83\xD0\xB7",          // Арбуз
                                  "\xD0\xB1\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBD",          // банан
                                  "\xD0\x92\xD0\xB8\xD1\x88\xD0\xBD\xD1\x8F",          // Вишня
                                  "Tea"}),
              (Ranks{3, 0, 1, 2, 4}));
}

TEST(SortRanks, RanksAreWrittenInTheFewestDigitsOfTheAlphabet) {
    const struct {
        Ranks ranks;
        int digits;
        const char* text;
    } cases[] = {
        {{}, 1, ""},
        {{0, 63, 9}, 1, "0_9"},
        {{0, 64, 63}, 2, "0010" "0_"},
        {{4095, 4096}, 3, "0__" "100"},
    };
    for (const auto& c : cases) {
        const RankDigits digits = rankDigits(c.ranks);
        EXPECT_EQ(digits.digits, c.digits);
        EXPECT_EQ(digits.text, c.text);
    }
}

// Long columns are parted by their keys' first bits and sorted on several
// threads: the ranks are those of a plain sort of the distinct keys, for
// keys that differ only late, share their first bits or are all alike.
TEST(SortRanks, LongColumnsSortedOnSeveralThreadsRankAsOneSortDoes) {
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    const std::vector<std::function<std::string(std::uint32_t)>> shapes = {
        [](std::uint32_t r) { return "common prefix of the keys " + std::to_string(r % 5000); },
        [](std::uint32_t r) { return std::string(1, static_cast<char>(r % 7)) + std::to_string(r % 100000); },
        [](std::uint32_t) { return std::string("same"); },
    };
    for (const auto& shape : shapes) {
        SortKeys keys;
        std::vector<std::string> texts;
        for (int i = 0; i < 150000; ++i) {
            texts.push_back(shape(next()));
            keys.addBytes(texts.back());
        }
        keys.addNull();
        std::map<std::string, std::uint32_t> distinct;
        for (const std::string& text : texts) distinct[text];
        std::uint32_t rank = 1;  // the null is 0
        for (auto& [text, r] : distinct) r = rank++;
        Ranks expected;
        for (const std::string& text : texts) expected.push_back(distinct[text]);
        expected.push_back(0);
        EXPECT_EQ(denseRanks({keys}, 8), expected);
        EXPECT_EQ(denseRanks({keys}, 1), expected);
    }
}

// Numbers are sorted by the bytes of their keys that differ: the ranks are
// those of a plain sort of the distinct values, for values spread over
// every byte, over the low ones only, or all alike, in several pieces.
TEST(SortRanks, LongColumnsOfNumbersRankAsOneSortDoes) {
    std::mt19937_64 random(7);
    const std::vector<std::function<std::optional<double>()>> shapes = {
        [&] { return std::ldexp(static_cast<double>(random() % 2000) - 1000, static_cast<int>(random() % 200) - 100); },
        [&] { return random() % 9 == 0 ? std::nullopt : std::optional<double>(static_cast<double>(random() % 300)); },
        [&] { return std::optional<double>(42); },
    };
    for (const auto& shape : shapes) {
        std::vector<SortKeys> pieces(3);
        std::vector<std::optional<double>> values;
        for (int i = 0; i < 90000; ++i) {
            values.push_back(shape());
            SortKeys& piece = pieces[static_cast<std::size_t>(i) / 40000];
            values.back() ? piece.addNumber(*values.back()) : piece.addNull();
        }
        std::map<double, std::uint32_t> distinct;
        bool nulls = false;
        for (const auto& value : values) value ? static_cast<void>(distinct[*value]) : static_cast<void>(nulls = true);
        std::uint32_t rank = nulls ? 1 : 0;
        for (auto& [value, r] : distinct) r = rank++;
        Ranks expected;
        for (const auto& value : values) expected.push_back(value ? distinct[*value] : 0);
        EXPECT_EQ(denseRanks(pieces), expected);
    }
}

// A column whose pieces hold keys of both kinds (a piece of nulls alone
// beside pieces of text, a number among texts) ranks them all as bytes.
TEST(SortRanks, PiecesOfWordsBesideKeysOfBytesRankAsBytes) {
    std::vector<SortKeys> pieces(3);
    pieces[0].addBytes("b");
    pieces[1].addNull();
    pieces[1].addNull();
    pieces[2].addInteger(0);  // its eight bytes begin with 0x80
    pieces[2].addBytes("\x90");
    pieces[2].addNull();
    EXPECT_EQ(denseRanks(pieces), (Ranks{1, 0, 0, 2, 3, 0}));
}
