// The listings of a run: the site index as a browser shows it when the names
// on the disk are hostile, and the report when names are no UTF-8 or it is
// pointed at a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/chromium.h"
#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// What a script of a name would put in the title if it ran; each name spells
// it in two halves, so the word appears only if one runs.
constexpr const char* kRanMarker = "PWNED";

const std::vector<std::string> kHostileNames = {
    "<img src=x onerror=\"document.title='PW'+'NED'\">",
    "<svg onload=document.title='PW'+'NED'>",
    "javascript:document.title='PW'+'NED'",
    "a&amp;b \"q\" 'r' %41 #x ?y",
};

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The href and the text of every link in serialised markup.
std::vector<std::pair<std::string, std::string>> links(const std::string& dom) {
    std::vector<std::pair<std::string, std::string>> found;
    const std::string open = "<a href=\"";
    for (std::size_t at = dom.find(open); at != std::string::npos; at = dom.find(open, at)) {
        at += open.size();
        const std::size_t hrefEnd = dom.find('"', at);
        const std::size_t textStart = dom.find('>', hrefEnd) + 1;
        found.emplace_back(dom.substr(at, hrefEnd - at), dom.substr(textStart, dom.find("</a>", textStart) - textStart));
        at = textStart;
    }
    return found;
}

}  // namespace

TEST(SiteIndex, ChromiumShowsHostileFileNamesAsTextRunsNoScriptAndFollowsEachLinkToItsPage) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;

    // The control: this browser runs a script that a name brings in when the
    // name is not escaped, so a title without the marker below means something.
    writeFile(dir / "control.html", "<html><head><title>x</title></head><body>" + kHostileNames[0] + "</body></html>");
    ASSERT_NE(dumpDom(chromium, dir / "control.html").find(kRanMarker), std::string::npos);

    fs::create_directories(dir / "tree" / "sub");
    for (const std::string& name : kHostileNames) writeFile(dir / "tree" / "sub" / (name + ".dbf"), singleValueDbf("V1"));
    const ToolRun run = callTool({"--index", "-d", dir / "out", dir / "tree"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string dom = dumpDom(chromium, dir / "out" / "index.html");
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find(kRanMarker), std::string::npos) << dom;
    EXPECT_NE(dom.find("<title>Tables</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<svg"), std::string::npos) << dom;

    std::vector<std::string> shown;
    for (const auto& [href, text] : links(dom)) {
        SCOPED_TRACE(href);
        shown.push_back(entitiesDecoded(text));
        // A relative link to the page itself, however the name reads.
        EXPECT_EQ(href.find(':'), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(dir / "out" / percentDecoded(href)));
    }
    std::vector<std::string> expected;
    for (const std::string& name : kHostileNames) expected.push_back("sub/" + name + ".dbf");
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
}

TEST(RunReport, IsJsonForAnyNameAndNeverReplacesATableOrItsFiles) {
    TempDir dir;
    DbfLayout withMemo;
    withMemo.version = 0x83;
    withMemo.fields = {{"NAME", 'C', 4}};
    withMemo.records = {" A1  "};
    writeFile(dir / "t.dbf", buildDbf(withMemo));
    writeFile(dir / "t.DBT", "memo bytes");
    fs::create_symlink(dir / "t.DBT", dir / "memo-link.json");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;  // a part of stderr; empty: none
    };
    const std::string table = dir / "t.dbf", page = dir / "t.html";
    const Case cases[] = {
        {"to standard output", {"--report", "-", table, page}, 0, ""},
        {"over the table", {"--report", table, table, dir / "t2.html"}, 1, "holds the data of a table"},
        {"over its memo file through a link", {"--report", dir / "memo-link.json", table, page}, 1,
         "holds the data of a table"},
        {"named as a memo file", {"--report", dir / "other.dbt", table, page}, 1, "belonging to a table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (*c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        EXPECT_EQ(readFile(dir / "t.DBT"), "memo bytes");
        EXPECT_FALSE(fs::exists(dir / "other.dbt"));
        EXPECT_EQ(readFile(dir / "t.dbf"), buildDbf(withMemo));
        if (c.exitCode != 0) continue;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].at("status"), "published");
        EXPECT_EQ(report[0].at("format"), "dBASE III + DBT memo");
        EXPECT_EQ(report[0].at("page"), (dir / "t.html").string());
        EXPECT_FALSE(report[0].contains("path_bytes"));
    }

    // A name in another code page, with a control character: still JSON,
    // with the exact bytes beside.
    const std::string odd = "a\x01\xFF.dbf";
    fs::create_directory(dir / "tree");
    writeFile(dir / "tree" / odd, singleValueDbf("B1"));
    const ToolRun run = callTool({"--report=" + (dir / "r.json").string(), "-d", dir / "out", dir / "tree"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(readFile(dir / "r.json"));
    ASSERT_EQ(report.size(), 1u);
    const std::string path = (dir / "tree" / odd).string();
    std::string hex;
    for (const char c : path) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    EXPECT_EQ(report[0].at("path_bytes"), hex);
    EXPECT_EQ(report[0].at("path"), (dir / "tree").string() + "/a\x01\xEF\xBF\xBD.dbf");
    EXPECT_EQ(report[0].at("status"), "published");
}

// A report named like a page of the run, however spelled, would take that
// page's place: the command line is refused before anything is written.
TEST(RunReport, NamedAsAPageOfTheRunIsAUsageErrorAndNothingIsWritten) {
    TempDir dir;
    fs::create_directories(dir / "tree" / "sub");
    writeFile(dir / "tree" / "sub" / "t.dbf", singleValueDbf("A1"));
    writeFile(dir / "page.html", "the old page");
    const std::string tree = dir / "tree", out = dir / "out";
    const auto report = [&](const fs::path& path) { return "--report=" + path.string(); };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"the page of one table", {report(dir / "sub" / ".." / "page.html"), dir / "tree" / "sub" / "t.dbf", dir / "page.html"}},
        {"a page of a folder", {report(dir / "out" / "sub" / "t.html"), "-d", out, tree}},
        {"the site index, in other letter case", {"--index", report(dir / "out" / "INDEX.HTML"), "-d", out, tree}},
        {"the database of an export", {"--format=sqlite", report(dir / "out" / "tables.sqlite"), "-d", out, tree}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 64) << run.err;
        EXPECT_NE(run.err.find("veltrano-publish: --report: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("is a page this run writes"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'veltrano-publish --help'."), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "out"));
        EXPECT_EQ(readFile(dir / "page.html"), "the old page");
    }
}
