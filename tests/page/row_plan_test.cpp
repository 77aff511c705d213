// Cells written from the record's bytes (the row plan) must give the page
// the general path gives, every cell through the driver's read(), byte for
// byte: on every real table, on the benchmark's table, on stored values at
// the edges of each form (ASCII and binary) and on random numbers, under
// several regional settings, in order and in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "page/page_generator.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const page::PartPlan kGeneral{1, 4096, 0, false};
const page::PartPlan kDirectInOrder{1, 4096, 0, true};
const page::PartPlan kDirectInParts{3, 7, 0, true};

// The page of a table, or the message of the error that stopped it.
std::string pageOf(const fs::path& path, const page::PartPlan& plan, const page::RegionalSettings& settings) {
    engine::TTable table;
    table.SetTableName(path.string());
    try {
        table.Open();
        return std::string(page::buildPage(table, settings, {}, plan).bytes());
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

// The first line where two pages part, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto lineStart = [](const std::string& s, std::string::const_iterator at) {
        const std::size_t from = s.rfind('\n', static_cast<std::size_t>(at - s.begin()));
        return from == std::string::npos ? 0 : from + 1;
    };
    const std::size_t eFrom = lineStart(expected, e), aFrom = lineStart(actual, a);
    return "general: " + expected.substr(eFrom, expected.find('\n', eFrom) - eFrom) +
           "\nplan:    " + actual.substr(aFrom, actual.find('\n', aFrom) - aFrom);
}

void expectSamePages(const fs::path& path, const page::RegionalSettings& settings, const std::string& general) {
    for (const page::PartPlan& plan : {kDirectInOrder, kDirectInParts}) {
        const std::string direct = pageOf(path, plan, settings);
        EXPECT_TRUE(direct == general) << "threads " << plan.parts.threads << "\n" << firstDifference(general, direct);
    }
}

void expectPagesOfTheGeneralPath(const fs::path& path, const page::RegionalSettings& settings) {
    const std::string general = pageOf(path, kGeneral, settings);
    expectSamePages(path, settings, general);
}

// A table made to show values must give a page, not an error.
void expectWholePagesOfTheGeneralPath(const fs::path& path, const page::RegionalSettings& settings) {
    const std::string general = pageOf(path, kGeneral, settings);
    ASSERT_NE(general.rfind("failed: ", 0), 0u) << general;
    expectSamePages(path, settings, general);
}

// Settings the fast writers must follow: a comma for a point and a date
// pattern they compile; a markup character as the separator (escaped in
// the page) with a date pattern of names they leave to the general writer;
// separators and pattern text that windows-1251 lacks; and an empty date
// pattern, which leaves every date cell to its placeholder.
std::vector<page::RegionalSettings> settingsToTry() {
    page::RegionalSettings russian;
    russian.decimalSeparator = U',';
    russian.dateSeparator = U'.';
    russian.shortDateFormat = "dd/mm/yyyy";
    page::RegionalSettings markup;
    markup.decimalSeparator = U'&';
    markup.dateSeparator = U'<';
    markup.shortDateFormat = "d mmmm yyyy 'r.'";
    page::RegionalSettings foreign;
    foreign.decimalSeparator = U'\u00B7';
    foreign.dateSeparator = U'\0';
    foreign.shortDateFormat = "yyyy\u5E74m/d\u65E5 \"";
    page::RegionalSettings noDates;
    noDates.shortDateFormat = "";
    return {page::RegionalSettings::fallback(), russian, markup, foreign, noDates};
}

// Bytes of an integer, little-endian.
std::string littleEndian(std::uint64_t value, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i, value >>= 8) bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A double as Paradox stores it, from its bits: the sign bit set on a
// value without it, every bit inverted on one with it (so that -0.0 and
// the NaNs keep their own bytes).
std::string flippedBits(std::uint64_t bits) {
    bits = (bits >> 63) == 0 ? bits | (std::uint64_t{1} << 63) : ~bits;
    std::string bytes = littleEndian(bits, 8);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// A Paradox table of `fields` whose records are cut into blocks that fit.
std::string paradoxTable(const std::vector<paradox::FieldSpec>& fields, const std::vector<std::string>& records) {
    paradox::TableSpec definition;
    definition.fields = fields;
    definition.codePage = 1251;
    constexpr std::size_t kPerBlock = 16;
    for (std::size_t i = 0; i < records.size(); i += kPerBlock)
        definition.blocks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                                       records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), i + kPerBlock)));
    return paradox::buildTable(definition);
}

