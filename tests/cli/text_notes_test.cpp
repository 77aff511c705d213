// What the tool says about a table's text and fields: the code page each
// format is read in (its label, a guess where the label says nothing,
// --encoding over both), a line wherever the text was not read as the file
// says or the request could not be followed, and a line for each field the
// page leaves out.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/dbf_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

// "Привет" and "Имя" in windows-1251, the page's code page too, and in cp866.
const std::string kPrivet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kName1251 = "\xC8\xEC\xFF";
// The same word as above in other bytes: its first letter is 0x8F here and 0xCF in windows-1251. A
// page that shows the windows-1251 bytes for this input proves that the text was converted, not
// copied.
const std::string kPrivet866 = "\x8F\xE0\xA8\xA2\xA5\xE2";

// charsetLine is either empty or a whole line with its own line end, since it is pasted in as it
// stands. The field name goes in as raw bytes, so it can be in a code page of its own choosing.
std::string textSchema(const std::string& charsetLine, const std::string& fieldName) {
    return "[T]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\n" + charsetLine + "Field1=" + fieldName +
           ",CHAR,20,00,00\r\n";
}

// The value is pasted into an attribute without escaping, so it must hold no quote, ampersand or
// angle bracket. Its bytes need not agree with the declaration; several cases below depend on
// their being at odds.
std::string dataPacket(const std::string& declaration, const std::string& value) {
    return declaration +
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"20\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW NAME=\"" +
           value + "\"/></ROWDATA></DATAPACKET>";
}

// XML that names no encoding counts as UTF-8, but the windows-1251 sample cannot be that: 0xCF
// needs a continuation byte after it and 0xF0 is none. This leaves the guess as the way to read
// it.
const std::string kNoEncoding = "<?xml version=\"1.0\" standalone=\"yes\"?>";

struct TableFile {
    std::string name;
    std::string bytes;
};

}  // namespace

