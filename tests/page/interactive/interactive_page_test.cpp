// The interactive page in headless Chromium, driven as a person drives it:
// clicks and Enter on the headers, typing in the search box. Every run also
// checks that the page asked for nothing over the network and that no
// script failed or was refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chromium.h"
#include "support/dbf_builder.h"
#include "support/devtools_run.h"
#include "support/hostile_table.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
using nlohmann::json;

namespace {

// NAME C(12), QTY N(6,0), DAY D, NOTE C(150); rows 0 to 5.
std::string goodsTable() {
    DbfLayout layout;
    layout.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 6}, {"DAY", 'D', 8}, {"NOTE", 'C', 150}};
    const std::string longNote(150, 'x');
    const std::vector<std::vector<std::string>> rows = {
        {"cherry", "     9", "19991201", "plain"},
        {"Banana", "    10", "20050102", longNote},
        {"apple", "    -5", "19990102", "C:\\new\\table"},
        {"Date", "      ", "        ", "A&B <i>x</i>"},
        {"", "   100", "20000101", ""},
        {"apple", "     9", "19991201", "second apple"},
    };
    for (const auto& row : rows) {
        std::string record = " ";
        for (std::size_t i = 0; i < row.size(); ++i) record += row[i] + std::string(layout.fields[i].length - row[i].size(), ' ');
        layout.records.push_back(record);
    }
    return buildDbf(layout);
}

// Publishes `table` (its bytes) as `name` in `dir` in the interactive style.
std::filesystem::path interactivePage(const TempDir& dir, const std::string& name, const std::string& table) {
    writeFile(dir / name, table);
    const std::filesystem::path page = dir / (name + ".html");
    const ToolRun run = runTool("--style=interactive " + quoted(dir / name) + " " + quoted(page));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return page;
}

// The texts of column `column` in the rows drawn, top to bottom.
json columnStep(int column) {
    return {{"eval", "Array.from(document.querySelectorAll('#grid tbody tr:not(.space)'), r => r.cells[" +
                         std::to_string(column) + "].textContent)"}};
}
json evalStep(const std::string& expression) { return {{"eval", expression}}; }
const json kStatus = evalStep("document.getElementById('status').textContent");
json sortOf(int column) {
    return evalStep("document.querySelectorAll('#grid th')[" + std::to_string(column) + "].getAttribute('aria-sort')");
}

