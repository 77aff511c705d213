// A large XML table is parsed on a thread of its own ahead of the walk when
// the process may use two processors: its page must be the one a parse on
// the walk's own thread gives, a failure must come after the rows before it,
// and a walk left unfinished must end the parse.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// Rows enough for several pieces of the document; every tenth is deleted,
// every seventh lacks its note.
std::string largePacket(int rows, std::string_view end) {
    std::string xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"NOTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    for (int i = 0; i < rows; ++i) {
        xml += "<ROW";
        if (i % 10 == 9) xml += " RowState=\"2\"";
        xml += " N=\"" + std::to_string(i) + "\"";
        if (i % 7 != 0) xml += " NOTE=\"row &amp; note " + std::to_string(i) + " \xD0\x96\"";
        xml += "/>\n";
    }
    return xml + std::string(end);
}

// The page of `path`, or the error that stopped it, with the process held
// to one processor or not.
std::string pageOf(const std::string& path, bool oneProcessor) {
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof all, &all);
    if (oneProcessor) {
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    std::string result;
    try {
        engine::TTable table;
        table.SetTableName(path);
        table.Open();
        result = std::string(page::buildPage(table, page::RegionalSettings::fallback()).bytes());
    } catch (const engine::EDBEngineError& e) {
        result = std::string("error: ") + e.what();
    }
    sched_setaffinity(0, sizeof all, &all);
    return result;
}

}  // namespace

TEST(XmlStreaming, ParsedAheadOrOnTheWalksThreadTheSamePageOrError) {
    cpu_set_t cpus;
    ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
    if (CPU_COUNT(&cpus) < 2) GTEST_SKIP() << "one processor: nothing is parsed ahead";
    TempDir dir;
    struct Case {
        const char* what;
        std::string end;
        const char* expected;  // the start of the result
    };
    for (const Case& c : {Case{"whole", "</ROWDATA></DATAPACKET>\n", "<"},
                          Case{"malformed at its end", "<ROW N=\"1\"></ROWDATA></DATAPACKET>\n",
                               "error: The XML file is not well-formed: mismatched tag at line 200003."},
                          Case{"a bad value in its last row", "<ROW N=\"x\"/></ROWDATA></DATAPACKET>\n",
                               "error: The value \"x\" of field \"N\" is not a whole number."}}) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "large.xml").string();
        writeFile(path, largePacket(200000, c.end));
        const std::string ahead = pageOf(path, false);
        EXPECT_TRUE(ahead.starts_with(c.expected)) << ahead.substr(0, 200);
        EXPECT_EQ(ahead, pageOf(path, true));
    }
    // Rows published: every one but the deleted tenth.
    writeFile(dir / "large.xml", largePacket(200000, "</ROWDATA></DATAPACKET>\n"));
    const std::string page = pageOf((dir / "large.xml").string(), false);
    std::size_t rows = 0;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows;
    EXPECT_EQ(rows, 1 + 180000U);
}

TEST(XmlStreaming, AWalkLeftUnfinishedEndsItsParse) {
    TempDir dir;
    writeFile(dir / "large.xml", largePacket(200000, "</ROWDATA></DATAPACKET>\n"));
    for (int walks = 0; walks < 3; ++walks) {
        engine::TTable table;
        table.SetTableName((dir / "large.xml").string());
        table.Open();
        const std::unique_ptr<engine::TableDriver> cursor = table.Cursor();
        ASSERT_TRUE(cursor->first());
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(cursor->next());
        engine::Value value;
        cursor->read(0, value);
        EXPECT_EQ(value.integer, 1111);  // rows 9, 19, ... 1109 deleted before it
    }
}

// Modifications saved before their originals are published in the
// originals' places: the walk keeps them from where it passes them, the
// one that two originals share included.
TEST(XmlStreaming, RowsPublishedAfterTheWalkPassedThemAreKeptUntilTheirTurn) {
    TempDir dir;
    writeFile(dir / "t.xml", R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="V" fieldtype="string" WIDTH="5"/></FIELDS>
<PARAMS CHANGE_LOG="1 4 8 2 5 8 2 6 8"/></METADATA><ROWDATA>
<ROW RowState="8" V="A2"/><ROW RowState="8" V="B2"/><ROW V="C"/>
<ROW RowState="1" V="A"/><ROW RowState="1" V="B"/><ROW RowState="1" V="X"/><ROW V="D"/>
</ROWDATA></DATAPACKET>)");
    engine::TTable table;
    table.SetTableName((dir / "t.xml").string());
    table.Open();
    const std::unique_ptr<engine::TableDriver> cursor = table.Cursor();
    std::vector<std::string> values;
    engine::Value value;
    for (bool more = cursor->first(); more; more = cursor->next()) {
        cursor->read(0, value);
        values.emplace_back(value.text);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"C", "A2", "B2", "B2", "D"}));
}
