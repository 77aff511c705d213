// The generator's table choice for database files that hold several tables,
// and the heading that names the table, over the real Access databases.
#include <gtest/gtest.h>

#include "common/exception.h"
#include "engine/engine_error.h"
#include "page/page_generator.h"
#include "support/real_table_files.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// A chooser that records what it was offered and gives a scripted answer.
struct ScriptedChooser {
    std::optional<std::string> answer;
    std::vector<std::vector<std::string>> offered;
    page::TableChooser chooser() {
        return [this](const std::vector<std::string>& names) {
            offered.push_back(names);
            return answer;
        };
    }
};

struct GenerationRun {
    TempDir dir;
    engine::TTable table{"Table1"};
    page::TFileDialog open = page::makeOpenDialog();
    page::TFileDialog save = page::makeSaveDialog();
    ScriptedPresenter openAnswers, saveAnswers;
    ScriptedChooser choose;
    GenerationRun() {
        open.setPresenter(&openAnswers);
        save.setPresenter(&saveAnswers);
    }
    void generate(const std::string& tableFile) {
        openAnswers.answers.push_back(page::DialogChoice{tableFile, 4});
        saveAnswers.answers.push_back(page::DialogChoice{(dir / "page.html").string(), 1});
        page::runGeneration(table, open, save, page::RegionalSettings::fallback(), vel::systemFileOps(),
                            choose.chooser());
    }
    // The heading line of the written page, back in UTF-8 for comparing.
    std::string heading() const {
        const std::string page = readFile(dir / "page.html");
        const std::size_t start = page.find("<H1>");
        return page.substr(start, page.find("\r\n", start) - start);
    }
};

std::string mdb(const char* name) { return (realTablesDir() / "mdb" / name).string(); }

// "Данные из базы данных " and ", таблица " in windows-1251.
const std::string kHeadingStart = "<H1><Center>\xC4\xE0\xED\xED\xFB\xE5 \xE8\xE7 \xE1\xE0\xE7\xFB \xE4\xE0\xED\xED\xFB\xF5 ";
const std::string kTableWord = ", \xF2\xE0\xE1\xEB\xE8\xF6\xE0 ";

}  // namespace

TEST(TableChoice, SeveralTablesAreOfferedAndTheChosenOneIsPublished) {
    SKIP_WITHOUT_REAL_TABLES();
    GenerationRun run;
    run.choose.answer = "Table1";
    run.generate(mdb("testV1997.mdb"));
    ASSERT_EQ(run.choose.offered.size(), 1U);
    EXPECT_EQ(run.choose.offered[0], (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
    EXPECT_EQ(run.table.OpenInnerTable(), "Table1");
    EXPECT_EQ(run.heading(), kHeadingStart + mdb("testV1997.mdb") + kTableWord + "Table1</Center></H1>");
    EXPECT_NE(readFile(run.dir / "page.html").find("<td>hijklmnop</td>"), std::string::npos);

    // A cancelled open dialog publishes the same table of the same database again.
    run.openAnswers.answers.push_back(std::nullopt);
    run.saveAnswers.answers.push_back(page::DialogChoice{(run.dir / "again.html").string(), 1});
    page::runGeneration(run.table, run.open, run.save, page::RegionalSettings::fallback(), vel::systemFileOps(),
                        run.choose.chooser());
    EXPECT_EQ(run.choose.offered.size(), 1U);
    EXPECT_EQ(readFile(run.dir / "again.html"), readFile(run.dir / "page.html"));
}

TEST(TableChoice, CancellingTheChoiceEndsTheRunSilently) {
    SKIP_WITHOUT_REAL_TABLES();
    GenerationRun run;
    run.choose.answer = std::nullopt;
    EXPECT_THROW(run.generate(mdb("nwind.mdb")), vel::EAbort);
    EXPECT_FALSE(run.table.Active());
    EXPECT_EQ(run.saveAnswers.shown, 0);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "page.html"));
}

TEST(TableChoice, OneTableIsPublishedWithoutAskingAndNamedInTheHeading) {
    SKIP_WITHOUT_REAL_TABLES();
    GenerationRun run;
    run.generate(mdb("ASampleDatabase.accdb"));
    EXPECT_TRUE(run.choose.offered.empty());
    EXPECT_EQ(run.heading(), kHeadingStart + mdb("ASampleDatabase.accdb") + kTableWord + "Asset Items</Center></H1>");

    // A table file of its own keeps the heading it always had.
    run.generate((realTablesDir() / "xml" / "country.xml").string());
    EXPECT_TRUE(run.choose.offered.empty());
    EXPECT_EQ(run.heading(), kHeadingStart + (realTablesDir() / "xml" / "country.xml").string() + "</Center></H1>");
}
