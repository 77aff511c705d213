// Where the tool's pages go: never over a table named as the page, never
// over another page of the same run.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const char* const kDataPacket =
    R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="V" fieldtype="string" WIDTH="5"/></FIELDS></METADATA>)"
    R"(<ROWDATA><ROW V="A"/></ROWDATA></DATAPACKET>)";

const char* const kTextSchema = "[goods]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\nField1=NAME,CHAR,4,00,00\r\n";

}  // namespace

TEST(PageTarget, ATableNamedAsThePageIsLeftAlone) {
    SKIP_WITHOUT_REAL_TABLES();
    std::string damaged = singleValueDbf("D1");
    putLe16(damaged, kDbfHeaderLengthOffset, 0xFFFF);
    struct Case {
        const char* page;
        std::string bytes;
        const char* companion;  // a file the page's table needs beside it
        std::string companionBytes;
    };
    const Case cases[] = {
        {"second.dbf", singleValueDbf("B1"), nullptr, ""},
        {"damaged.dbf", damaged, nullptr, ""},
        {"customer.db", paradox::singleValueTable("P1"), nullptr, ""},
        {"packet.xml", kDataPacket, nullptr, ""},
        {"goods.txt", "T1  \r\n", "goods.sch", kTextSchema},
        {"database.mdb", readFile(realTablesDir() / "mdb" / "testV1997.mdb"), nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TempDir dir;
        writeFile(dir / "first.dbf", singleValueDbf("A1"));
        writeFile(dir / c.page, c.bytes);
        if (c.companion) writeFile(dir / c.companion, c.companionBytes);
        const std::vector<std::string> before = fileNames(dir.path());

        const ToolRun run = callTool({dir / "first.dbf", dir / c.page});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "veltrano-publish: " + (dir / c.page).string() +
                               ": The file is a table; an output never replaces one. Several tables are published with -d DIR.\n");
        EXPECT_TRUE(readFile(dir / c.page) == c.bytes);
        EXPECT_EQ(fileNames(dir.path()), before);
    }
}

TEST(PageTarget, AFileThatIsNoTableIsReplaced) {
    struct Case {
        const char* page;
        const char* bytes;
    };
    for (const Case& c : {Case{"old.html", "<HTML>an older page</HTML>\r\n"}, Case{"notes.dbf", "Customers, 1998\n"},
                          Case{"lonely.txt", "T1  \r\n"}, Case{"empty.db", ""}}) {
        SCOPED_TRACE(c.page);
        TempDir dir;
        writeFile(dir / "first.dbf", singleValueDbf("A1"));
        writeFile(dir / c.page, c.bytes);
        const ToolRun run = callTool({dir / "first.dbf", dir / c.page});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(readFile(dir / c.page).find("<td>A1</td>"), std::string::npos);
    }
}

TEST(PageTarget, AnEmptyFolderIsAUsageError) {
    TempDir dir;
    writeFile(dir / "first.dbf", singleValueDbf("A1"));
    const std::string notATable = "<HTML>not a table</HTML>";
    writeFile(dir / "second.html", notATable);
    const ToolRun run = callTool({"-d", "", dir / "first.dbf", dir / "second.html"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err, "veltrano-publish: -d needs a folder, not an empty one\nTry 'veltrano-publish --help'.\n");
    EXPECT_EQ(readFile(dir / "second.html"), notATable);
}

TEST(PageTarget, PagesOfOneRunNeverReplaceEachOther) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    for (const char* folder : {"x", "y", "z"}) fs::create_directory(dir / folder);
    writeFile(dir / "x" / "t.dbf", singleValueDbf("X1"));
    writeFile(dir / "y" / "t.dbf", singleValueDbf("Y1"));
    writeFile(dir / "z" / "T.DBF", singleValueDbf("Z1"));
    // The database's table "Table1" would be testV1997_Table1.html, like the
    // table file of that name.
    fs::copy_file(realTablesDir() / "mdb" / "testV1997.mdb", dir / "testV1997.mdb");
    writeFile(dir / "testV1997_Table1.dbf", singleValueDbf("F1"));
    const fs::path out = dir / "out";
    fs::create_directory(out);

    const ToolRun run = callTool({"-d", out, dir / "x" / "t.dbf", dir / "y" / "t.dbf", dir / "z" / "T.DBF",
                                      dir / "testV1997.mdb", dir / "testV1997_Table1.dbf"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct Page {
        const char* name;
        const char* cell;
    };
    for (const Page& page : {Page{"t.html", "X1"}, Page{"t-2.html", "Y1"}, Page{"T-3.html", "Z1"},
                             Page{"testV1997_Table1.html", "abcdefg"}, Page{"testV1997_Table1-2.html", "F1"}}) {
        SCOPED_TRACE(page.name);
        EXPECT_NE(readFile(out / page.name).find(std::string("<td>") + page.cell + "</td>"), std::string::npos);
    }
    const std::string x = (dir / "x" / "t.dbf").string(), mdb = (dir / "testV1997.mdb").string();
    EXPECT_EQ(run.err,
              "veltrano-publish: " + (dir / "y" / "t.dbf").string() + ": t.html is the page of " + x +
                  "; this table's page is t-2.html.\n"
                  "veltrano-publish: " + (dir / "z" / "T.DBF").string() + ": T.html is the page of " + x +
                  "; this table's page is T-3.html.\n"
                  "veltrano-publish: " + (dir / "testV1997_Table1.dbf").string() +
                  ": testV1997_Table1.html is the page of " + mdb +
                  " (table \"Table1\"); this table's page is testV1997_Table1-2.html.\n"
                  "8 tables: 8 published, 0 salvaged, 0 failed, 0 companion files skipped\n");
}
