// The generator's walk and the page's exact bytes, over tables in memory.
#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "common/file_errors.h"
#include "page/page_generator.h"
#include "support/memory_table.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

using namespace testing_support;
using engine::Value;

namespace {


// Runs the generator over small in-memory tables, with scripted answers in place of the file
// dialogs. A run asks for a table, opens it, builds the page and only then asks where to save it,
// so a failure to open must leave the save dialog unshown. Some tests go through the whole run and
// read the written file, while others open a table themselves and inspect what buildPage returns.
// The table and dialogs outlive a run, which lets a second one start from the names left by the
// first.
std::shared_ptr<MemoryTable> goodsTable() {
    auto t = std::make_shared<MemoryTable>();
    t->fields = {{"NAME", engine::ftString}, {"QTY", engine::ftSmallint}};
    Value qty12, qty0, null;
    qty12.setInteger(12);
    qty0.setInteger(0);
    t->records.push_back({t->text("Чай"), qty12});
    // The null name and the zero quantity are told apart on the page: null becomes the placeholder
    // "_", zero is written as "0".
    t->records.push_back({null, qty0});
    return t;
}

// The dialogs are given the addresses of the presenters in this same object, so a copy of it would
// still ask the original's presenters. Answers must be queued before generate is called.
struct GenerationRun {
    engine::TTable table{"Table1"};
    page::TFileDialog open = page::makeOpenDialog();
    page::TFileDialog save = page::makeSaveDialog();
    ScriptedPresenter openAnswers, saveAnswers;
    GenerationRun() {
        open.setPresenter(&openAnswers);
        save.setPresenter(&saveAnswers);
    }
    void generate() { page::runGeneration(table, open, save, page::RegionalSettings::fallback()); }
};

}  // namespace

TEST(PageGenerator, GoodsTableGivesTheTwentySixLinePage) {
    TempDir dir;
    GenerationRun run;
    useMemoryTable(run.table, goodsTable());
    run.openAnswers.answers.push_back(page::DialogChoice{"/data/Товары/goods.db", 1});
    run.saveAnswers.answers.push_back(page::DialogChoice{(dir / "goods.html").string(), 1});
    run.generate();

    // Written out byte for byte: Cyrillic as windows-1251 and CR LF after every line, the last
    // included. The heading shows the path picked in the open dialog, not the name of the
    // in-memory table.
    const std::string expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<HTML><HEAD>\r\n"
        "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n"
        "<meta name=\"keywords\" content=\"\">\r\n"
        "<meta name=\"author\" content=\"\">\r\n"
        "<meta name=\"generator\" content=\"Veltrano 1.0\">\r\n"
        "<title>\xC1\xE0\xE7\xE0\x20\xE4\xE0\xED\xED\xFB\xF5</title>\r\n"
        "</HEAD>\r\n"
        "<BODY BGCOLOR=\"#FFFFEE\">\r\n"
        "<H1><Center>\xC4\xE0\xED\xED\xFB\xE5\x20\xE8\xE7\x20\xE1\xE0\xE7\xFB\x20\xE4\xE0\xED\xED\xFB\xF5\x20"
        "/data/\xD2\xEE\xE2\xE0\xF0\xFB/goods.db</Center></H1>\r\n"
        "<table border=\"2\" align=\"center\">\r\n"
        "<tr>\r\n<th>NAME</th>\r\n<th>QTY</th>\r\n</tr>\r\n"
        "<tr>\r\n<td>\xD7\xE0\xE9</td>\r\n<td>12</td>\r\n</tr>\r\n"
        "<tr>\r\n<td>_</td>\r\n<td>0</td>\r\n</tr>\r\n"
        "</table>\r\n</BODY>\r\n</HTML>\r\n";
    EXPECT_EQ(readFile(dir / "goods.html"), expected);
    EXPECT_TRUE(run.table.Active()) << "the table stays open after a run";
}

TEST(PageGenerator, LineCountFollowsFieldsAndRecords) {
    struct Case { std::size_t fields, records; };
    // The zero cases matter: a table without fields still gets its heading row, and each of its
    // records still gets a row with no cells.
    for (const Case c : {Case{0, 0}, Case{0, 2}, Case{3, 0}, Case{2, 3}}) {
        auto t = std::make_shared<MemoryTable>();
        for (std::size_t f = 0; f < c.fields; ++f) t->fields.push_back({"F" + std::to_string(f), engine::ftString});
        // Builds a record of c.fields equal values in place; with zero fields the record is empty
        // but still counts.
        for (std::size_t r = 0; r < c.records; ++r) t->records.emplace_back(c.fields, t->text(" "));
        engine::TTable table;
        useMemoryTable(table, t);
        table.SetTableName("/t.db");
        table.Open();
        const page::PageLines lines = page::buildPage(table, page::RegionalSettings::fallback());
        // Sixteen lines are fixed, among them the two that open and close the heading row. Each
        // field adds a heading line, and each record its cells plus two row lines. Two fields and
        // three records give 16 + 2 + 3 * 4 = 30.
        EXPECT_EQ(lines.lineCount(), 16 + c.fields + c.records * (c.fields + 2))
            << c.fields << " fields, " << c.records << " records";
    }
}

