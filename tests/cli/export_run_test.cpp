// The tool's exports: each format to a file, to standard output and with
// -d; the same refusals as the page (never over a table, the old file kept
// when a table fails); BLOB files that stay in their folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> tableNames(const fs::path& database) {
    sqlite3* db = nullptr;
    std::vector<std::string> names;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY rowid", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return names;
}

}  // namespace

TEST(ExportRun, EachFormatToAFileAndTextFormatsToStandardOutput) {
    TempDir dir;
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const std::string table = dir / "t.dbf";
    struct Case { const char* format; const char* expected; };
    for (const Case& c : {Case{"csv", "NAME\r\nA1\r\n"}, Case{"jsonl", "{\"NAME\":\"A1\"}\n"}}) {
        SCOPED_TRACE(c.format);
        const ToolRun toFile = callTool({"--format", c.format, table, dir / "out"});
        EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
        const ToolRun toOut = callTool({std::string("--format=") + c.format, table, "-"});
        EXPECT_EQ(toOut.exitCode, 0) << toOut.err;
        EXPECT_EQ(toOut.out, readFile(dir / "out"));
        EXPECT_EQ(toOut.out, c.expected);
    }
    const ToolRun database = callTool({"--format", "sqlite", table, dir / "t.sqlite"});
    EXPECT_EQ(database.exitCode, 0) << database.err;
    EXPECT_EQ(tableNames(dir / "t.sqlite"), (std::vector<std::string>{"veltrano_fields", "t"}));
}

TEST(ExportRun, FolderRunsNameFilesByFormatAndPutEveryTableInOneDatabase) {
    TempDir dir;
    fs::create_directories(dir / "x");
    fs::create_directories(dir / "y");
    writeFile(dir / "x" / "t.dbf", singleValueDbf("A1"));
    writeFile(dir / "y" / "t.dbf", singleValueDbf("B2"));
    const std::string x = dir / "x" / "t.dbf", y = dir / "y" / "t.dbf";
    const ToolRun csv = callTool({"--format", "csv", "-d", dir / "csv", x, y});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(fileNames(dir / "csv"), (std::vector<std::string>{"t-2.csv", "t.csv"}));
    const ToolRun db = callTool({"--format", "sqlite", "-d", dir / "db", x, y});
    EXPECT_EQ(db.exitCode, 0) << db.err;
    EXPECT_EQ(fileNames(dir / "db"), (std::vector<std::string>{"tables.sqlite"}));
    EXPECT_EQ(tableNames(dir / "db" / "tables.sqlite"), (std::vector<std::string>{"veltrano_fields", "t", "t-2"}));
}

TEST(ExportRun, AnExportNeverReplacesATableAndAFailureKeepsTheOldFile) {
    TempDir dir;
    const std::string dbf = singleValueDbf("A1");
    writeFile(dir / "t.dbf", dbf);
    writeFile(dir / "old.csv", "old");
    writeFile(dir / "old.sqlite", "old");
    writeFile(dir / "cut.dbf", dbf.substr(0, dbf.size() - 3));
    for (const char* format : {"csv", "jsonl", "sqlite"}) {
        SCOPED_TRACE(format);
        const ToolRun overTable = callTool({"--format", format, dir / "t.dbf", dir / "." / "t.dbf"});
        EXPECT_EQ(overTable.exitCode, 1);
        EXPECT_NE(overTable.err.find(": The file holds the data of a table"), std::string::npos) << overTable.err;
        const std::string old = std::string(format) == "sqlite" ? "old.sqlite" : "old.csv";
        const ToolRun failing = callTool({"--format", format, dir / "cut.dbf", dir / old});
        EXPECT_EQ(failing.exitCode, 1) << failing.err;
        EXPECT_EQ(readFile(dir / old), "old");
    }
    EXPECT_EQ(readFile(dir / "t.dbf"), dbf);
    EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"cut.dbf", "old.csv", "old.sqlite", "t.dbf"}));
}