// The page stayed offline, and its script ran and was allowed to.
void expectQuietRun(const json& result) {
    EXPECT_EQ(result["requests"], json::array()) << result.dump(1);
    EXPECT_EQ(result["exceptions"], json::array()) << result.dump(1);
    EXPECT_EQ(result["console"], json::array()) << result.dump(1);
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(InteractivePage, SortsByClickAndEnterFiltersAsTypedAndCountsTheRows) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;
    const std::filesystem::path page = interactivePage(dir, "goods.dbf", goodsTable());
    const json steps = json::array({
        kStatus,                                                                      // 0
        columnStep(0),                                                                // 1
        {{"click", "#grid th:nth-child(2) button"}}, sortOf(1), columnStep(1),        // 2, 3
        {{"click", "#grid th:nth-child(2) button"}}, sortOf(1), columnStep(1),        // 4, 5
        {{"focus", "#grid th:nth-child(1) button"}}, {{"key", "Enter"}}, sortOf(0), sortOf(1),
        columnStep(0),                                                                // 6, 7, 8
        {{"click", "#grid th:nth-child(3) button"}}, columnStep(2),                  // 9
        {{"focus", "#search"}}, {{"type", "9"}}, kStatus, columnStep(2),             // 10, 11
        {{"eval", "document.getElementById('search').value = ''; "
                  "document.getElementById('search').dispatchEvent(new Event('input')); 0"}},
        {{"type", "<I>"}}, kStatus, columnStep(3),                                    // 12, 13, 14
        {{"eval", "document.getElementById('search').select(); 0"}}, {{"type", "nothing like it"}},
        kStatus, columnStep(0),                                                       // 15, 16, 17
        {{"eval", "document.getElementById('search').select(); 0"}}, {{"type", "N"}}, kStatus,   // 18, 19
        {{"eval", "document.getElementById('search').select(); 0"}}, {{"type", "\\NEW"}}, kStatus,
        columnStep(3),                                                                // 20, 21, 22
    });
    const json result = runInChromium(chromium, page, steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], "6 rows");
    EXPECT_EQ(v[1], json(Strings{"cherry", "Banana", "apple", "Date", "", "apple"}));
    // Numbers as numbers, nulls first; rows of equal values keep the
    // table's order either way.
    EXPECT_EQ(v[2], "ascending");
    EXPECT_EQ(v[3], json(Strings{"null", "-5", "9", "9", "10", "100"}));
    EXPECT_EQ(v[4], "descending");
    EXPECT_EQ(v[5], json(Strings{"100", "10", "9", "9", "-5", "null"}));
    // Text in the order of its language, not of its bytes.
    EXPECT_EQ(v[6], "ascending");
    EXPECT_EQ(v[7], nullptr);
    EXPECT_EQ(v[8], json(Strings{"", "apple", "apple", "Banana", "cherry", "Date"}));
    // Dates as dates (m/d/yy under the C locale's settings).
    EXPECT_EQ(v[9], json(Strings{"null", "1/2/99", "12/1/99", "12/1/99", "1/1/00", "1/2/05"}));
    // The filter keeps the sort; it looks into every column.
    EXPECT_EQ(v[10], "3 of 6 rows");
    EXPECT_EQ(v[11], json(Strings{"1/2/99", "12/1/99", "12/1/99"}));
    // Markup characters and case are matched as the cell shows them.
    EXPECT_EQ(v[13], "1 of 6 rows");
    EXPECT_EQ(v[14], json(Strings{"A&B <i>x</i>"}));
    EXPECT_EQ(v[16], "0 of 6 rows");
    EXPECT_EQ(v[17], json::array());
    // Case aside, a letter never matches inside an escape: not the null
    // cells' marker, but the backslash of a cell's text.
    EXPECT_EQ(v[19], "4 of 6 rows");
    EXPECT_EQ(v[21], "1 of 6 rows");
    EXPECT_EQ(v[22], json(Strings{"C:\\new\\table"}));
    expectQuietRun(result);
}

TEST(InteractivePage, ShowsKindsNullsLongValuesAndHintsAsTheyAre) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;
    const std::filesystem::path page = interactivePage(dir, "goods.dbf", goodsTable());
    const std::string row = "document.querySelectorAll('#grid tbody tr:not(.space)')";
    const json steps = json::array({
        evalStep("getComputedStyle(" + row + "[0].cells[1]).textAlign"),
        evalStep("getComputedStyle(" + row + "[0].cells[0]).textAlign"),
        evalStep("getComputedStyle(document.querySelector('#grid th')).position"),
        evalStep("[" + row + "[3].cells[1].className, " + row + "[4].cells[0].className, " + row +
                 "[4].cells[0].textContent]"),
        evalStep("document.querySelectorAll('#grid th')[1].title"),
        evalStep(row + "[2].cells[3].textContent"),
        evalStep(row + "[1].cells[3].classList.contains('cut')"),
        {{"click", "#grid tbody tr:nth-child(3) td:nth-child(4) button"}},
        evalStep("[document.getElementById('whole').open, document.getElementById('whole-text').textContent]"),
        evalStep("document.title + ' | ' + document.querySelector('h1').textContent"),
        {{"key", "Escape"}},
        evalStep("[document.getElementById('whole').open, document.activeElement.className]"),
    });
    const json result = runInChromium(chromium, page, steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], "right");
    EXPECT_EQ(v[1], "left");
    EXPECT_EQ(v[2], "sticky");
    // A null and an empty text look different.
    EXPECT_EQ(v[3], json(Strings{"number null", "text", ""}));
    EXPECT_NE(v[4].get<std::string>().find("width 6"), std::string::npos) << v[4];
    EXPECT_EQ(v[5], "C:\\new\\table");
    EXPECT_EQ(v[6], true);
    // The first row drawn is the top spacer's neighbour: row 2 of the table.
    EXPECT_EQ(v[7], json({true, std::string(150, 'x')}));
    // The heading names the table's file, never its folder.
    EXPECT_EQ(v[8], "goods.dbf | goods.dbf");
    // Escape closes the whole value and gives the focus back to its button.
    EXPECT_EQ(v[9], json({false, "more"}));
    expectQuietRun(result);
}

