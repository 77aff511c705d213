// A large XML table is parsed on a thread of its own ahead of the walk when
// the process may use two processors: its page must be the one a parse on
// the walk's own thread gives, a failure must come after the rows before it,
// and a walk left unfinished must end the parse.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>

#include "engine/engine_error.h"
#include "engine/open_options.h"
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
// to one processor or not; salvaging, the notes follow the page.
std::string pageOf(const std::string& path, bool oneProcessor, bool salvage = false) {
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
        engine::OpenOptions options;
        options.salvage = salvage;
        table.SetOpenOptions(options);
        table.Open();
        result = std::string(page::buildPage(table, page::RegionalSettings::fallback()).bytes());
        for (const std::string& note : table.SalvageNotes()) result += "\n" + note;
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

// The rows of a large packet in UTF-8 are parsed apart from the document, a
// piece at a time; a namespace declared on its root has it parsed whole.
// Either way the same page or error, whatever stands among the rows and
// wherever a piece would end: comments and character data holding what
// looks like rows, elements that are not rows, a bad row state, an
// attribute of no field, a cut.
TEST(XmlStreaming, RowsParsedAloneGiveWhatTheWholeDocumentGives) {
    TempDir dir;
    // `insert` before a row every `step` bytes from byte `from` on: past
    // the first piece, which the document's parse reads.
    const auto withEvery = [](std::string xml, std::size_t from, std::size_t step, const std::string& insert) {
        for (std::size_t at = xml.find("<ROW", from); at != std::string::npos;
             at = xml.find("<ROW", at + insert.size() + step))
            xml.insert(at, insert);
        return xml;
    };
    const std::string end = "</ROWDATA></DATAPACKET>\n";
    // Long enough that pieces end inside some.
    std::string rows;
    for (int i = 0; i < 20000; ++i) rows += "\n<ROW N=\"" + std::to_string(i) + "\"/>";
    const std::string packet = largePacket(200000, end);
    const std::string middle = "<ROW N=\"150000\"";
    const std::size_t past = 3000000;
    struct Case {
        const char* what;
        std::string xml;
        bool salvage;
        const char* expected;  // the start of the result
    };
    const Case cases[] = {
        {"whole", packet, false, "<"},
        {"comments holding rows", withEvery(packet, 1500000, 250000, "<!-- " + rows + " -->\n"), false, "<"},
        {"character data holding rows", withEvery(packet, 1500000, 250000, "<![CDATA[" + rows + "]]> text\n"), false, "<"},
        {"rows with children", withEvery(packet, past, 160000, "<ROW N=\"1\"><X/>\n</ROW>\n"), false, "<"},
        {"an element that is not a row", withEvery(packet, past, 1 << 30, "<X/>"), false,
         "error: The XML table is damaged: among its rows, line "},
        {"a bad row state", withEvery(packet, past, 1 << 30, "<ROW RowState=\"x\"/>"), false, "error: A ROW"},
        {"an attribute of no field", withEvery(packet, past, 1 << 30, "<ROW Q=\"1\"/>"), false,
         "error: The XML table is damaged: row "},
        {"malformed in the middle", packet.substr(0, packet.find(middle)) + "<ROW N=\"1\"></X>" +
                                        packet.substr(packet.find(middle)), false, "error: The XML file is not well-formed"},
        {"cut, salvaged", packet.substr(0, packet.size() * 2 / 3), true, "<"},
        {"malformed in the middle, salvaged", packet.substr(0, packet.find(middle)) + "<ROW N=\"1\"></X>" +
                                                  packet.substr(packet.find(middle)), true, "<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string declared = c.xml;
        declared.replace(declared.find("<DATAPACKET Version=\"2.0\">"), 26, "<DATAPACKET Version=\"2.0\" xmlns:w=\"urn:w\">");
        // One file, whose name the page shows.
        const std::string path = (dir / "t.xml").string();
        for (const bool oneProcessor : {false, true}) {
            writeFile(path, c.xml);
            const std::string page = pageOf(path, oneProcessor, c.salvage);
            EXPECT_TRUE(page.starts_with(c.expected)) << page.substr(0, 200);
            writeFile(path, declared);
            const std::string wholePage = pageOf(path, oneProcessor, c.salvage);
            const std::size_t differ = std::mismatch(page.begin(), page.end(), wholePage.begin(), wholePage.end()).first -
                                       page.begin();
            EXPECT_TRUE(page == wholePage) << "one processor: " << oneProcessor << "; from byte " << differ << ": "
                                           << page.substr(differ, 100) << "\nagainst: " << wholePage.substr(differ, 100);
        }
    }
}
