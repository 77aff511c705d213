// Stored values of dBASE-family fields: ASCII numbers must read as the exact
// double a full decimal reader gives, however they are written; character
// fields end at a NUL and lose their padding.
#include <gtest/gtest.h>

#include <tuple>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "engine/drivers/dbase/dbase_values.h"

namespace {

engine::Value readFloat(const std::string& stored) {
    engine::Value v;
    const engine::Bytes bytes(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    engine::dbase::decodeNumeric({bytes, engine::ftFloat}, v);
    return v;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(DbaseValues, EveryDecimalReadsAsTheCorrectlyRoundedDouble) {
    std::mt19937_64 random(20261215);
    for (int n = 0; n < 300000; ++n) {
        // 1 to 19 digits, the point anywhere or nowhere, a sign sometimes,
        // padding as writers leave it.
        const int digits = 1 + static_cast<int>(random() % 19);
        const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: no point
        std::string number = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point) number += '.';
            number += static_cast<char>('0' + random() % 10);
        }
        if (point == digits) number += '.';
        double expected = 0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        const engine::Value v = readFloat("  " + number + " ");
        ASSERT_FALSE(v.isNull()) << number;
        ASSERT_TRUE(sameBits(v.number, expected)) << number << " read as " << v.number;
    }
}

TEST(DbaseValues, UnusualFormsReadOrAreNull) {
    // `digits`: the stored text kept for exports, only where it is a plain
    // decimal; more digits than a double holds are kept all the same.
    struct Case { const char* stored; bool null; double value; const char* digits; };
    const Case cases[] = {
        {" -0", false, -0.0, "-0"}, {"5.", false, 5.0, "5."}, {".5", false, 0.5, ".5"},
        {"-.25", false, -0.25, "-.25"}, {"+7", false, 7.0, "7"}, {"1,5", false, 1.5, ""},
        {"1e3", false, 1000.0, ""}, {"0.1", false, 0.1, "0.1"}, {" 0012.50 ", false, 12.5, "0012.50"},
        {"9007199254740993", false, 9007199254740992.0, "9007199254740993"},
        {"-12345678901234567.89", false, -12345678901234567.89, "-12345678901234567.89"},
        {".", true, 0, ""}, {"-", true, 0, ""}, {"***", true, 0, ""}, {"1.2.3", true, 0, ""},
        {"inf", true, 0, ""}, {"   ", true, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string stored = c.stored;  // the digits point into it
        const engine::Value v = readFloat(stored);
        EXPECT_EQ(v.isNull(), c.null) << c.stored;
        EXPECT_EQ(v.digits, c.digits) << c.stored;
        if (!c.null) {
            EXPECT_TRUE(sameBits(v.number, c.value)) << c.stored << " read as " << v.number;
        }
    }
}

TEST(DbaseValues, CharacterFieldsEndAtNulAndLoseTrailingBlanks) {
    struct Case { std::string stored, text; };
    const Case cases[] = {
        {"abc", "abc"}, {"abc       ", "abc"}, {"  a b   ", "  a b"}, {std::string(40, ' '), ""},
        {"", ""}, {std::string("ab  \0  cd  ", 12), "ab"}, {std::string("ab\0\0\0", 5), "ab"},
        {std::string("\0abc", 4), ""}, {"x" + std::string(17, ' ') + "y" + std::string(23, ' '), "x" + std::string(17, ' ') + "y"},
        {std::string("long text     here") + std::string(9, ' ') + std::string(1, '\0') + "tail", "long text     here"},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.stored.data());
        EXPECT_EQ(engine::dbase::characterBytes(engine::Bytes(bytes, c.stored.size())), c.text) << c.stored;
    }
}

TEST(DbaseValues, VarcharTextEndsAtItsLengthOrNulAndNeverTakesTheLengthByte) {
    struct Case { std::string stored; bool lengthInLastByte; std::string text; };
    const Case cases[] = {
        {"ab   \x02", true, "ab"},
        {"abcde\x06", true, "abcde"},  // a length as wide as the field still leaves its own byte out
        {"abcde\xFF", true, "abcde"},
        {std::string("ab\0de\x05", 6), true, "ab"},
        {"abcdef", false, "abcdef"},
        {std::string("abc\0ef", 6), false, "abc"},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.stored.data());
        EXPECT_EQ(engine::dbase::varcharBytes(engine::Bytes(bytes, c.stored.size()), c.lengthInLastByte), c.text)
            << c.stored;
    }
}

// Every millisecond of a day's last second and of the next day's first is
// dropped, never rounded: the value stays in its second and on its day, up
// to the last day there is.
TEST(DbaseValues, VisualFoxProTimestampsDropTheirMilliseconds) {
    const struct {
        std::uint32_t julianDay;
        std::uint32_t second;
        engine::CivilDate date;
    } cases[] = {
        {2451544, 86399, {1999, 12, 31}},
        {2451545, 0, {2000, 1, 1}},
        {5373484, 86399, {9999, 12, 31}},
        {1721426, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        for (std::uint32_t ms = 0; ms < 1000; ++ms) {
            std::uint8_t bytes[8];
            const std::uint32_t msOfDay = c.second * 1000 + ms;
            std::memcpy(bytes, &c.julianDay, 4);
            std::memcpy(bytes + 4, &msOfDay, 4);
            engine::Value stored;
            engine::dbase::decodeFoxDateTime({engine::Bytes(bytes, 8)}, stored);
            ASSERT_FALSE(stored.isNull()) << c.julianDay << " " << msOfDay;
            EXPECT_EQ(stored.msOfDay, static_cast<std::int32_t>(c.second * 1000)) << msOfDay;
            EXPECT_EQ(std::tie(stored.date.year, stored.date.month, stored.date.day),
                      std::tie(c.date.year, c.date.month, c.date.day))
                << c.julianDay << " " << msOfDay;
        }
    }
}