TEST(InteractivePage, KeepsOnlyTheRowsInViewInTheDocument) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    DbfLayout layout;
    layout.fields = {{"N", 'N', 6}};
    constexpr int kRecords = 20000;
    for (int i = 0; i < kRecords; ++i) {
        const std::string number = std::to_string(i);
        layout.records.push_back(" " + std::string(6 - number.size(), ' ') + number);
    }
    TempDir dir;
    const std::filesystem::path page = interactivePage(dir, "many.dbf", buildDbf(layout));
    const std::string rows = "document.querySelectorAll('#grid tbody tr:not(.space)')";
    const json steps = json::array({
        evalStep(rows + ".length"),
        evalStep("const v = document.getElementById('view'); v.scrollTop = v.scrollHeight; 0"),
        {{"wait", rows + "[" + rows + ".length - 1].cells[0].textContent === '19999'"}},
        evalStep(rows + ".length"),
        evalStep(rows + "[" + rows + ".length - 1].getAttribute('aria-rowindex')"),
    });
    const json result = runInChromium(chromium, page, steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_GT(v[0].get<int>(), 5);
    EXPECT_LT(v[0].get<int>(), 100);
    EXPECT_LT(v[2].get<int>(), 100);
    EXPECT_EQ(v[3], std::to_string(kRecords + 1));
    expectQuietRun(result);
}

// The control runs first: the driver does see a page's requests and its
// scripts run, and a script the page's policy does not name is refused.
TEST(InteractivePage, HostileTablesStayInertAndThePageFetchesNothing) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;
    const std::filesystem::path control = dir / "control.html";
    writeFile(control, "<html><head><title>x</title></head><body><img src=\"http://127.0.0.1:9/x.png\">"
                       "<script>document.title='PW'+'NED'</script></body></html>");
    const json controlRun = runInChromium(chromium, control, json::array({evalStep("document.title")}));
    ASSERT_TRUE(controlRun.is_object());
    EXPECT_EQ(controlRun["values"][0], kHostileRanMarker);
    EXPECT_EQ(controlRun["requests"], json::array({"http://127.0.0.1:9/x.png"}));

    const std::string tableName = "a&b <i>\"x\".dbf";
    const std::filesystem::path page = interactivePage(dir, tableName, hostileTable());
    // The same page with a script of its own added: the policy refuses it.
    std::string withScript = readFile(page);
    withScript.insert(withScript.find("</body>"), "<script>document.title='PW'+'NED'</script>");
    writeFile(dir / "refused.html", withScript);
    const json refused = runInChromium(chromium, dir / "refused.html", json::array({evalStep("document.title")}));
    ASSERT_TRUE(refused.is_object());
    EXPECT_EQ(refused["values"][0], tableName);
    ASSERT_EQ(refused["console"].size(), 1u) << refused.dump(1);
    EXPECT_NE(refused["console"][0].get<std::string>().find("Content Security Policy"), std::string::npos);

    const std::string rows = "Array.from(document.querySelectorAll('#grid tbody tr:not(.space)'))";
    const json steps = json::array({
        evalStep("document.title"),
        evalStep("Array.from(new Set(Array.from(document.querySelectorAll('*'), e => e.localName))).sort()"),
        evalStep("Array.from(document.querySelectorAll('#grid th'), th => th.textContent)"),
        evalStep(rows + ".map(r => Array.from(r.cells, c => c.classList.contains('cut') ? null : c.textContent))"),
        {{"click", "#grid tbody tr:nth-child(2) td:nth-child(4) button"}},
        evalStep("document.getElementById('whole-text').textContent"),
        evalStep("document.querySelectorAll('#grid tbody tr:not(.space) td').length"),
    });
    const json result = runInChromium(chromium, page, steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], tableName);
    // Only the page's own elements: nothing the table spelled.
    EXPECT_EQ(v[1], json(Strings{"body", "button", "dialog", "div", "form", "h1", "h2", "head", "header", "html",
                                 "input", "main", "meta", "noscript", "p", "script", "span", "style", "table", "tbody",
                                 "td", "th", "thead", "title", "tr"}))
        << v[1];
    // Names are shown with their control characters as escapes.
    EXPECT_EQ(v[2], json(Strings{"<script>", "</td>", "\"&", "N\\r\\nM"}));
    json cells = json::array();
    for (const auto& texts : kHostileRecords) {
        json row = json::array();
        for (const std::string& text : texts) row.push_back(text.find('\n') == std::string::npos ? json(text) : json());
        cells.push_back(row);
    }
    EXPECT_EQ(v[3], cells);
    EXPECT_EQ(v[4], "first\r\nsecond");
    EXPECT_EQ(v[5], kHostileFieldNames.size() * kHostileRecords.size());
    expectQuietRun(result);
}