TEST(CliTextCodePage, EachFormatFollowsItsLabelTheGuessOrTheOverrideAndSaysWhenNotTheLabel) {
    struct Case {
        const char* name;
        std::vector<TableFile> files;  // the first is the table
        std::vector<std::string> options;
        std::string note;  // after "veltrano-publish: TABLE: "; empty: stderr stays empty
        std::string cell;  // page bytes of the value
    };
    // Shared by the text table and the data packet: the reason given does not depend on the
    // format.
    const std::string guessedNoLabel = "text read as windows-1251, guessed from its bytes: the table names no code page";
    // The page is in windows-1251 whatever the input was. Text that fits is written as its bytes,
    // so 0x8F from cp866 becomes 0xCF; a character without a byte there becomes a numeric
    // reference, as the Shift_JIS pair 0x93 0xFA, U+65E5, becomes &#26085;. An override that is
    // followed leaves stderr empty. A note is due when a guess replaces the label or fills in for
    // it, and when a byte-order mark outranks the request.
    const Case cases[] = {
        {"text table without CHARSET: guessed, field name too",
         {{"t.txt", "\"" + kPrivet1251 + "\"\r\n"}, {"t.sch", textSchema("", kName1251)}},
         {},
         guessedNoLabel,
         "<th>" + kName1251 + "</th>"},
        {"text table whose CHARSET is wrong: the override wins",
         {{"t.txt", "\"" + kPrivet1251 + "\"\r\n"}, {"t.sch", textSchema("CHARSET=cyrr\r\n", "NAME")}},
         {"--encoding", "windows-1251"},
         "",
         "<td>" + kPrivet1251 + "</td>"},
        {"text table labelled cp866: followed without a word",
         {{"t.txt", "\"" + kPrivet866 + "\"\r\n"}, {"t.sch", textSchema("CHARSET=cyrr\r\n", "NAME")}},
         {},
         "",
         "<td>" + kPrivet1251 + "</td>"},
        {"data packet without an encoding: guessed",
         {{"t.xml", dataPacket(kNoEncoding, kPrivet1251)}},
         {},
         guessedNoLabel,
         "<td>" + kPrivet1251 + "</td>"},
        {"data packet declaring a multi-byte code page: followed",
         {{"t.xml", dataPacket("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "\x93\xFA\x96\x7B\x8C\xEA")}},
         {},
         "",
         "<td>&#26085;&#26412;&#35486;</td>"},
        {"data packet whose declaration is wrong: the override wins",
         {{"t.xml", dataPacket("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", kPrivet1251)}},
         {"--encoding", "windows-1251"},
         "",
         "<td>" + kPrivet1251 + "</td>"},
        {"data packet whose declaration is wrong: a guess when asked",
         {{"t.xml", dataPacket("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", kPrivet1251)}},
         {"--encoding", "auto"},
         "text read as windows-1251, guessed from its bytes: as asked; the table names windows-1252",
         "<td>" + kPrivet1251 + "</td>"},
        {"data packet with a byte-order mark: the mark holds",
         {{"t.xml", "\xEF\xBB\xBF" + dataPacket("<?xml version=\"1.0\"?>", "Привет")}},
         {"--encoding", "cp866"},
         "text read as the file says, not as asked: the file starts with a byte-order mark, which says how its text "
         "is kept",
         "<td>" + kPrivet1251 + "</td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // All files must be there before the run. Only the first is passed to the tool; the schema
        // is not named on the command line and has to be found beside its table.
        for (const TableFile& file : c.files) writeFile(dir / file.name, file.bytes);
        const std::string table = (dir / c.files.front().name).string();
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {table, dir / "p.html"});
        const ToolRun r = callTool(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The whole of stderr is compared, so a second line or a repeated note fails too. Without
        // a note not even the prefix may appear.
        EXPECT_EQ(r.err, c.note.empty() ? "" : "veltrano-publish: " + table + ": " + c.note + "\n");
        EXPECT_NE(readFile(dir / "p.html").find(c.cell), std::string::npos);
    }
}

TEST(CliTextCodePage, AccessFollowsTheOverrideInJet3AndSaysUnicodeDatabasesCannot) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    // The tool names a table by its clean full path.
    const std::filesystem::path mdb = (realTablesDir() / "mdb").lexically_normal();
    // Returns stderr for the caller to compare and checks the exit code itself, since a request
    // that cannot be followed is no failure. Each call names its own page, so that the pages can
    // be compared afterwards.
    const auto publish = [&](std::vector<std::string> arguments, const std::filesystem::path& database,
                             const char* page) {
        arguments.insert(arguments.end(), {database, dir / page});
        const ToolRun r = callTool(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.err;
    };
    // Jet 3 text in windows-1252 ("Frédérique Citeaux"): read as the label
    // says, the same when a guess is asked for, changed when cp866 is.
    const std::filesystem::path jet3 = mdb / "nwind.mdb";
    // None of the three runs has anything to report: the label is followed, the guess agrees with
    // it, and cp866 is applied as asked. Under cp866 each 0xE9 of the name reads as a Cyrillic
    // letter, which the page stores as 0xF9.
    EXPECT_EQ(publish({"--table", "Customers"}, jet3, "label.html"), "");
    EXPECT_EQ(publish({"--table", "Customers", "--encoding", "auto"}, jet3, "auto.html"), "");
    EXPECT_EQ(publish({"--table", "Customers", "--encoding", "cp866"}, jet3, "cp866.html"), "");
    const std::string labelled = readFile(dir / "label.html");
    // The accented letter is U+00E9, which windows-1251 lacks, so the page has it as the reference
    // 233.
    EXPECT_NE(labelled.find("<td>Fr&#233;d&#233;rique Citeaux</td>"), std::string::npos);
    EXPECT_EQ(readFile(dir / "auto.html"), labelled);
    // 0xE9 is "щ" in cp866.
    EXPECT_NE(readFile(dir / "cp866.html").find("<td>Fr\xF9\x64\xF9rique Citeaux</td>"), std::string::npos);

    const std::filesystem::path jet4 = mdb / "testUnicodeCompV2003.mdb";
    EXPECT_EQ(publish({"--encoding", "cp866"}, jet4, "jet4.html"),
              "veltrano-publish: " + jet4.string() +
                  ": text read as the file says, not as asked: an Access database of version 2000 or later keeps "
                  "its text in Unicode\n");
    EXPECT_EQ(publish({}, jet4, "jet4-plain.html"), "");
    // Equal pages show that the refused request changed nothing but stderr.
    EXPECT_EQ(readFile(dir / "jet4.html"), readFile(dir / "jet4-plain.html"));
}

TEST(CliLeftOutFields, EachFieldThePageLeavesOutIsNamedOnceWithItsReason) {
    DbfLayout unknownType;
    unknownType.fields = {{"NAME", 'C', 4}, {"WIDE", '\x1A', 4}, {"ODD", 'X', 2}};
    // The length is given because the value holds zero bytes: taken as a C string it would end
    // after the A and no longer fill the 4 bytes of the field.
    unknownType.records = {dbfRecord({"A1  ", std::string_view("A\0B\0", 4), "zz"})};
    // The second field is bookkeeping and not data, so it must be missing from the page without a
    // line on stderr, unlike the unknown types above.
    DbfLayout hiddenOnly;
    hiddenOnly.version = 0x30;
    hiddenOnly.fields = {{"NAME", 'C', 4, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}};
    hiddenOnly.records = {dbfRecord({"A1  ", std::string_view("\0", 1)})};
    const std::string nested =
        kNoEncoding +
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"4\"/>"
        "<FIELD attrname=\"Lines\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"Qty\" fieldtype=\"i4\"/></FIELDS>"
        "</FIELD></FIELDS><PARAMS/></METADATA><ROWDATA><ROW NAME=\"A1\"><Lines><ROWLines Qty=\"2\"/></Lines></ROW>"
        "</ROWDATA></DATAPACKET>";
    struct Case {
        const char* name;
        TableFile table;
        std::vector<std::string> lines;  // after "veltrano-publish: TABLE: "
    };
    // Lines stand in the order of the fields. A printable type code is quoted as a character, 'X',
    // and an unprintable one is given in hex, 0x1A.
    const Case cases[] = {
        {"dBASE type codes this program does not read",
         {"t.dbf", buildDbf(unknownType)},
         {"field WIDE left out: its type code 0x1A is not one this program reads",
          "field ODD left out: its type code 'X' is not one this program reads"}},
        {"Visual FoxPro bookkeeping fields are no data", {"t.dbf", buildDbf(hiddenOnly)}, {}},
        {"a nested dataset", {"t.xml", nested}, {"field Lines left out: it is a nested dataset, the records of another table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string table = (dir / c.table.name).string();
        writeFile(table, c.table.bytes);
        const ToolRun r = callTool({table, dir / "p.html"});
        // Leaving a field out does not count as a failure of the run.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string expected;
        for (const std::string& line : c.lines) expected += "veltrano-publish: " + table + ": " + line + "\n";
        EXPECT_EQ(r.err, expected);
        const std::string page = readFile(dir / "p.html");
        // The row has to close right after NAME, so a heading for a field that was left out would
        // break the match.
        EXPECT_NE(page.find("<th>NAME</th>\r\n</tr>"), std::string::npos) << "the only field of the page";
        EXPECT_NE(page.find("<td>A1</td>"), std::string::npos);
    }
}

// Every output has the field, under the name it is told it has.
TEST(CliLeftOutFields, AFieldWithoutANameIsInEveryOutputUnderTheNameStderrGives) {
    DbfLayout definition;
    // The made-up name counts positions among all fields: the nameless one is second of three and
    // becomes FIELD2, although it is the first without a name.
    definition.fields = {{"A", 'C', 3}, {"", 'C', 3}, {"C", 'C', 3}};
    definition.records = {dbfRecord({"aaa", "bbb", "ccc"})};
    TempDir dir;
    const std::string table = dir / "t.dbf";
    writeFile(table, buildDbf(definition));
    const std::string note = "veltrano-publish: " + table + ": a field has no name; the output names it FIELD2\n";
    const ToolRun page = callTool({table, dir / "p.html"});
    EXPECT_EQ(page.err, note);
    EXPECT_NE(readFile(dir / "p.html").find("<th>FIELD2</th>"), std::string::npos);
    EXPECT_NE(readFile(dir / "p.html").find("<td>bbb</td>"), std::string::npos);
    // The rows go to standard output here, and the exact comparison below shows that the note
    // stays out of them.
    const ToolRun jsonl = callTool({"--format=jsonl", table, "-"});
    EXPECT_EQ(jsonl.err, note);
    EXPECT_EQ(jsonl.out, "{\"A\":\"aaa\",\"FIELD2\":\"bbb\",\"C\":\"ccc\"}\n");
}

TEST(CliLeftOutFields, ARealHarbourUnicodeFieldIsNamed) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    // Normalised because the message is compared with the path in the form the tool prints.
    const std::string table = (realTablesDir() / "vscodedbf" / "TestString.dbf").lexically_normal().string();
    const ToolRun r = callTool({table, dir / "p.html"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "veltrano-publish: " + table +
                         ": field UNICODE left out: its type code 0x1A is not one this program reads\n");
}

TEST(CliTextCodePage, AJet3DatabaseInACodePageNothingConvertsFailsNamingItUnlessOneIsGiven) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    // The code page word at 0x3C lies in the header part Jet 3 stores masked;
    // the mask is found from the code page libmdb reads there (1252).
    std::string bytes = readFile(realTablesDir() / "mdb" / "nwind.mdb");
    // Swaps the code page without knowing the mask. A stored byte is plain ^ mask, so XOR with the
    // old and the new plain byte leaves new ^ mask. From 1252 (0x04E4) to 9999 (0x270F) the low
    // byte at 0x3C changes by 0xEB and the high byte at 0x3D by 0x23. If from is not the value
    // really stored, the result is some other code page.
    const auto setCodePage = [&](std::uint16_t from, std::uint16_t to) {
        bytes[0x3C] = static_cast<char>(bytes[0x3C] ^ (from & 0xFF) ^ (to & 0xFF));
        bytes[0x3D] = static_cast<char>(bytes[0x3D] ^ (from >> 8) ^ (to >> 8));
    };
    setCodePage(1252, 9999);
    const std::string database = (dir / "cp9999.mdb").string();
    writeFile(database, bytes);

    const ToolRun failed = callTool({"--table", "Shippers", database, dir / "p.html"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "veltrano-publish: " + database +
                              ": The table's text is in code page 9999, which this program cannot convert\n");
    // The failure must not leave an empty or partial page behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));

    // The same database, still labelled 9999, now succeeds: the given code page replaces the
    // label, so the label no longer has to be convertible. The text itself was left in
    // windows-1252, which is why that is the one to give.
    const ToolRun given = callTool({"--encoding", "windows-1252", "--table", "Shippers", database, dir / "p.html"});
    EXPECT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(given.err, "");
}