TEST(PageGenerator, TableTextsAreEscapedForeignCharactersAndBlanksKept) {
    auto t = std::make_shared<MemoryTable>();
    t->fields = {{"A<B>&\"", engine::ftString}};
    t->records.push_back({t->text("<script>x</td>")});
    t->records.push_back({t->text("€ 5 ₽ 中")});  // € is in windows-1251, ₽ and 中 are not
    t->records.push_back({t->text("  ")});
    t->records.push_back({t->text("")});
    engine::TTable table;
    useMemoryTable(table, t);
    table.SetTableName("/a&b.db");
    table.Open();
    // The page is a temporary that ends with this statement, so its bytes are copied into a string
    // for the checks below.
    const std::string bytes(page::buildPage(table, page::RegionalSettings::fallback()).bytes());
    EXPECT_NE(bytes.find("/a&amp;b.db</Center>"), std::string::npos);
    EXPECT_NE(bytes.find("<th>A&lt;B&gt;&amp;&quot;</th>"), std::string::npos);
    EXPECT_NE(bytes.find("<td>&lt;script&gt;x&lt;/td&gt;</td>"), std::string::npos);
    EXPECT_NE(bytes.find("<td>\x88 5 &#8381; &#20013;</td>"), std::string::npos);
    // Blanks are a text, not an empty one: no placeholder for them.
    EXPECT_NE(bytes.find("\r\n<td>  </td>\r\n</tr>\r\n<tr>\r\n<td>_</td>\r\n"), std::string::npos);
}

// With no answer queued and no name from an earlier run, opening the table fails on the missing
// name, and the run ends before the save dialog.
TEST(PageGenerator, FirstRunWithCancelledOpenDialogReportsMissingTableName) {
    GenerationRun run;
    useMemoryTable(run.table, goodsTable());
    try {
        run.generate();
        FAIL() << "expected a failure";
    } catch (const vel::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Table1: Missing TableName property");
    }
    EXPECT_FALSE(run.table.Active());
    EXPECT_EQ(run.saveAnswers.shown, 0);
}

TEST(PageGenerator, LaterCancelRepublishesTheEarlierTable) {
    TempDir dir;
    GenerationRun run;
    useMemoryTable(run.table, goodsTable());
    // The second open dialog is cancelled, so the table keeps the name from the first run and is
    // published again under the new file name.
    run.openAnswers.answers = {page::DialogChoice{"/first.db", 1}, std::nullopt};
    run.saveAnswers.answers = {page::DialogChoice{(dir / "a.html").string(), 2},
                               page::DialogChoice{(dir / "b.html").string(), 1}};
    run.generate();
    run.generate();
    EXPECT_EQ(run.table.TableName(), "/first.db");
    EXPECT_EQ(readFile(dir / "a.html"), readFile(dir / "b.html"));
    EXPECT_EQ(run.open.FileName, "/first.db");
    EXPECT_EQ(run.save.FileName, (dir / "b.html").string());
    // The first save answered with filter 2 and the second with 1; the dialog keeps the latest
    // choice.
    EXPECT_EQ(run.save.FilterIndex, 1);
}

TEST(PageGenerator, CancelledSaveWritesNothingAndKeepsTheLastName) {
    TempDir dir;
    GenerationRun run;
    useMemoryTable(run.table, goodsTable());
    // A name set beforehand shows that a cancelled dialog leaves FileName alone instead of
    // clearing it.
    run.save.FileName = "/earlier.html";
    run.openAnswers.answers = {page::DialogChoice{"/goods.db", 1}};
    run.generate();
    EXPECT_EQ(run.save.FileName, "/earlier.html");
    EXPECT_TRUE(run.table.Active());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The chosen name is stored in both the dialog and the table before the open is tried, so it
// remains after the failure. The error is the engine's own type here, unlike the one for a missing
// name.
TEST(PageGenerator, OpenFailureLeavesTheTableClosedWithTheChosenName) {
    GenerationRun run;  // the real registry: the file does not exist
    run.openAnswers.answers = {page::DialogChoice{"/no/such/table.dbf", 2}};
    EXPECT_THROW(run.generate(), engine::EDBEngineError);
    EXPECT_FALSE(run.table.Active());
    EXPECT_EQ(run.table.TableName(), "/no/such/table.dbf");
    EXPECT_EQ(run.open.FileName, "/no/such/table.dbf");
    EXPECT_EQ(run.saveAnswers.shown, 0);
}
