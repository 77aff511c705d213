// The interactive page's cells made from the record's bytes must be those
// of the general path, every cell through the driver's read(), byte for
// byte (the blocks, their widths and the ranks of their keys): on every
// real table and on the benchmark's table, under regional settings whose
// separators the page must escape or cannot take from the bytes, in order
// and in parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "page/interactive/table_grid.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const page::PartPlan kGeneral{1, 4096, 0, false};
const page::PartPlan kDirectInOrder{1, 4096, 0, true};
const page::PartPlan kDirectInParts{3, 7, 0, true};

// The page and its notes, or the message of the error that stopped it.
std::string pageOf(const fs::path& path, const page::PartPlan& plan, const page::RegionalSettings& settings) {
    engine::TTable table;
    table.SetTableName(path.string());
    try {
        table.Open();
        page::PageLines lines;
        std::string notes;
        for (const std::string& note : page::interactive::appendTablePage(lines, table, settings, {"t", {}, {}}, {}, plan))
            notes += note + "\n";
        return std::string(lines.bytes()) + notes;
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

// Settings the writers from bytes must follow or leave to the general
// path: a comma for a point and a date pattern they compile; separators
// the page's blocks escape; a pattern of names; separators beyond ASCII;
// no date pattern at all.
std::vector<page::RegionalSettings> settingsToTry() {
    page::RegionalSettings russian;
    russian.decimalSeparator = U',';
    russian.dateSeparator = U'.';
    russian.shortDateFormat = "dd/mm/yyyy";
    page::RegionalSettings escaped;
    escaped.decimalSeparator = U'\\';
    escaped.dateSeparator = U'<';
    escaped.shortDateFormat = "d/mm/yyyy";
    page::RegionalSettings names;
    names.shortDateFormat = "d mmmm yyyy 'r.'";
    page::RegionalSettings foreign;
    foreign.decimalSeparator = U'\u00B7';
    foreign.dateSeparator = U'\u5E74';
    foreign.shortDateFormat = "yyyy/m/d";
    page::RegionalSettings noDates;
    noDates.shortDateFormat = "";
    return {page::RegionalSettings::fallback(), russian, escaped, names, foreign, noDates};
}

void expectPagesOfTheGeneralPath(const fs::path& path) {
    for (const page::RegionalSettings& settings : settingsToTry()) {
        const std::string general = pageOf(path, kGeneral, settings);
        for (const page::PartPlan& plan : {kDirectInOrder, kDirectInParts})
            EXPECT_TRUE(pageOf(path, plan, settings) == general)
                << "threads " << plan.parts.threads << ", separator " << static_cast<int>(settings.decimalSeparator);
    }
}

}  // namespace

TEST(TableGrid, EveryRealTableGivesThePageOfTheGeneralPath) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<fs::path> tables;
    for (const char* extension : {".dbf", ".db", ".txt"}) {
        const std::vector<fs::path> found = realTableFiles(extension);
        tables.insert(tables.end(), found.begin(), found.end());
    }
    EXPECT_GT(tables.size(), 70u);
    for (const fs::path& path : tables) {
        SCOPED_TRACE(path.string());
        expectPagesOfTheGeneralPath(path);
    }
}

TEST(TableGrid, TheBenchmarkTableGivesThePageOfTheGeneralPath) {
    const fs::path generator = fs::path(VELTRANO_SHARED_DIR) / "bench" / "gen_dbf.py";
    if (!fs::exists(generator) || !fs::exists("/usr/bin/python3")) {
        if (everyTestMustRun()) FAIL() << "needs python3 and " << generator;
        GTEST_SKIP() << "needs python3 and " << generator;
    }
    TempDir dir;
    const fs::path table = dir / "goods.dbf";
    const std::string command = "/usr/bin/python3 '" + generator.string() + "' 3000 '" + table.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expectPagesOfTheGeneralPath(table);
}