std::string padded(const std::string& text, std::size_t width, bool left = true) {
    const std::string pad(width - std::min(width, text.size()), ' ');
    return left ? pad + text : text + pad;
}

}  // namespace

TEST(RowPlan, EveryRealTableGivesThePageOfTheGeneralPath) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<fs::path> tables = realTableFiles(".dbf");
    const std::vector<fs::path> paradox = realTableFiles(".db");
    tables.insert(tables.end(), paradox.begin(), paradox.end());
    for (const fs::path& path : tables) {
        SCOPED_TRACE(path.string());
        for (const page::RegionalSettings& settings : settingsToTry()) expectPagesOfTheGeneralPath(path, settings);
    }
}

TEST(RowPlan, TheBenchmarkTableGivesThePageOfTheGeneralPath) {
    const fs::path generator = fs::path(VELTRANO_SHARED_DIR) / "bench" / "gen_dbf.py";
    if (!fs::exists(generator) || !fs::exists("/usr/bin/python3")) {
        if (everyTestMustRun()) FAIL() << "needs python3 and " << generator;
        GTEST_SKIP() << "needs python3 and " << generator;
    }
    TempDir dir;
    const fs::path table = dir / "goods.dbf";
    const std::string command = "/usr/bin/python3 '" + generator.string() + "' 3000 '" + table.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const page::RegionalSettings& settings : settingsToTry()) expectPagesOfTheGeneralPath(table, settings);
}

// Each form's edges: padding on either side, signs, points without digits
// on one side, zeros, the 15-digit limit and what lies beyond it (exponents,
// commas, overflow stars), integers with fractions, impossible dates,
// every logical letter, text with markup, NULs and every byte.
TEST(RowPlan, EdgeValuesOfEveryStoredFormGiveTheGeneralText) {
    const std::vector<std::string> numbers = {
        "", "0", "-0", "-0.00000", "123.45000", "+5", ".5", "-.5", "5.", "-", ".", "1e5", "1,5", "1.5.1",
        "********", "123456789012345", "-999999999999999", "1234567890123456", "0.00000000000001",
        "0.0001", "0.00012", "100000000000000", "1000000000000000", "000000000000007", "12 3",
        std::string("\0\0" "42", 4), std::string("42\0", 3), "nan", "inf", "-1.000"};
    const std::vector<std::string> wholeNumbers = {"", "0", "-0", "9999", "-999", "12.5", "12.0", "-0.5", "1e3", "+12"};
    const std::vector<std::string> dates = {"20240229", "20230229", "00010101", "99991231", "00000000", "        ",
                                            "2024130 ", "2024 101", "19991301", std::string("0000\0\0\0\0", 8)};
    const std::string logicals("TtYyFfNn? \0x", 12);
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);

    DbfSpec definition;
    definition.languageId = 0xC9;  // windows-1251
    definition.fields = {{"REAL", 'N', 20, 5}, {"FLOAT", 'F', 20, 3}, {"SMALL", 'N', 4, 0}, {"WHOLE", 'N', 9, 0},
                   {"DAY", 'D', 8},      {"OK", 'L', 1},        {"TEXT", 'C', 255}};
    const std::size_t rows = std::max({numbers.size(), wholeNumbers.size(), dates.size(), logicals.size(), std::size_t{8}});
    const std::vector<std::string> texts = {"", "A&B <b>\"x\"</b>", std::string("ab\0cd", 5), "  lead and trail  ",
                                            everyByte, "\xC0\xE1\xE2 \xA8\xB8 \x98", std::string(255, ' '), "x"};
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& number = numbers[i % numbers.size()];
        const std::string& whole = wholeNumbers[i % wholeNumbers.size()];
        const std::string& date = dates[i % dates.size()];
        const std::string logical(1, logicals[i % logicals.size()]);
        const std::string& text = texts[i % texts.size()];
        definition.records.push_back(dbfRecord({padded(number, 20), padded(number, 20, false), padded(whole, 4),
                                          padded(whole, 9), date.substr(0, 8) + std::string(8 - std::min<std::size_t>(8, date.size()), ' '),
                                          logical, padded(text.substr(0, 255), 255, false)}));
    }
    TempDir dir;
    writeFile(dir / "edges.dbf", buildDbf(definition));
    for (const page::RegionalSettings& settings : settingsToTry())
        expectWholePagesOfTheGeneralPath(dir / "edges.dbf", settings);
}

