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

// Deleted records: among the live ones with --deleted=mark, alone with
// only, each row telling which in a last column, in every export; a format
// that keeps none gets the column all the same. The plain page never shows
// them, so it refuses the option; the interactive page marks them.
TEST(ExportRun, DeletedRecordsMarkedOrAlone) {
    TempDir dir;
    DbfLayout layout;
    layout.fields = {{"NAME", 'C', 3}};
    layout.records = {dbfRecord({"one"}), dbfRecord({"two"}, '*'), dbfRecord({"six"}, '\0'), dbfRecord({"ten"}, '*')};
    writeFile(dir / "t.dbf", buildDbf(layout));
    writeFile(dir / "x.txt", "\"a\"\n");
    writeFile(dir / "x.sch", "[x]\nFILETYPE = VARYING\nCHARSET = ascii\nDELIMITER = \"\nSEPARATOR = ,\n"
                             "FIELD1 = A,CHAR,5,00,00\n");
    const std::string table = dir / "t.dbf";
    struct Case { std::vector<std::string> options; std::string expected; };
    const std::vector<Case> cases = {
        {{"--format=csv", "--deleted=mark", table},
         "NAME,_deleted\r\none,false\r\ntwo,true\r\nsix,false\r\nten,true\r\n"},
        {{"--format=jsonl", "--deleted=only", table},
         "{\"NAME\":\"two\",\"_deleted\":true}\n{\"NAME\":\"ten\",\"_deleted\":true}\n"},
        {{"--format=postgres", "--deleted=only", table}, "FROM STDIN WITH (FREEZE);\ntwo\tt\nten\tt\n\\.\n"},
        {{"--format=csv", "--deleted=mark", dir / "x.txt"}, "A,_deleted\r\na,false\r\n"},
        {{"--format=csv", "--deleted=only", dir / "x.txt"}, "A,_deleted\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1] + " " + c.options[2]);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("-");
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    }
    const ToolRun database = callTool({"--format=sqlite", "--deleted=mark", table, dir / "t.sqlite"});
    ASSERT_EQ(database.exitCode, 0) << database.err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "t.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(NAME), sum(_deleted) FROM t WHERE _deleted", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), "two,ten");
    EXPECT_EQ(sqlite3_column_int(s, 1), 2);
    sqlite3_finalize(s);
    sqlite3_close(db);

    // The plain page never shows them; the interactive one hides them until
    // asked for (its own test, in a browser).
    for (const bool styleNamed : {true, false}) {
        std::vector<std::string> arguments = {"--deleted=mark", table, dir / "t.html"};
        if (styleNamed) arguments.insert(arguments.begin(), "--style=plain");
        const ToolRun page = callTool(arguments);
        EXPECT_EQ(page.exitCode, 64);
        EXPECT_NE(page.err.find("the plain page never shows deleted records"), std::string::npos) << page.err;
        EXPECT_FALSE(fs::exists(dir / "t.html"));
    }
    // A page of one table and a folder's pages alike carry the rows of
    // the deleted records (1 and 3).
    EXPECT_EQ(callTool({"--deleted=mark", "--style=interactive", table, dir / "t.html"}).exitCode, 0);
    EXPECT_EQ(callTool({"--deleted=mark", "--style=interactive", "-d", dir / "site", table}).exitCode, 0);
    for (const fs::path& page : {dir / "t.html", dir / "site" / "t.html"}) {
        const std::string html = readFile(page);
        EXPECT_NE(html.find("<script type=\"text/plain\" id=\"deleted\">1,3</script>"), std::string::npos) << page;
        EXPECT_EQ(html.find(">_deleted<"), std::string::npos) << page;  // no column of its own
    }
    EXPECT_EQ(callTool({"--deleted=all", "--format=csv", table, "-"}).exitCode, 64);

    // A field of the added field's name already: a clear error, not two
    // columns of one name.
    layout.fields = {{"_DELETED", 'C', 3}};
    writeFile(dir / "clash.dbf", buildDbf(layout));
    const ToolRun clash = callTool({"--format=csv", "--deleted=mark", dir / "clash.dbf", "-"});
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_NE(clash.err.find("has a field named _DELETED already"), std::string::npos) << clash.err;
}

