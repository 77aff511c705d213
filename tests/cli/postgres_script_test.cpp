// The PostgreSQL script of a table, byte for byte where it matters: the
// column types by the fields' ranges, names quoted (and cut to what
// PostgreSQL keeps), COPY's escapes, nulls, booleans and dates. Loading the
// scripts into a real server is tests/export/postgres_load.py's work.
#include <gtest/gtest.h>

#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

std::string scriptOf(const DbfLayout& layout, TempDir& dir) {
    writeFile(dir / "t.dbf", buildDbf(layout));
    const ToolRun run = callTool({"--format=postgres", dir / "t.dbf", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

}  // namespace

TEST(PostgresScript, TypesByRangeQuotedNamesAndEscapedRows) {
    TempDir dir;
    DbfLayout layout;
    layout.fields = {{"Say \"hi\"", 'C', 6}, {"SMALL", 'N', 4}, {"INT", 'N', 9}, {"BIG", 'N', 18}, {"HUGE", 'N', 19},
                   {"PRICE", 'N', 8, 2},   {"DAY", 'D', 8},   {"OK", 'L', 1}};
    const std::string one18 = std::string(17, ' ') + "1", one19 = std::string(18, ' ') + "1";
    const std::string blank18(18, ' '), blank19(19, ' ');
    layout.records = {dbfRecord({"a\tb\\c ", "-999", "123456789", one18, one19, "  -12.50", "20240229", "T"}),
                    dbfRecord({"      ", "    ", "         ", blank18, blank19, "        ", "        ", "?"})};
    const std::string script = scriptOf(layout, dir);
    EXPECT_NE(script.find("\\set ON_ERROR_STOP on\n"), std::string::npos) << script;
    EXPECT_NE(script.find("BEGIN;\nCREATE TABLE \"t\" (\n    \"Say \"\"hi\"\"\" TEXT,\n    \"SMALL\" SMALLINT,\n"
                          "    \"INT\" INTEGER,\n    \"BIG\" BIGINT,\n    \"HUGE\" NUMERIC(19, 0),\n"
                          "    \"PRICE\" NUMERIC(7, 2),\n    \"DAY\" DATE,\n    \"OK\" BOOLEAN\n);\n"),
              std::string::npos)
        << script;
    // A tab and a backslash in text are escaped; blank text is empty, not
    // null, as the other exports have it; a blank number, date or logical
    // is null.
    EXPECT_NE(script.find("FROM STDIN WITH (FREEZE);\n"
                          "a\\tb\\\\c\t-999\t123456789\t1\t1\t-12.50\t2024-02-29\tt\n"
                          "\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
                          "\\.\nCOMMIT;\n"),
              std::string::npos)
        << script;
}

TEST(PostgresScript, NamesLongerThanPostgresKeepsAreCutAndStayApart) {
    TempDir dir;
    // A data packet may name its fields at any length.
    const std::string name(70, 'x');
    writeFile(dir / "p.xml", R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                             R"(<FIELD attrname=")" + name + R"(a" fieldtype="i4"/><FIELD attrname=")" + name +
                                 R"(b" fieldtype="i4"/></FIELDS></METADATA><ROWDATA><ROW )" + name + R"(a="1" )" + name +
                                 R"(b="2"/></ROWDATA></DATAPACKET>)");
    const ToolRun run = callTool({"--format=postgres", dir / "p.xml", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"" + std::string(63, 'x') + "\" INTEGER,\n    \"" + std::string(62, 'x') + "\" INTEGER"),
              std::string::npos)
        << run.out;
}

TEST(PostgresScript, ServerLoadsRefuseWhatTheyCannotFollow) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const Case& c : {
             Case{{"--to=postgresql://me:secret@localhost/db", "t.dbf"}, "holds a password"},
             Case{{"--to", "password=secret dbname=db", "t.dbf"}, "holds a password"},
             Case{{"--to", "postgresql://[bad", "t.dbf"}, "needs a connection string libpq reads"},
             Case{{"--to=dbname=db", "-d", "out", "t.dbf"}, "it takes no -d"},
             Case{{"--to=dbname=db", "--format=csv", "t.dbf"}, "it takes no --format"},
             Case{{"--to=dbname=db"}, "--to needs at least one table"},
             Case{{"--replace", "t.dbf", "t.sql"}, "--replace goes with --to"},
         }) {
        SCOPED_TRACE(c.arguments.front());
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    }
}