TEST(RowPlan, RandomStoredNumbersGiveTheTextOfTheirDouble) {
    std::mt19937_64 random(20261215);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    DbfSpec definition;
    definition.fields = {{"N", 'N', 20, 6}, {"I", 'N', 9, 0}};
    for (int i = 0; i < 20000; ++i) {
        // Up to 17 digits, so that the numbers past the fast writer's
        // limit are tried beside it; the point anywhere or nowhere.
        const int digits = 1 + below(17);
        std::string number;
        for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + below(10));
        const int point = below(digits + 2);
        if (point <= digits) number.insert(static_cast<std::size_t>(point), 1, '.');
        if (below(2) == 0) number.insert(0, 1, '-');
        std::string whole = std::to_string(below(2000000000) - 1000000000).substr(0, 9);
        definition.records.push_back(dbfRecord({padded(number.substr(0, 20), 20, below(2) == 0), padded(whole, 9)}));
    }
    TempDir dir;
    writeFile(dir / "random.dbf", buildDbf(definition));
    for (const page::RegionalSettings& settings : settingsToTry()) expectPagesOfTheGeneralPath(dir / "random.dbf", settings);
}

// The binary forms at their edges: null (all bytes 0; for a short -32768
// stores that way), zero and negative zero, the least and greatest values,
// not-a-number and the infinities, days and times at and past the ends of
// the calendar, logical bytes no writer makes.
TEST(RowPlan, EdgeValuesOfEveryParadoxBinaryFormGiveTheGeneralText) {
    using Limits32 = std::numeric_limits<std::int32_t>;
    const std::vector<std::string> shorts = {std::string(2, '\0'), paradox::flipped16(0), paradox::flipped16(-1),
                                             paradox::flipped16(32767), paradox::flipped16(-32767),
                                             paradox::flipped16(-32768)};
    const std::vector<std::string> longs = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(-1),
                                            paradox::flipped32(Limits32::max()), paradox::flipped32(Limits32::min() + 1),
                                            paradox::flipped32(Limits32::min())};
    const std::vector<double> doubleValues = {0.0, -0.0, 0.1, -1234.5, 1e15, 999999999999999.0, 1e-5, 0.0001,
                                              std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN(), 1.0 / 3.0, -2e-300};
    std::vector<std::string> doubles = {std::string(8, '\0')};
    for (const double v : doubleValues) doubles.push_back(flippedBits(bitsOf(v)));
    // Days: null, day 0 and before (years 0 and below), the first and last
    // of years 1-9999, past them, the extremes of the stored long.
    const std::vector<std::string> days = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(-800000),
                                           paradox::flipped32(1), paradox::flipped32(738946), paradox::flipped32(3652059),
                                           paradox::flipped32(3652060), paradox::flipped32(Limits32::max()),
                                           paradox::flipped32(Limits32::min() + 1)};
    const std::vector<std::string> times = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(1),
                                            paradox::flipped32(43200000), paradox::flipped32(86399999)};
    const double msPerDay = 86400000.0;
    const std::vector<std::string> stamps = {std::string(8, '\0'), flippedBits(bitsOf(0.0)), flippedBits(bitsOf(-0.0)),
                                             paradox::flippedDouble(738946 * msPerDay),
                                             paradox::flippedDouble(738946 * msPerDay + 45296789.0),
                                             paradox::flippedDouble(738946 * msPerDay + 0.5),
                                             paradox::flippedDouble(-msPerDay - 1.0),
                                             paradox::flippedDouble(3652060 * msPerDay), paradox::flippedDouble(4.5e18)};
    const std::vector<std::string> logicals = {std::string(1, '\0'), "\x80", "\x81", "\x01", "\xFF"};
    const std::vector<paradox::FieldSpec> fields = {{0x03, 2, "Short"}, {0x04, 4, "Long"},   {0x16, 4, "Auto"},
                                                    {0x06, 8, "Number"}, {0x05, 8, "Money"}, {0x02, 4, "Day"},
                                                    {0x14, 4, "Time"},   {0x15, 8, "Stamp"}, {0x09, 1, "Flag"}};
    const std::size_t rows = std::max({shorts.size(), longs.size(), doubles.size(), days.size(), times.size(),
                                       stamps.size(), logicals.size()});
    std::vector<std::string> records;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto pick = [i](const std::vector<std::string>& values) { return values[i % values.size()]; };
        records.push_back(pick(shorts) + pick(longs) + pick(longs) + pick(doubles) + pick(doubles) + pick(days) +
                          pick(times) + pick(stamps) + pick(logicals));
    }
    TempDir dir;
    writeFile(dir / "edges.db", paradoxTable(fields, records));
    for (const page::RegionalSettings& settings : settingsToTry())
        expectWholePagesOfTheGeneralPath(dir / "edges.db", settings);
}

