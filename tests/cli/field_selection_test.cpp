// --fields and --limit: the page and every export show the fields asked
// for in the order asked, and only the first records, whether the table is
// walked whole or in parts; a name the table lacks is a usage error that
// names the fields there are.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Fields A (the record's number), B (its square) and C (fixed text), enough
// records for the walk to go in parts.
std::string numbersDbf(int records) {
    DbfLayout layout;
    layout.fields = {{"A", 'N', 6}, {"B", 'N', 11}, {"C", 'C', 2}};
    for (int i = 1; i <= records; ++i) {
        char record[32];
        std::snprintf(record, sizeof record, " %6d%11lld%s", i, static_cast<long long>(i) * i, "cc");
        layout.records.emplace_back(record);
    }
    return buildDbf(layout);
}

// The CSV rows "B,A" of records 1..n, after their header.
std::string squaresThenNumbers(int n) {
    std::string csv = "B,A\r\n";
    for (long long i = 1; i <= n; ++i) csv += std::to_string(i * i) + "," + std::to_string(i) + "\r\n";
    return csv;
}

}  // namespace

TEST(FieldSelection, ExportsShowTheFieldsAskedInTheirOrderAndTheFirstRecords) {
    TempDir dir;
    writeFile(dir / "small.dbf", numbersDbf(5));
    writeFile(dir / "large.dbf", numbersDbf(70000));
    struct Case {
        const char* table;
        std::vector<std::string> options;
        std::string expected;
    };
    for (const Case& c : {
             Case{"small.dbf", {"--fields=B,A"}, squaresThenNumbers(5)},
             Case{"small.dbf", {"--fields=b,a", "--limit=2"}, squaresThenNumbers(2)},
             Case{"small.dbf", {"--limit=0", "--fields=C"}, "C\r\n"},
             Case{"small.dbf", {"--limit=9", "--fields=C"}, "C\r\ncc\r\ncc\r\ncc\r\ncc\r\ncc\r\n"},
             // Walked in parts on several threads: every record, the fields mapped in each part.
             Case{"large.dbf", {"--fields=B,A"}, squaresThenNumbers(70000)},
             // A limit takes the first records, not those of whichever part is done first.
             Case{"large.dbf", {"--fields=B,A", "--limit=40000"}, squaresThenNumbers(40000)},
         }) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--format=csv", dir / c.table, "-"});
        SCOPED_TRACE(c.table + (" " + c.options.back()));
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out == c.expected) << run.out.substr(0, 200);
    }
    const ToolRun jsonl = callTool({"--fields=C,A", "--limit=1", "--format=jsonl", dir / "small.dbf", "-"});
    EXPECT_EQ(jsonl.out, "{\"C\":\"cc\",\"A\":1}\n") << jsonl.err;
}

TEST(FieldSelection, ThePageShowsTheFieldsAskedAndTheFirstRecords) {
    TempDir dir;
    writeFile(dir / "t.dbf", numbersDbf(5));
    const ToolRun run = callTool({"--fields=C,B", "--limit=3", dir / "t.dbf", dir / "t.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = readFile(dir / "t.html");
    const std::size_t c = page.find(">C<"), b = page.find(">B<");
    EXPECT_NE(c, std::string::npos);
    EXPECT_LT(c, b);
    EXPECT_EQ(page.find(">A<"), std::string::npos);
    EXPECT_NE(page.find(">9<"), std::string::npos);   // record 3's square
    EXPECT_EQ(page.find(">16<"), std::string::npos);  // record 4's
}

TEST(FieldSelection, AFieldTheTableLacksIsAUsageErrorNamingItsFields) {
    TempDir dir;
    writeFile(dir / "t.dbf", numbersDbf(2));
    const std::string table = dir / "t.dbf";
    struct Case {
        const char* fields;
        std::string message;
    };
    for (const Case& c : {
             Case{"--fields=A,D", table + ": No field is called \"D\"; the table's fields are A, B, C\n"},
             Case{"--fields=A,a", table + ": The field \"A\" is asked for twice; the table's fields are A, B, C\n"},
         }) {
        SCOPED_TRACE(c.fields);
        const ToolRun run = callTool({c.fields, table, dir / "t.html"});
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.err, "veltrano-publish: " + c.message);
        EXPECT_FALSE(fs::exists(dir / "t.html"));
    }
    for (const Case& c : {
             Case{"--fields=A,,B", "--fields needs field names separated by commas, not 'A,,B'"},
             Case{"--limit=-1", "--limit needs a number of records, not '-1'"},
         }) {
        SCOPED_TRACE(c.fields);
        const ToolRun run = callTool({c.fields, table, dir / "t.html"});
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.err, "veltrano-publish: " + c.message + "\nTry 'veltrano-publish --help'.\n");
    }
}
