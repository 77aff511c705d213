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
#include "support/binary_edge_tables.h"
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

    DbfLayout definition;
    definition.languageId = 0xC9;  // windows-1251
    definition.fields = {{"REAL", 'N', 20, 5}, {"FLOAT", 'F', 20, 3}, {"SMALL", 'N', 4, 0}, {"WHOLE", 'N', 9, 0},
                   {"DAY", 'D', 8},      {"OK", 'L', 1},        {"TEXT", 'C', 255}};
    const std::size_t rows = std::max({numbers.size(), wholeNumbers.size(), dates.size(), logicals.size(), std::size_t{8}});
    const std::vector<std::string> texts = {"", "A&B <b>\"x\"</b>", std::string("ab\0cd", 5), std::string("ab  \0 cd", 8), "  lead and trail  ",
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
    DbfLayout definition;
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

TEST(RowPlan, EdgeValuesOfEveryParadoxBinaryFormGiveTheGeneralText) {
    TempDir dir;
    writeFile(dir / "edges.db", paradoxBinaryEdges());
    for (const page::RegionalSettings& settings : settingsToTry())
        expectWholePagesOfTheGeneralPath(dir / "edges.db", settings);
}

// Numbers of hundredths of every size up to and past 10^13 and of more
// decimals, either sign, doubles of any bits; days over the whole calendar
// and past it; longs of any value.
TEST(RowPlan, RandomParadoxNumbersDaysAndLongsGiveTheGeneralText) {
    std::mt19937_64 random(20270105);
    const auto below = [&](std::uint64_t n) { return random() % n; };
    const auto hundredths = [&](int decimals) {
        std::uint64_t count = below(std::uint64_t{1} << 62);
        for (std::uint64_t limit = 10 + below(std::uint64_t{1000000000000000000}); count >= limit;) count /= 10;
        double value = static_cast<double>(count);
        for (int i = 0; i < decimals; ++i) value /= 10;
        return below(2) == 0 ? -value : value;
    };
    const auto anyBits = [&] {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    paradox::TableSpec definition;
    definition.codePage = 1251;
    definition.blockSizeKb = 4;
    definition.fields = {{0x06, 8, "Number"}, {0x02, 4, "Day"}, {0x04, 4, "Long"}};
    constexpr std::size_t kPerBlock = 200;
    const double edges[] = {1e13, 1e13 - 0.01, 9999999999999.99, 0.01, 0.005, 0.0049999, 0.015, 0.125, 1e-7};
    for (int i = 0; i < 20000; ++i) {
        double number = 0;
        switch (i % 4) {
        case 0: number = hundredths(2); break;
        case 1: number = hundredths(static_cast<int>(below(5))); break;
        case 2: number = anyBits(); break;
        default: number = edges[below(std::size(edges))] * (below(2) == 0 ? -1 : 1); break;
        }
        const auto day = below(4) == 0 ? static_cast<std::int32_t>(random())
                                       : static_cast<std::int32_t>(below(3652059 + 2000)) - 1000;
        if (i % kPerBlock == 0) definition.blocks.emplace_back();
        definition.blocks.back().push_back(paradox::flippedDouble(number) + paradox::flipped32(day) +
                                           paradox::flipped32(static_cast<std::int32_t>(random())));
    }
    TempDir dir;
    writeFile(dir / "random.db", paradox::buildTable(definition));
    for (const page::RegionalSettings& settings : settingsToTry()) expectPagesOfTheGeneralPath(dir / "random.db", settings);
}

// Times outside the day and timestamps that are no date are damage: the
// fast writers leave them to read(), whose error stops the page alike.
TEST(RowPlan, DamagedParadoxTimesFailAsTheGeneralPathFails) {
    for (const std::string& table : damagedParadoxTimes()) {
        TempDir dir;
        writeFile(dir / "damaged.db", table);
        const std::string general = pageOf(dir / "damaged.db", kGeneral, page::RegionalSettings::fallback());
        EXPECT_NE(general.find("failed: "), std::string::npos) << general.substr(0, 200);
        expectPagesOfTheGeneralPath(dir / "damaged.db", page::RegionalSettings::fallback());
    }
}

TEST(RowPlan, EdgeValuesOfVisualFoxProBinaryFormsGiveTheGeneralText) {
    TempDir dir;
    writeFile(dir / "edges.dbf", foxProBinaryEdges());
    for (const page::RegionalSettings& settings : settingsToTry())
        expectWholePagesOfTheGeneralPath(dir / "edges.dbf", settings);
}

// A memo's marker says whether its memo holds content: blank, zero and
// unreadable pointers none, an empty or NUL-led dBASE III block none, a
// block beyond the file's end or a table without its memo file content
// wherever the pointer names a block.
TEST(RowPlan, MemoPointersGiveTheMarkersOfTheirMemos) {
    struct Case {
        std::string pointer;
        const char* withFile;
        const char* withoutFile;
    };
    const std::vector<Case> cases = {
        {"", "(Memo)", "(Memo)"},         {"0", "(Memo)", "(Memo)"},        {"1", "(MEMO)", "(MEMO)"},
        {"2", "(Memo)", "(MEMO)"},        {"3", "(Memo)", "(MEMO)"},        {"99", "(MEMO)", "(MEMO)"},
        {"x1", "(Memo)", "(Memo)"},       {"1 2", "(Memo)", "(Memo)"},      {std::string("\0\0" "1", 3), "(MEMO)", "(MEMO)"},
    };
    DbfLayout definition;
    definition.version = 0x83;
    definition.fields = {{"NOTE", 'M', 10}};
    for (const Case& c : cases) definition.records.push_back(dbfRecord({padded(c.pointer, 10)}));
    // Block 1 holds text, block 2 is empty, block 3 opens with a NUL.
    std::string memo(512, '\0');
    memo[0] = 4;
    memo += std::string("text\x1A\x1A", 6) + std::string(506, ' ');
    memo += std::string("\x1A\x1A", 2) + std::string(510, ' ');
    memo += std::string(512, '\0');
    TempDir dir;
    writeFile(dir / "memos.dbf", buildDbf(definition));
    const auto markers = [&](const char* Case::*column) {
        std::vector<std::string> expected;
        for (const Case& c : cases) expected.push_back(c.*column);
        return expected;
    };
    const auto markersOn = [](const std::string& page) {
        std::vector<std::string> found;
        for (std::size_t at = page.find("<td>("); at != std::string::npos; at = page.find("<td>(", at + 1))
            found.push_back(page.substr(at + 4, 6));
        return found;
    };
    const page::RegionalSettings settings = page::RegionalSettings::fallback();
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with its memo file" : "without its memo file");
        if (withFile) writeFile(dir / "memos.dbt", memo);
        else fs::remove(dir / "memos.dbt");
        const std::string page = pageOf(dir / "memos.dbf", kDirectInParts, settings);
        EXPECT_EQ(markersOn(page), markers(withFile ? &Case::withFile : &Case::withoutFile)) << page.substr(0, 400);
        expectWholePagesOfTheGeneralPath(dir / "memos.dbf", settings);
    }
}