// Times outside the day and timestamps that are no date are damage: the
// fast writers leave them to read(), whose error stops the page alike.
TEST(RowPlan, DamagedParadoxTimesFailAsTheGeneralPathFails) {
    const std::vector<std::pair<std::uint8_t, std::string>> damaged = {
        {0x14, paradox::flipped32(86400000)},
        {0x14, paradox::flipped32(-1)},
        {0x15, flippedBits(bitsOf(std::numeric_limits<double>::quiet_NaN()))},
        {0x15, paradox::flippedDouble(-std::numeric_limits<double>::infinity())},
        {0x15, paradox::flippedDouble(4.7e18)}};
    for (const auto& [type, bytes] : damaged) {
        const auto size = static_cast<std::uint8_t>(bytes.size());
        TempDir dir;
        writeFile(dir / "damaged.db",
                  paradoxTable({{0x04, 4, "Long"}, {type, size, "When"}},
                               {paradox::flipped32(1) + std::string(size, '\0'), paradox::flipped32(2) + bytes}));
        const std::string general = pageOf(dir / "damaged.db", kGeneral, page::RegionalSettings::fallback());
        EXPECT_NE(general.find("failed: "), std::string::npos) << general.substr(0, 200);
        expectPagesOfTheGeneralPath(dir / "damaged.db", page::RegionalSettings::fallback());
    }
}

// Visual FoxPro's little-endian I, B, Y and T: the extremes of each, the
// doubles that are no number, date-times of blanks, of NULs and blanks
// mixed, of a day outside years 1-9999, of milliseconds past the day and
// one short of the next second (rounded up, into the next day at midnight).
TEST(RowPlan, EdgeValuesOfVisualFoxProBinaryFormsGiveTheGeneralText) {
    const std::vector<std::string> longs = {littleEndian(0, 4), littleEndian(0x80000000u, 4), littleEndian(0x7FFFFFFFu, 4),
                                            littleEndian(0xFFFFFFFFu, 4), std::string(4, ' ')};
    std::vector<std::string> doubles;
    for (const double v : {0.0, -0.0, 2.5, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 123456789012345678.0})
        doubles.push_back(littleEndian(bitsOf(v), 8));
    const std::vector<std::string> money = {littleEndian(0, 8), littleEndian(0x8000000000000000u, 8),
                                            littleEndian(0x7FFFFFFFFFFFFFFFu, 8), littleEndian(~std::uint64_t{0}, 8),
                                            littleEndian(12345678, 8), littleEndian(10000000000000000000u, 8)};
    const auto stamp = [](std::uint32_t julianDay, std::uint32_t ms) {
        return littleEndian(julianDay, 4) + littleEndian(ms, 4);
    };
    const std::vector<std::string> stamps = {std::string(8, '\0'), std::string(8, ' '), std::string("  \0\0 \0 \0", 8),
                                             stamp(2460000, 0), stamp(2460000, 45296789), stamp(2460000, 45296999),
                                             stamp(2460000, 86399999), stamp(2460000, 86400000), stamp(0, 1000),
                                             stamp(1721425, 0), stamp(1721426, 0), stamp(5373484, 86399999),
                                             stamp(5373485, 0), stamp(0xFFFFFFFFu, 0)};
    DbfSpec definition;
    definition.version = 0x30;
    definition.languageId = 0xC9;
    definition.fields = {{"I", 'I', 4}, {"B", 'B', 8}, {"Y", 'Y', 8, 4}, {"T", 'T', 8}};
    const std::size_t rows = std::max({longs.size(), doubles.size(), money.size(), stamps.size()});
    for (std::size_t i = 0; i < rows; ++i)
        definition.records.push_back(dbfRecord({longs[i % longs.size()], doubles[i % doubles.size()],
                                                money[i % money.size()], stamps[i % stamps.size()]}));
    TempDir dir;
    writeFile(dir / "edges.dbf", buildDbf(definition));
    for (const page::RegionalSettings& settings : settingsToTry())
        expectWholePagesOfTheGeneralPath(dir / "edges.dbf", settings);
}
