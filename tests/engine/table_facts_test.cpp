// What the drivers tell about a table for listings: its format with the
// version its header gives, and the code page of its text with what chose
// it (the table's label, a guess, the user, or the format's default).
#include <gtest/gtest.h>

#include <optional>

#include "engine/code_pages/code_page.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
using engine::CodePageSource;

namespace {

struct Expected {
    const char* format;
    const char* codePage;
    int number;
    CodePageSource source;
};

engine::TableFacts factsOf(const std::filesystem::path& path, const engine::OpenOptions& options = {}) {
    engine::TTable table;
    table.SetOpenOptions(options);
    table.SetTableName(path.string());
    table.Open();
    return table.Facts();
}

void expectFacts(const engine::TableFacts& facts, const Expected& expected) {
    EXPECT_EQ(facts.format, expected.format);
    EXPECT_EQ(facts.codePage, expected.codePage);
    EXPECT_EQ(facts.codePageNumber, expected.number);
    EXPECT_EQ(facts.codePageSource, expected.source);
}

std::string dbf(std::uint8_t version, std::uint8_t languageId) {
    DbfLayout definition;
    definition.version = version;
    definition.languageId = languageId;
    definition.fields = {{"NAME", 'C', 4}};
    definition.records = {" ABCD"};
    return buildDbf(definition);
}

std::string paradoxTable(std::uint8_t version, std::uint16_t codePage = 1252) {
    paradox::TableSpec definition;
    definition.fields = {{0x01, 4, "NAME"}};
    definition.blocks = {{paradox::alpha("ABCD", 4)}};
    definition.version = version;
    definition.codePage = codePage;
    return paradox::buildTable(definition);
}

constexpr const char* kPacket =
    R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="S" fieldtype="string" WIDTH="4"/>)"
    R"(</FIELDS></METADATA><ROWDATA><ROW S="a"/></ROWDATA></DATAPACKET>)";

}  // namespace

TEST(TableFacts, EachFormatNamesItsVersionAndTheCodePageItsTextIsReadIn) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;  // the table first
        Expected expected;
    };
    const Case cases[] = {
        {"dBASE III with memo, labelled", {{"t.dbf", dbf(0x83, 0xC9)}},
         {"dBASE III + DBT memo", "windows-1251", 1251, CodePageSource::Label}},
        {"no label, ASCII text: the format's default", {{"t.dbf", dbf(0x03, 0)}},
         {"dBASE III", "windows-1251", 1251, CodePageSource::Format}},
        {"0x03 with a language byte", {{"t.dbf", dbf(0x03, 0x26)}}, {"dBASE IV", "cp866", 866, CodePageSource::Label}},
        {"0x03 beside an .FPT", {{"t.dbf", dbf(0x03, 0x03)}, {"t.FPT", ""}},
         {"FoxPro", "windows-1252", 1252, CodePageSource::Label}},
        {"FoxPro 2 with memo", {{"t.dbf", dbf(0xF5, 0x03)}},
         {"FoxPro 2.x + FPT memo", "windows-1252", 1252, CodePageSource::Label}},
        {"Visual FoxPro", {{"t.dbf", dbf(0x30, 0x03)}}, {"Visual FoxPro", "windows-1252", 1252, CodePageSource::Label}},
        {"dBASE 7", {{"t.dbf", dbf(0x04, 0x03)}}, {"dBASE 7", "windows-1252", 1252, CodePageSource::Label}},
        {"Paradox 3.0", {{"t.db", paradoxTable(3)}}, {"Paradox 3.0", "cp437", 437, CodePageSource::Label}},
        {"Paradox 3.5", {{"t.db", paradoxTable(4)}}, {"Paradox 3.5", "cp437", 437, CodePageSource::Label}},
        {"Paradox 4", {{"t.db", paradoxTable(9, 866)}}, {"Paradox 4", "cp866", 866, CodePageSource::Label}},
        {"Paradox 5", {{"t.db", paradoxTable(11)}}, {"Paradox 5", "windows-1252", 1252, CodePageSource::Label}},
        {"Paradox 7", {{"t.db", paradoxTable(12)}}, {"Paradox 7", "windows-1252", 1252, CodePageSource::Label}},
        {"text table naming its character set",
         {{"t.txt", "ABCD\r\n"}, {"t.sch", "[t]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\nField1=N,CHAR,4,00,00\r\n"}},
         {"Text table (fixed)", "cp850", 850, CodePageSource::Label}},
        {"text table naming none",
         {{"t.txt", "\"ABCD\"\r\n"},
          {"t.sch", "[t]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nField1=N,CHAR,4,00,00\r\n"}},
         {"Text table (delimited)", "cp850", 850, CodePageSource::Format}},
        {"data packet without a declaration", {{"t.xml", kPacket}},
         {"XML data packet", "UTF-8", 65001, CodePageSource::Format}},
        {"data packet declaring its encoding",
         {{"t.xml", std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + kPacket}},
         {"XML data packet", "windows-1251", 1251, CodePageSource::Label}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.files) writeFile(dir / name, bytes);
        expectFacts(factsOf(dir / c.files.front().first), c.expected);
    }
}

TEST(TableFacts, TheCodePageTheUserAsksForIsSaidToBeAsked) {
    TempDir dir;
    writeFile(dir / "t.dbf", dbf(0x83, 0xC9));
    writeFile(dir / "t.db", paradoxTable(12));
    const engine::OpenOptions forced{{engine::TextCodePageRequest::Kind::Forced, engine::CodePage::named("cp866")}, {}};
    expectFacts(factsOf(dir / "t.dbf", forced), {"dBASE III + DBT memo", "cp866", 866, CodePageSource::Asked});
    expectFacts(factsOf(dir / "t.db", forced), {"Paradox 7", "cp866", 866, CodePageSource::Asked});
}

TEST(TableFacts, RealTablesGuessedAndFromEveryAccessFormat) {
    SKIP_WITHOUT_REAL_TABLES();
    struct Case {
        const char* path;
        const char* innerTable;
        Expected expected;
    };
    const Case cases[] = {
        {"dbffile/dbase_not_latin1.dbf", "", {"dBASE III", "Big5 (950)", 950, CodePageSource::Guess}},
        {"dbasers/cp850.dbf", "", {"Visual FoxPro", "cp850", 850, CodePageSource::Guess}},
        {"mdb/nwind.mdb", "Shippers", {"Access 97 table", "windows-1252", 1252, CodePageSource::Label}},
        {"mdb/ASampleDatabase.accdb", "Asset Items", {"Access 2007 table", "UTF-16", 0, CodePageSource::Format}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::TTable table;
        table.SetTableName((realTablesDir() / c.path).string());
        table.SetInnerTableName(c.innerTable);
        table.Open();
        expectFacts(table.Facts(), c.expected);
    }
}
