// A folder published as an interactive site: the index in a browser (its
// search over table and field names, failures with their reasons, the
// files that are no tables on one line), the pages' links back to it, and
// no path of the machine in any file of the site. And the plain style: the
// default page, byte for byte, for every real table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/chromium.h"
#include "support/dbf_builder.h"
#include "support/devtools_run.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string oneFieldTable(const std::string& field, const std::string& value, std::uint32_t length = 8) {
    DbfLayout layout;
    layout.fields = {{field, 'C', length}};
    layout.records = {" " + value + std::string(length - value.size(), ' ')};
    return buildDbf(layout);
}

std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

json evalStep(const std::string& expression) { return {{"eval", expression}}; }

}  // namespace

TEST(InteractiveSite, IndexSearchesNamesListsFailuresAndFoldsSkippedFiles) {
    TempDir dir;
    const fs::path tables = dir / "tables";
    fs::create_directories(tables / "sub");
    DbfLayout goods;
    goods.fields = {{"NAME", 'C', 8}, {"PRICE", 'N', 6}};
    goods.records = {dbfRecord({"tea     ", "    12"}), dbfRecord({"coffee  ", "    30"})};
    writeFile(tables / "sub" / "goods.dbf", buildDbf(goods));
    writeFile(tables / "<b>town&co.dbf", oneFieldTable("CITY", "Oslo"));
    std::string broken = oneFieldTable("CITY", "Rome");
    broken[kDbfRecordCountOffset] = 5;  // records its file does not hold
    writeFile(tables / "broken.dbf", broken);
    writeFile(tables / "readme.md", "# notes");
    writeFile(tables / "sub" / "photo.png", "\x89PNG");
    const fs::path site = dir / "site";
    const ToolRun run = callTool({"-d", site, "--index", "--style=interactive", tables});
    EXPECT_EQ(run.exitCode, 1) << run.err;  // the broken table fails the run

    // Only paths below the walked folder, in every file of the site.
    const std::vector<fs::path> files = filesBelow(site);
    ASSERT_EQ(files.size(), 3u);
    for (const fs::path& file : files) EXPECT_EQ(readFile(file).find(dir.path().string()), std::string::npos) << file;
    EXPECT_NE(readFile(site / "sub" / "goods.html").find("<h1 id=\"heading\">sub/goods.dbf</h1>"), std::string::npos);

    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    const std::string rows = "Array.from(document.querySelectorAll('#grid tbody tr:not(.space)'))";
    const json steps = json::array({
        evalStep("document.getElementById('status').textContent"),
        evalStep(rows + ".map(r => r.cells[0].textContent)"),
        evalStep(rows + ".map(r => r.cells[3].textContent)"),
        {{"click", "#grid tbody tr:nth-child(3) td:nth-child(4) button"}},
        evalStep("document.getElementById('whole-text').textContent"),
        {{"key", "Escape"}},
        evalStep("document.querySelector('details.skipped summary').textContent"),
        {{"focus", "#search"}}, {{"type", "price"}},
        evalStep("document.getElementById('status').textContent"),
        evalStep("Array.from(document.querySelectorAll('#grid a'), a => a.href)"),
    });
    const json result = runInChromium(chromium, site / "index.html", steps);
    ASSERT_TRUE(result.is_object());
    const json& v = result["values"];
    EXPECT_EQ(v[0], "3 rows");
    EXPECT_EQ(v[1], json({"<b>town&co.dbf", "broken.dbf", "sub/goods.dbf"}));
    // The failure with its reason, naming the table by its path below the folder.
    EXPECT_EQ(v[2][0], "published");
    const std::string failure = v[3];
    EXPECT_EQ(failure.rfind("failed: broken.dbf: ", 0), 0u) << failure;
    EXPECT_GT(failure.size(), 40u) << failure;
    EXPECT_EQ(v[4], "2 files that are no tables were skipped");
    EXPECT_EQ(v[5], "1 of 3 rows");
    EXPECT_EQ(v[6], json({"file://" + (site / "sub" / "goods.html").string()}));
    EXPECT_EQ(result["requests"], json::array());
    EXPECT_EQ(result["exceptions"], json::array());

    // Every page leads back to the index.
    const json back = runInChromium(chromium, site / "sub" / "goods.html",
                                    json::array({evalStep("document.querySelector('nav a').href")}));
    ASSERT_TRUE(back.is_object());
    EXPECT_EQ(back["values"][0], "file://" + (site / "index.html").string());
}

TEST(InteractiveSite, StyleOptionIsCheckedAndPlainIsTheDefaultPageOfEveryRealTable) {
    const ToolRun csv = callTool({"--format=csv", "--style=interactive", "a.dbf", "b.csv"});
    EXPECT_EQ(csv.exitCode, 64);
    EXPECT_NE(csv.err.find("--style goes with --format html"), std::string::npos) << csv.err;
    const ToolRun unknown = callTool({"--style=fancy", "a.dbf", "b.html"});
    EXPECT_EQ(unknown.exitCode, 64);
    EXPECT_NE(unknown.err.find("--style needs plain or interactive, not 'fancy'"), std::string::npos) << unknown.err;

    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::string real = fs::path(VELTRANO_SHARED_DIR) / "tables" / "real";
    callTool({"-d", dir / "default", real});
    callTool({"-d", dir / "plain", "--style=plain", real});
    const std::vector<fs::path> pages = filesBelow(dir / "default");
    ASSERT_GT(pages.size(), 10u);
    for (const fs::path& page : pages) {
        const fs::path plain = dir / "plain" / fs::relative(page, dir / "default");
        EXPECT_TRUE(readFile(page) == readFile(plain)) << plain;
    }
    EXPECT_EQ(filesBelow(dir / "plain").size(), pages.size());
}

// The plain page shows memos by their marker and never reads them; the
// interactive page shows their text, and where a memo file is missing
// publishes the table all the same, each such cell by its marker, and says so.
TEST(InteractiveSite, MemosThatCannotBeReadAreShownByTheirMarkerAndTold) {
    DbfLayout layout;
    layout.version = 0x83;  // dBASE III with a memo file, which is not there
    layout.fields = {{"NAME", 'C', 4}, {"NOTES", 'M', 10}};
    layout.records = {dbfRecord({"tea ", "         1"}), dbfRecord({"rum ", "          "})};
    TempDir dir;
    writeFile(dir / "t.dbf", buildDbf(layout));
    const ToolRun run = callTool({"--style=interactive", dir / "t.dbf", dir / "t.html"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("t.dbf: field \"NOTES\": 1 value shown by its marker, as the contents cannot be read: "),
              std::string::npos)
        << run.err;
    const std::string page = readFile(dir / "t.html");
    EXPECT_NE(page.find("class=\"cells\">(MEMO)\n\\N\n</script>"), std::string::npos) << page.substr(page.size() - 2000);
}
