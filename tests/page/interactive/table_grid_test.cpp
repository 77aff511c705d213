// The interactive page's cells made from the record's bytes must be those
// of the general path, every cell through the driver's read(), byte for
// byte (the blocks, their widths and the ranks of their keys): on every
// real table and on the benchmark's table, under regional settings whose
// separators the page must escape or cannot take from the bytes, in order
// and in parts. And the rows of deleted records it carries, whatever the
// seams between parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "page/interactive/table_grid.h"
#include "support/dbf_builder.h"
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

// The runs of deleted rows the page of the run's deleted records carries.
std::string deletedRuns(const fs::path& table, engine::DeletedRecords deleted, const page::PartPlan& plan) {
    engine::TTable t;
    engine::OpenOptions options;
    options.deleted = deleted;
    t.SetOpenOptions(options);
    t.SetTableName(table.string());
    t.Open();
    page::PageLines lines;
    page::interactive::appendTablePage(lines, t, page::RegionalSettings::fallback(), {"t", {}, {}}, {}, plan);
    const std::string_view bytes = lines.bytes();
    const std::string_view open = "<script type=\"text/plain\" id=\"deleted\">";
    const std::size_t at = bytes.find(open);
    if (at == std::string_view::npos) return "(none)";
    const std::size_t from = at + open.size();
    return std::string(bytes.substr(from, bytes.find("</script>", from) - from));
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

TEST(TableGrid, DeletedRowsOfAWalkInPartsAreThoseOfTheWalkInOrder) {
    DbfLayout layout;
    layout.fields = {{"NAME", 'C', 4}};
    std::vector<bool> flagged;
    for (int i = 0; i < 300; ++i) {
        flagged.push_back(i % 7 == 3 || (i >= 100 && i <= 120) || i == 299);
        std::string name = "r" + std::to_string(i % 100);
        name.resize(4, ' ');
        layout.records.push_back(dbfRecord({name}, flagged.back() ? '*' : ' '));
    }
    TempDir dir;
    writeFile(dir / "t.dbf", buildDbf(layout));
    // Rows of the deleted records among all of them, as runs.
    std::string expected;
    std::size_t deletedCount = 0;
    for (std::size_t row = 0; row < flagged.size(); ++row) {
        deletedCount += flagged[row] ? 1 : 0;
        if (!flagged[row] || (row > 0 && flagged[row - 1])) continue;
        std::size_t last = row;
        while (last + 1 < flagged.size() && flagged[last + 1]) ++last;
        expected += (expected.empty() ? "" : ",") + std::to_string(row) + (last > row ? "-" + std::to_string(last) : "");
    }
    ASSERT_EQ(expected.substr(0, 20), "3,10,17,24,31,38,45,");
    const page::PartPlan kTinyParts{3, 1, 0, true};
    for (const page::PartPlan& plan : {kGeneral, kDirectInOrder, kDirectInParts, kTinyParts}) {
        SCOPED_TRACE(plan.parts.recordsPerPart);
        EXPECT_EQ(deletedRuns(dir / "t.dbf", engine::DeletedRecords::Marked, plan), expected);
        EXPECT_EQ(deletedRuns(dir / "t.dbf", engine::DeletedRecords::Only, plan), "0-" + std::to_string(deletedCount - 1));
        EXPECT_EQ(deletedRuns(dir / "t.dbf", engine::DeletedRecords::Left, plan), "(none)");
    }
}