// A real Paradox table of memos and pictures: the memo's text itself, whole
// on demand, and each picture by its kind and size (38,878 bytes, as the
// independent reader's dump says of the first); with --blobs the pictures
// are files beside the page, which it links to and shows, and loads nothing
// else.
TEST(InteractivePage, ShowsMemoTextAndPicturesByKindAndSize) {
    SKIP_WITHOUT_REAL_TABLES();
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;
    const std::string table = quoted(std::filesystem::path(VELTRANO_SHARED_DIR) / "tables/real/rparadox/biolife.db");
    const ToolRun run = runTool("--style=interactive " + table + " " + quoted(dir / "biolife.html"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string row = "document.querySelectorAll('#grid tbody tr:not(.space)')[0]";
    const json steps = json::array({
        evalStep("[" + row + ".cells[6].className, " + row + ".cells[7].className, " + row + ".cells[7].textContent]"),
        {{"click", "#grid tbody tr:nth-child(2) td:nth-child(7) button"}},
        evalStep("document.getElementById('whole-name').textContent"),
        evalStep("document.getElementById('whole-text').textContent"),
    });
    const json result = runInChromium(chromium, dir / "biolife.html", steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], json(Strings{"memo cut", "picture", "(GRAPHIC), 38,878 bytes"}));
    EXPECT_EQ(v[1], "Notes");
    const std::string memo = v[2];
    EXPECT_EQ(memo.rfind("Also known as the big spotted triggerfish.", 0), 0u) << memo;
    EXPECT_NE(memo.find("Do not eat this fish."), std::string::npos) << memo;
    expectQuietRun(result);

    const ToolRun withFiles =
        runTool("--style=interactive --blobs=" + quoted(dir / "files") + " " + table + " " + quoted(dir / "fish.html"));
    ASSERT_EQ(withFiles.exitCode, 0) << withFiles.err;
    const json pictures = runInChromium(
        chromium, dir / "fish.html",
        json::array({{{"wait", "Array.from(document.querySelectorAll('#grid td.picture img')).every(i => i.complete)"}},
                     evalStep("[" + row + ".cells[7].textContent, " + row + ".cells[7].querySelector('a').getAttribute('href'), " +
                              row + ".cells[7].querySelector('img').naturalWidth]")}));
    ASSERT_TRUE(pictures.is_object());
    EXPECT_EQ(pictures["values"][0], json({"(GRAPHIC), 38,878 bytes", "files/biolife/Graphic/1.bin", 250}));
    EXPECT_EQ(std::filesystem::file_size(dir / "files/biolife/Graphic/1.bin"), 38878u);
    ASSERT_FALSE(pictures["requests"].empty());
    for (const json& url : pictures["requests"])
        EXPECT_EQ(url.get<std::string>().rfind("file://" + (dir / "files/biolife/Graphic/").string(), 0), 0u) << url;
    EXPECT_EQ(pictures["exceptions"], json::array());
    EXPECT_EQ(pictures["console"], json::array());
}

// No record and one: the counts' words, and sorting and searching them
// fail in no script.
TEST(InteractivePage, CountsSortsAndFiltersTablesOfNoRecordAndOne) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    const struct {
        std::vector<std::string> records;
        const char* shown;
        const char* filtered;
    } cases[] = {{{}, "0 rows", "0 of 0 rows"}, {{dbfRecord({"tea "})}, "1 row", "0 of 1 row"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        DbfLayout layout;
        layout.fields = {{"NAME", 'C', 4}};
        layout.records = c.records;
        TempDir dir;
        const std::filesystem::path page = interactivePage(dir, "t.dbf", buildDbf(layout));
        const json result = runInChromium(
            chromium, page,
            json::array({kStatus, {{"click", "#grid th button"}}, {{"focus", "#search"}}, {{"type", "x"}}, kStatus}));
        ASSERT_TRUE(result.is_object());
        EXPECT_EQ(result["values"], json({c.shown, c.filtered}));
        expectQuietRun(result);
    }
}

// Deleted records asked for: hidden until the box (reached by keyboard)
// shows them, then marked in words; sorting and searching take them in
// their places, and the status line counts them. With deleted records
// alone every row is one, shown and marked, with no box.
TEST(InteractivePage, DeletedRecordsHiddenUntilAskedForThenMarked) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    DbfLayout layout;
    layout.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 4}};
    layout.records = {dbfRecord({"cherry  ", "   9"}), dbfRecord({"plum    ", "   3"}, '*'),
                    dbfRecord({"Banana  ", "  10"}), dbfRecord({"apple   ", "   1"}, '*'),
                    dbfRecord({"date    ", "   5"})};
    TempDir dir;
    writeFile(dir / "t.dbf", buildDbf(layout));
    const json rows = evalStep(
        "Array.from(document.querySelectorAll('#grid tbody tr:not(.space)'), r => [r.classList.contains('deleted'), "
        "(r.cells[0].querySelector('.deleted-mark') || {}).textContent || '', r.cells[1].textContent])");
    const auto clearSearch = evalStep("document.getElementById('search').select(); 0");

    ASSERT_EQ(runTool("--deleted=mark --style=interactive " + quoted(dir / "t.dbf") + " " + quoted(dir / "mark.html"))
                  .exitCode,
              0);
    const json result = runInChromium(
        chromium, dir / "mark.html",
        json::array({kStatus, columnStep(0),                                                           // 0, 1
                     evalStep("document.querySelector('.tools label').textContent.trim()"),               // 2
                     {{"focus", "#show-deleted"}}, {{"key", " "}}, kStatus, rows,                        // 3, 4
                     {{"click", "#grid th:nth-child(2) button"}}, rows,                                   // 5
                     {{"focus", "#search"}}, {{"type", "a"}}, kStatus, rows,                             // 6, 7
                     {{"click", "#show-deleted"}}, kStatus, rows, clearSearch, {{"type", "x"}}, kStatus}));  // 8-11
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], "3 rows (2 deleted records hidden)");
    EXPECT_EQ(v[1], json(Strings{"cherry", "Banana", "date"}));
    EXPECT_EQ(v[2], "Show deleted records (2)");
    EXPECT_EQ(v[3], "5 rows, 2 of them deleted");
    EXPECT_EQ(v[4], json::parse(R"([[false,"","9"],[true,"Deleted","3"],[false,"","10"],[true,"Deleted","1"],)"
                                R"([false,"","5"]])"));
    EXPECT_EQ(v[5], json::parse(R"([[true,"Deleted","1"],[true,"Deleted","3"],[false,"","5"],[false,"","9"],)"
                                R"([false,"","10"]])"));
    EXPECT_EQ(v[6], "3 of 5 rows, 1 of them deleted");
    EXPECT_EQ(v[7], json::parse(R"([[true,"Deleted","1"],[false,"","5"],[false,"","10"]])"));
    EXPECT_EQ(v[8], "2 of 3 rows (2 deleted records hidden)");
    EXPECT_EQ(v[9], json::parse(R"([[false,"","5"],[false,"","10"]])"));
    EXPECT_EQ(v[11], "0 of 3 rows (2 deleted records hidden)");
    expectQuietRun(result);

    ASSERT_EQ(runTool("--deleted=only --style=interactive " + quoted(dir / "t.dbf") + " " + quoted(dir / "only.html"))
                  .exitCode,
              0);
    const json only = runInChromium(chromium, dir / "only.html",
                                    json::array({kStatus, rows, evalStep("document.getElementById('show-deleted')")}));
    ASSERT_TRUE(only.is_object());
    EXPECT_EQ(only["values"], json::parse(R"(["2 deleted records", [[true,"Deleted","3"],[true,"Deleted","1"]], null])"));
    expectQuietRun(only);
}
