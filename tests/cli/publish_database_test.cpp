// veltrano-publish with Access databases: --table and -d.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

// As the tool names them: without ".." steps.
std::filesystem::path mdb(const char* name) { return (realTablesDir() / "mdb" / name).lexically_normal(); }

}  // namespace

TEST(PublishDatabase, FolderGetsOnePagePerTable) {
    TempDir dir;
    const ToolRun o = runTool("-d " + quoted(dir.path()) + " " + quoted(mdb("testV1997.mdb")) + " " +
                                  quoted(mdb("ASampleDatabase.accdb")) + " " +
                                  quoted(realTablesDir() / "xml" / "country.xml"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (const char* page : {"testV1997_Table1.html", "testV1997_Table2.html", "testV1997_Table3.html",
                             "testV1997_Table4.html", "ASampleDatabase_Asset Items.html", "country.html"})
        EXPECT_TRUE(std::filesystem::exists(dir / page)) << page;
    EXPECT_NE(readFile(dir / "testV1997_Table1.html").find("<td>abcdefg</td>"), std::string::npos);
}

TEST(PublishDatabase, TableOptionPicksOneTable) {
    TempDir dir;
    ToolRun o = runTool("--table Orders " + quoted(mdb("nwind.mdb")) + " " + quoted(dir / "orders.html"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(readFile(dir / "orders.html").find("<th>ShipName</th>"), std::string::npos);

    o = runTool("--table Shippers -d " + quoted(dir.path()) + " " + quoted(mdb("nwind.mdb")));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "nwind_Shippers.html"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nwind_Orders.html"));
}

TEST(PublishDatabase, TableChoiceErrors) {
    TempDir dir;
    struct Case {
        std::string arguments;
        int exitCode;
        std::string errorStart;
    };
    for (const Case& c : {
             Case{quoted(mdb("nwind.mdb")) + " " + quoted(dir / "p.html"), 1,
                  "veltrano-publish: " + mdb("nwind.mdb").string() + ": The database holds several tables (Order Details, Orders, Products, Shippers, "
                  "Categories, Customers, Employees, Suppliers); the table to publish must be named."},
             Case{"--table Nope " + quoted(mdb("MyDB.mdb")) + " " + quoted(dir / "p.html"), 1,
                  "veltrano-publish: " + mdb("MyDB.mdb").string() + ": The database has no table named \"Nope\"; its tables are Debtor, Loaner, "
                  "Status."},
             Case{"--table X " + quoted(realTablesDir() / "xml" / "country.xml") + " " + quoted(dir / "p.html"), 1,
                  "veltrano-publish: " + (realTablesDir() / "xml" / "country.xml").lexically_normal().string() + ": The file is a single table and holds no table named \"X\"."},
             Case{"--table", 64, "veltrano-publish: option --table needs a value\nTry 'veltrano-publish --help'.\n"},
         }) {
        SCOPED_TRACE(c.arguments);
        const ToolRun o = runTool(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.err.substr(0, c.errorStart.size()), c.errorStart);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));
}