// The CSV layout a user asks for: the separator quotes the cells that hold
// it, and only those (a comma or a tab needs quotes only as the separator),
// a null cell holds the null text while empty text stays empty, and the
// header row may go; the same with -d.
TEST(ExportRun, CsvTakesASeparatorANullTextAndNoHeader) {
    TempDir dir;
    DbfLayout layout;
    layout.fields = {{"NAME", 'C', 4}, {"QTY", 'N', 3}};
    layout.records = {dbfRecord({"a;b ", " 12"}), dbfRecord({"x,y ", "   "}), dbfRecord({"t\tu ", "  3"}),
                    dbfRecord({"    ", "  4"})};
    writeFile(dir / "t.dbf", buildDbf(layout));
    struct Case {
        std::vector<std::string> options;
        const char* expected;
    };
    for (const Case& c : {
             Case{{"--delimiter=;"}, "NAME;QTY\r\n\"a;b\";12\r\nx,y;\r\nt\tu;3\r\n;4\r\n"},
             Case{{"--delimiter", "tab", "--no-header"}, "a;b\t12\r\nx,y\t\r\n\"t\tu\"\t3\r\n\t4\r\n"},
             Case{{"--delimiter=|", "--null=NULL"}, "NAME|QTY\r\na;b|12\r\nx,y|NULL\r\nt\tu|3\r\n|4\r\n"},
             Case{{"--null", "\\N", "--no-header"}, "a;b,12\r\n\"x,y\",\\N\r\nt\tu,3\r\n,4\r\n"},
         }) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--format=csv", dir / "t.dbf", "-"});
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
        arguments.resize(c.options.size());
        arguments.insert(arguments.end(), {"--format=csv", "-d", dir / "out", dir / "t.dbf"});
        const ToolRun folder = callTool(arguments);
        EXPECT_EQ(folder.exitCode, 0) << folder.err;
        EXPECT_EQ(readFile(dir / "out" / "t.csv"), c.expected);
    }
}

namespace {

// A data packet of one record whose only field P holds `bytes` (base64).
std::string binaryPacket(const std::string& base64) {
    return R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
           R"(<FIELD attrname="P" fieldtype="bin.hex" SUBTYPE="Binary"/></FIELDS></METADATA>)"
           R"(<ROWDATA><ROW P=")" + base64 + R"("/></ROWDATA></DATAPACKET>)";
}

}  // namespace

// Tables whose outputs would share a name (here two tables' BLOB folders:
// "sub/t" and "sub_t" are both "sub_t" as one file name) get names of their
// own by the run's one rule, and stderr says which.
TEST(ExportRun, NoTwoTablesOfARunShareABlobFolder) {
    TempDir dir;
    fs::create_directories(dir / "tree" / "sub");
    writeFile(dir / "tree" / "sub" / "t.xml", binaryPacket("AAECAw=="));
    writeFile(dir / "tree" / "sub_t.xml", binaryPacket("BAUG"));
    const ToolRun run = callTool({"--format=csv", "--blobs", dir / "bl", "-d", dir / "out", dir / "tree"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find((dir / "tree" / "sub_t.xml").string() +
                           ": the BLOB folder sub_t is that of " + (dir / "tree" / "sub" / "t.xml").string() +
                           "; this table's is sub_t-2.\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir / "out" / "sub" / "t.csv"), "P\r\n../../bl/sub_t/P/1.bin\r\n");
    EXPECT_EQ(readFile(dir / "out" / "sub_t.csv"), "P\r\n../bl/sub_t-2/P/1.bin\r\n");
    EXPECT_EQ(readFile(dir / "bl" / "sub_t" / "P" / "1.bin"), std::string("\x00\x01\x02\x03", 4));
    EXPECT_EQ(readFile(dir / "bl" / "sub_t-2" / "P" / "1.bin"), "\x04\x05\x06");
}

// A name SQLite keeps for itself, or the one of the table describing the
// fields, is taken like any other: the table gets a free name, said on stderr.
TEST(ExportRun, TablesNamedAsTheDatabasesOwnGetFreeNames) {
    TempDir dir;
    fs::create_directories(dir / "tree");
    for (const char* name : {"sqlite_master", "SQLite_x", "veltrano_fields", "_sqlite_master"})
        writeFile(dir / "tree" / (std::string(name) + ".dbf"), singleValueDbf("A1"));
    const ToolRun folder = callTool({"--format=sqlite", "-d", dir / "db", dir / "tree"});
    EXPECT_EQ(folder.exitCode, 0) << folder.err;
    EXPECT_EQ(tableNames(dir / "db" / "tables.sqlite"),
              (std::vector<std::string>{"veltrano_fields", "_SQLite_x", "_sqlite_master", "_sqlite_master-2",
                                        "veltrano_fields-2"}));
    const auto said = [&](const ToolRun& run, const std::string& line) {
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    };
    said(folder, "/SQLite_x.dbf: \"SQLite_x\" is a name SQLite keeps for its own tables; this table's is \"_SQLite_x\".");
    said(folder, "/sqlite_master.dbf: \"sqlite_master\" is a name SQLite keeps for its own tables; this table's is "
                 "\"_sqlite_master-2\".");
    said(folder, "/veltrano_fields.dbf: the database's table \"veltrano_fields\" is the description of the fields; "
                 "this table's is \"veltrano_fields-2\".");

    const ToolRun one = callTool({"--format=sqlite", dir / "tree" / "sqlite_master.dbf", dir / "one.sqlite"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.err, "veltrano-publish: " + (dir / "tree" / "sqlite_master.dbf").string() +
                           ": \"sqlite_master\" is a name SQLite keeps for its own tables; this table's is "
                           "\"_sqlite_master\".\n");
    EXPECT_EQ(tableNames(dir / "one.sqlite"), (std::vector<std::string>{"veltrano_fields", "_sqlite_master"}));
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
