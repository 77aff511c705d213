// XML tables: data packets and ADO recordsets written here, the real packets
// and the ADO recordset of ../shared, refused and damaged files.
#include <gtest/gtest.h>

#include "engine/byte_reader.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/value_description.h"

using namespace testing_support;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Tests that read from this directory begin with SKIP_WITHOUT_REAL_TABLES(), and a new one must do
// the same, as the files are not written by the tests themselves.
std::filesystem::path xmlDir() { return realTablesDir() / "xml"; }

// Opens `path` the way the generator does.
void open(engine::TTable& table, const std::filesystem::path& path) {
    // Open() follows at once, so whatever options a test needs have to be set on the table before
    // it is passed here.
    table.SetTableName(path.string());
    table.Open();
}

// An XML text written to a directory of its own and opened as a table. The directory is declared
// before the table, so the table is destroyed first, while its directory still exists;
// withDeleted() also needs the file to stay there for as long as the struct lives.
struct WrittenTable {
    TempDir dir;
    engine::TTable table;
    explicit WrittenTable(std::string_view xml, std::string_view name = "table.xml") {
        writeFile(dir / name, xml);
        open(table, dir / name);
    }
    // The table's records again, opened with its deleted records as asked.
    Records withDeleted(engine::DeletedRecords deleted, std::string_view name = "table.xml") {
        // A second table over the same file, so the one the test already holds keeps its state.
        // The name has to be the one given to the constructor; both default to table.xml.
        engine::TTable again;
        engine::OpenOptions options;
        options.deleted = deleted;
        // Set before open(), which opens the table straight away.
        again.SetOpenOptions(options);
        open(again, dir / name);
        return describeRecords(again);
    }
};

// The engine error opening `xml` gives.
engine::EDBEngineError openingError(std::string_view xml) {
    // Opens the XML as a table and reads all of it, then hands the engine error back by value for
    // the caller to compare. Other kinds of exception are not caught here and fail the test.
    TempDir dir;
    writeFile(dir / "t.xml", xml);
    engine::TTable table;
    try {
        open(table, dir / "t.xml");
        // Reading the records as well catches an error that arises only when a value is read, not
        // just one from Open().
        describeRecords(table);
    } catch (const engine::EDBEngineError& e) {
        // A refusal, such as NotATable or Unsupported, must leave the table closed. Only
        // DamagedData may arrive while the table is active, since damage can show up after a
        // successful opening.
        EXPECT_FALSE(table.Active() && e.status() != engine::EngineStatus::DamagedData);
        return e;
    }
    // ADD_FAILURE() records the failure and goes on; FAIL() would not compile here, because it
    // returns without a value. The error returned below only lets the caller's comparisons run.
    ADD_FAILURE() << "no engine error for:\n" << xml;
    return engine::EDBEngineError(engine::EngineStatus::NotATable, "");
}

// The message up to its first line break. Without a break find() gives npos and substr() returns
// the whole message, so one-line messages need no special case.
std::string firstLine(const std::exception& e) {
    const std::string m = e.what();
    return m.substr(0, m.find('\n'));
}

// One field for each type and subtype under test, then three rows: one with every value, one with
// no attribute at all, and one with a few edge values. The tests address the fields by position,
// so a field inserted in the middle shifts the indexes used for emptyRow. In the raw literal,
// references such as &#13; reach the XML parser unchanged.
const char* const kEveryPacketType = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="S" fieldtype="string" WIDTH="20"/>
<FIELD attrname="W" fieldtype="string.uni" WIDTH="10"/>
<FIELD attrname="G" fieldtype="string" SUBTYPE="Guid" WIDTH="38"/>
<FIELD attrname="I1" fieldtype="i1"/><FIELD attrname="U1" fieldtype="ui1"/>
<FIELD attrname="I2" fieldtype="i2"/><FIELD attrname="U2" fieldtype="ui2"/>
<FIELD attrname="I4" fieldtype="i4"/><FIELD attrname="A" fieldtype="i4" SUBTYPE="Autoinc"/>
<FIELD attrname="U4" fieldtype="ui4"/><FIELD attrname="I8" fieldtype="i8"/>
<FIELD attrname="R4" fieldtype="r4"/><FIELD attrname="R8" fieldtype="r8"/>
<FIELD attrname="M" fieldtype="r8" SUBTYPE="Money"/>
<FIELD attrname="F" fieldtype="fixed" WIDTH="18" DECIMALS="6"/>
<FIELD attrname="FF" fieldtype="fixedFMT" WIDTH="20" DECIMALS="4"/>
<FIELD attrname="B" fieldtype="boolean"/><FIELD attrname="D" fieldtype="date"/>
<FIELD attrname="T" fieldtype="time"/><FIELD attrname="DT" fieldtype="dateTime"/>
<FIELD attrname="TS" fieldtype="SQLdateTime"/>
<FIELD attrname="BY" fieldtype="bin.hex" WIDTH="4"/>
<FIELD attrname="BL" fieldtype="bin.hex" SUBTYPE="Binary"/>
<FIELD attrname="ME" fieldtype="bin.hex" SUBTYPE="Text"/>
<FIELD attrname="FM" fieldtype="bin.hex" SUBTYPE="Formatted"/>
<FIELD attrname="GR" fieldtype="bin.hex" SUBTYPE="Graphics"/>
<FIELD attrname="TB" fieldtype="bin.hex" SUBTYPE="TypedBinary"/>
<FIELD attrname="OL" fieldtype="bin.hex" SUBTYPE="Ole"/>
<FIELD attrname="LN" fieldname="Long name" fieldtype="string" WIDTH="5"/>
<FIELD attrname="N" fieldtype="nested"><FIELDS><FIELD attrname="X" fieldtype="i4"/></FIELDS></FIELD>
</FIELDS><PARAMS LCID="1049"/></METADATA><ROWDATA>
<ROW S="Tea &amp; &quot;cakes&quot;" W="Мир" G="{8E5E7B4A-1C2D-4E3F-9A0B-1C2D3E4F5A6B}" I1="-5" U1="200" I2="-32768" U2="65535" I4="2147483647" A="7" U4="4294967295" I8="-9000000000000000000" R4="1.5" R8="-2.25E3" M="12.34" F="-123.456789" FF="99999999999999.5" B="TRUE" D="20240229" T="23:59:58999" DT="20080714T17:08:45123" TS="00010101T00:00:00000" BY="AQID" BL="AAAA" ME="line1&#13;&#10;line2" FM="x" GR="AQAA" TB="AQAA" OL="AQAA" LN="v"><N><ROWN X="1"/></N></ROW>
<ROW/>
<ROW S="" ME="" B="FALSE" DT="19991231" F="1000000000000000"/>
</ROWDATA></DATAPACKET>)";

}  // namespace

// Takes the packet through field kinds first and values second, so a wrong value can be told from
// a wrong kind.
TEST(XmlDataPacket, EveryFieldTypeMapsToItsKindAndValue) {
    WrittenTable t(kEveryPacketType);
    // Thirty fields are declared and 29 expected: the nested field N is left out of the table. LN
    // is listed under its fieldname, "Long name", not its attrname. An unsigned type takes a kind
    // wide enough for its range: ui1 stays a Smallint, while ui4 reaches 4294967295 and needs a
    // Largeint.
    EXPECT_EQ(describeFields(t.table),
              (std::vector<std::string>{"S:String", "W:WideString", "G:Guid", "I1:Smallint", "U1:Smallint",
                                        "I2:Smallint", "U2:Word", "I4:Integer", "A:AutoInc", "U4:Largeint",
                                        "I8:Largeint", "R4:Float", "R8:Float", "M:Currency", "F:BCD", "FF:FMTBcd",
                                        "B:Boolean", "D:Date", "T:Time", "DT:DateTime", "TS:TimeStamp",
                                        "BY:VarBytes", "BL:Blob", "ME:Memo", "FM:FmtMemo", "GR:Graphic",
                                        "TB:TypedBinary", "OL:ParadoxOle", "Long name:String"}));
    // One entry for each of the 29 published fields; a row without attributes is null in all of
    // them.
    const std::vector<std::string> allNull(29, "null");
    std::vector<std::string> emptyRow = allNull;
    emptyRow[0] = "";                     // an empty string is not null
    emptyRow[23] = "null";                // nor has an empty memo any content
    emptyRow[16] = "false";
    emptyRow[19] = "1999-12-31 00:00:00"; // a date-time without its time
    // The fixed-point form counts ten-thousandths, so the value becomes 10^19, beyond the largest
    // 64-bit value, 9223372036854775807. The description says so in that one field, and the rest
    // of the row is still read.
    emptyRow[14] = "overflow";            // 10^15 does not fit the fixed-point form
    // The fixed-point fields are shown as whole numbers of ten-thousandths, whatever their
    // DECIMALS: F="-123.456789" is -1234567.89 of them and rounds to -1234568, and
    // FF="99999999999999.5" gives 999999999999995000. In the time 23:59:58999 the last three
    // digits are milliseconds. BLOB kinds show only that they have content; BlobContents checks
    // the bytes.
    EXPECT_EQ(describeRecords(t.table),
              (Records{{"Tea & \"cakes\"", "Мир", "{8E5E7B4A-1C2D-4E3F-9A0B-1C2D3E4F5A6B}", "-5", "200", "-32768",
                        "65535", "2147483647", "7", "4294967295", "-9000000000000000000", "1.5", "-2250", "12.34",
                        "-1234568", "999999999999995000", "true", "2024-02-29", "23:59:58.999",
                        "2008-07-14 17:08:45.123", "0001-01-01 00:00:00", "content", "content", "content", "content",
                        "content", "content", "content", "v"},
                       allNull, emptyRow}));
}

// Rows: A plain; B an original changed by row 5; C deleted; D inserted;
// B2 the change of B; E inserted and then changed by row 7 (RowState 5 and
// 12, as in the real packet with a change log).
TEST(XmlDataPacket, ChangeLogIsAppliedSoTheCurrentRowsArePublished) {
    // The log is read in threes: a row, the row it replaces or 0, and what happened to it. "3 0 2"
    // deletes row 3, "4 0 4" inserts row 4, "5 2 8" makes row 5 the change of row 2, "6 0 4"
    // inserts row 6, and "7 6 8" makes row 7 the change of row 6. Rows count from 1.
    WrittenTable t(R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="V" fieldtype="string" WIDTH="5"/></FIELDS>
<PARAMS CHANGE_LOG="3 0 2 4 0 4 5 2 8 6 0 4 7 6 8"/></METADATA><ROWDATA>
<ROW V="A"/><ROW RowState="1" V="B"/><ROW RowState="2" V="C"/><ROW RowState="4" V="D"/>
<ROW RowState="8" V="B2"/><ROW RowState="5" V="E"/><ROW RowState="12" V="E2"/>
</ROWDATA></DATAPACKET>)");
    // Seven ROW elements give four records: the originals B and E give way to their changes, and C
    // is deleted. B2 stands where B stood, before D, although its element comes after D's.
    EXPECT_EQ(describeRecords(t.table), (Records{{"A"}, {"B2"}, {"D"}, {"E2"}}));
    // The hint counts the records left once the log is applied, not the seven ROW elements.
    EXPECT_EQ(t.table.RecordCountHint(), 4U);
    // The deleted row in its place, and alone.
    EXPECT_EQ(t.withDeleted(engine::DeletedRecords::Marked),
              (Records{{"A", "false"}, {"B2", "false"}, {"C", "true"}, {"D", "false"}, {"E2", "false"}}));
    // Only C counts as deleted. B and E, replaced by their changes, appear in neither of these
    // views.
    EXPECT_EQ(t.withDeleted(engine::DeletedRecords::Only), (Records{{"C", "true"}}));
}

// The schema gives each column its type either in a nested datatype element or, as for Small, on
// the AttributeType itself; both have to be understood. The data mixes plain rows with update,
// insert and delete sections.
TEST(XmlDataPacket, AdoRecordsetTypesAndPendingChanges) {
    // The column c1 carries an rs:name. The rows still use c1 as their attribute, while the table
    // publishes the field as "Full Name", so the two names must be kept apart.
    WrittenTable t(R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
 xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly' rs:updatable='true'>
<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>
<s:AttributeType name='c1' rs:name='Full Name' rs:number='2'><s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='50'/></s:AttributeType>
<s:AttributeType name='Notes' rs:number='3'><s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/></s:AttributeType>
<s:AttributeType name='Price' rs:number='4'><s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8'/></s:AttributeType>
<s:AttributeType name='Qty' rs:number='5'><s:datatype dt:type='number' rs:dbtype='numeric' rs:precision='10' rs:scale='3'/></s:AttributeType>
<s:AttributeType name='Ratio' rs:number='6'><s:datatype dt:type='float'/></s:AttributeType>
<s:AttributeType name='Paid' rs:number='7'><s:datatype dt:type='boolean'/></s:AttributeType>
<s:AttributeType name='Born' rs:number='8'><s:datatype dt:type='dateTime' rs:dbtype='variantdate'/></s:AttributeType>
<s:AttributeType name='Day' rs:number='9'><s:datatype dt:type='date'/></s:AttributeType>
<s:AttributeType name='At' rs:number='10'><s:datatype dt:type='time'/></s:AttributeType>
<s:AttributeType name='Key' rs:number='11'><s:datatype dt:type='uuid'/></s:AttributeType>
<s:AttributeType name='Pic' rs:number='12'><s:datatype dt:type='bin.hex' rs:long='true'/></s:AttributeType>
<s:AttributeType name='Small' rs:number='13' dt:type='i2'/>
<s:extends type='rs:rowbase'/>
</s:ElementType></s:Schema>
<rs:data>
<z:row ID='1' c1='Ann' Notes='long' Price='2.5' Qty='12.345' Ratio='0.25' Paid='True' Born='1970-01-02T03:04:05.250' Day='2000-02-29' At='12:30:00' Key='{8E5E7B4A-1C2D-4E3F-9A0B-1C2D3E4F5A6B}' Pic='0102' Small='-3'/>
<z:row ID='2'/>
<rs:update><z:row ID='3' c1='Bob new'/><rs:original><z:row ID='3' c1='Bob old'/></rs:original></rs:update>
<rs:insert><z:row ID='4' c1='Cy'/></rs:insert>
<rs:delete><z:row ID='5' c1='Dan'/></rs:delete>
</rs:data></xml>)");
    // The dt:type alone does not settle the kind. The same 'number' becomes Currency or BCD by its
    // rs:dbtype, and the same 'string' becomes a Memo when rs:long is set.
    EXPECT_EQ(describeFields(t.table),
              (std::vector<std::string>{"ID:Integer", "Full Name:String", "Notes:Memo", "Price:Currency", "Qty:BCD",
                                        "Ratio:Float", "Paid:Boolean", "Born:DateTime", "Day:Date", "At:Time",
                                        "Key:Guid", "Pic:Blob", "Small:Smallint"}));
    const auto records = describeRecords(t.table);
    // The two plain rows, the new row of the update and the inserted row. The update's rs:original
    // and the row in the delete section are not current records. The check is fatal because the
    // lines below index into the result.
    ASSERT_EQ(records.size(), 4U);
    // Qty 12.345 appears as 123450 because the fixed-point form counts ten-thousandths, whatever
    // scale the column declares; here that is 3.
    EXPECT_EQ(records[0], (std::vector<std::string>{"1", "Ann", "content", "2.5", "123450", "0.25", "true",
                                                    "1970-01-02 03:04:05.250", "2000-02-29", "12:30:00",
                                                    "{8E5E7B4A-1C2D-4E3F-9A0B-1C2D3E4F5A6B}", "content", "-3"}));
    // The second row has only its ID, so an attribute that is absent reads as null.
    EXPECT_EQ(records[1][1], "null");
    EXPECT_EQ(records[2][1], "Bob new");
    EXPECT_EQ(records[3][1], "Cy");
    // The row of the delete section is the recordset's deleted record.
    const Records deleted = t.withDeleted(engine::DeletedRecords::Only);
    // The original inside the update, "Bob old", is not a deleted record; otherwise there would be
    // two here.
    ASSERT_EQ(deleted.size(), 1U);
    EXPECT_EQ(deleted[0][0], "5");
    EXPECT_EQ(deleted[0][1], "Dan");
    // The deleted mark comes after the table's own fields, so it is the last entry of the record.
    EXPECT_EQ(deleted[0].back(), "true");
    // The four current records and the one deleted.
    EXPECT_EQ(t.withDeleted(engine::DeletedRecords::Marked).size(), 5U);
}

// The same word written in several encodings has to come out as the same UTF-8 text.
TEST(XmlDataPacket, TextFollowsTheDeclaredEncoding) {
    // The bytes are written as escapes, so they do not depend on the encoding of this source file.
    const std::string cp1251Mir = "\xCC\xE8\xF0";  // "Мир" in windows-1251
    // Split around the value so that each case can put its own declaration before the packet and
    // its own bytes inside it.
    const std::string body = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"string\" "
                             "WIDTH=\"9\"/></FIELDS></METADATA><ROWDATA><ROW N=\"";
    const std::string end = "\"/></ROWDATA></DATAPACKET>";
    struct Case {
        const char* what;
        std::string xml;
    };
    // The second case names no encoding, and its bytes are not valid UTF-8, the default of XML. It
    // is still expected to read as windows-1251 instead of failing as malformed.
    for (const Case& c :
         {Case{"windows-1251 declared", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + body + cp1251Mir + end},
          Case{"ANSI without a declaration", "<?xml version=\"1.0\" standalone=\"yes\"?>" + body + cp1251Mir + end},
          Case{"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body + "Мир" + end},
          Case{"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body + "Мир" + end},
          Case{"cp866 declared", "<?xml version=\"1.0\" encoding=\"cp866\"?>" + body + "\x8C\xA8\xE0" + end}}) {
        SCOPED_TRACE(c.what);
        WrittenTable t(c.xml);
        EXPECT_EQ(describeRecords(t.table), (Records{{"Мир"}}));
    }
}

// An ADO recordset of one field A, up to its rows.
constexpr const char* kAdoStart =
    "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
    "xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\"><s:Schema id=\"RowsetSchema\">"
    "<s:ElementType name=\"row\"><s:AttributeType name=\"A\"><s:datatype dt:type=\"int\"/></s:AttributeType>"
    "</s:ElementType></s:Schema><rs:data>";

// Each case fixes both the status and the first line of the message, so rewording a message in the
// engine means changing it here too. NotATable is for content that is refused, Unsupported for a
// recognised form or type that is not read, and DamagedData for a table that breaks its own rules.
TEST(XmlDataPacket, RefusedAndDamagedFiles) {
    // Needed for the "cut off" case alone, which takes half of a real file.
    SKIP_WITHOUT_REAL_TABLES();
    struct Case {
        const char* what;
        std::string xml;
        engine::EngineStatus status;
        std::string message;
    };
    // Begins without an XML declaration, because a declaration or a DOCTYPE has to come before the
    // root element and several cases put their own there.
    const std::string packetStart =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"I4\" fieldtype=\"i4\"/></FIELDS>"
        "</METADATA><ROWDATA>";
    // One message for the three DTD cases. The refusal is for the declaration itself, whether or
    // not a row uses an entity; the external DTD case has no rows at all.
    const std::string dtdRefused = "The XML file declares a DTD, which is not accepted in a data packet.";
    const std::string country = readFile(xmlDir() / "country.xml");
    // The binary case passes its length, 10, to std::string because the bytes contain NULs, at
    // which a plain literal would end. The row cases hold a good row before the bad one, so the
    // row or line number in the message must point to the second.
    for (const Case& c : {
             Case{"external entity",
                  "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                      packetStart + "<ROW I4=\"&x;\"/></ROWDATA></DATAPACKET>",
                  engine::EngineStatus::NotATable, dtdRefused},
             Case{"entity expansion",
                  "<!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
                      packetStart + "<ROW I4=\"&b;\"/></ROWDATA></DATAPACKET>",
                  engine::EngineStatus::NotATable, dtdRefused},
             Case{"external DTD", "<!DOCTYPE DATAPACKET SYSTEM \"http://example.com/p.dtd\">" + packetStart +
                                      "</ROWDATA></DATAPACKET>",
                  engine::EngineStatus::NotATable, dtdRefused},
             Case{"binary client dataset", std::string("\x96\x19\xE0\xBD\x01\x00\x00\x00\x00\x03", 10),
                  engine::EngineStatus::Unsupported,
                  "The file is a client dataset saved in binary form, which this program does not read; saved as "
                  "XML (an XML data packet), it can be published."},
             Case{"neither flavour", "<root><DATAPACKET/></root>", engine::EngineStatus::NotATable,
                  "The XML file is neither a data packet nor an ADO recordset."},
             Case{"cut off", country.substr(0, country.size() / 2), engine::EngineStatus::DamagedData,
                  "The XML file is not well-formed: unclosed token at line 1."},
             Case{"not a number", packetStart + "<ROW I4=\"12x\"/></ROWDATA></DATAPACKET>",
                  engine::EngineStatus::DamagedData, "The value \"12x\" of field \"I4\" is not a whole number."},
             Case{"unknown type",
                  "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Q\" fieldtype=\"quux\"/></FIELDS></METADATA>"
                  "</DATAPACKET>",
                  engine::EngineStatus::Unsupported,
                  "The field \"Q\" has the type \"quux\", which this engine does not read."},
             Case{"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>" + packetStart +
                                          "</ROWDATA></DATAPACKET>",
                  engine::EngineStatus::DamagedData, "The XML file is not well-formed: unknown encoding at line 1."},
             Case{"row attribute of no field", packetStart + "<ROW I4=\"1\"/><ROW I4=\"2\" I5=\"3\"/></ROWDATA></DATAPACKET>",
                  engine::EngineStatus::DamagedData,
                  "The XML table is damaged: row 2 has the attribute \"I5\", which names no field."},
             Case{"element among the rows", packetStart + "<ROW I4=\"1\"/>\n<Row I4=\"2\"/></ROWDATA></DATAPACKET>",
                  engine::EngineStatus::DamagedData,
                  "The XML table is damaged: among its rows, line 2 holds the element \"Row\", which is not a row."},
             Case{"element among the recordset's rows (an rs: mark on a row is no value)",
                  std::string(kAdoStart) + "<z:row A=\"1\" rs:forcenull=\"B\"/><rs:insert>\n<row A=\"2\"/>"
                  "</rs:insert></rs:data></xml>",
                  engine::EngineStatus::DamagedData,
                  "The XML table is damaged: among its rows, line 2 holds the element \"row\", which is not a row."},
         }) {
        SCOPED_TRACE(c.what);
        // Reads the records too, so a case passes whether its error comes on opening or on
        // reading.
        const engine::EDBEngineError e = openingError(c.xml);
        EXPECT_EQ(e.status(), c.status);
        // Only the first line is compared; anything the message adds after it is free to change.
        EXPECT_EQ(firstLine(e), c.message);
    }
}

// Only the content decides: XML that is neither flavour, under any
// extension, goes to the Paradox driver like any other file.
TEST(XmlDataPacket, OtherFilesFallThroughToTheParadoxDriver) {
    // The loop needs no real file, but the packet read at the end of the test does.
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    // None of these texts names a packet or a recordset. The root element around a DATAPACKET in
    // RefusedAndDamagedFiles is different: it gets the message that it is neither flavour.
    for (const char* text : {"<?xml version=\"1.0\"?><html><body/></html>", "plain text", ""}) {
        writeFile(dir / "other.xml", text);
        engine::TTable table;
        table.SetTableName((dir / "other.xml").string());
        try {
            table.Open();
            // FAIL() leaves the whole test, not just this round of the loop.
            FAIL() << "opened " << text;
        } catch (const engine::EDBEngineError& e) {
            // The Paradox driver's wording shows that the file was passed on to it, even where the
            // content is well-formed XML.
            EXPECT_EQ(firstLine(e), "The file is not a Paradox table.");
        }
    }
    // A data packet under another extension is still read.
    writeFile(dir / "packet.db", readFile(xmlDir() / "country.xml"));
    engine::TTable table;
    open(table, dir / "packet.db");
    // The same 18 records country.xml gives in RealPackets; the .db extension changes nothing.
    EXPECT_EQ(describeRecords(table).size(), 18U);
}

TEST(XmlDataPacket, RealPackets) {
    SKIP_WITHOUT_REAL_TABLES();
    struct Case {
        const char* file;
        std::size_t count;
        std::vector<std::string> fields;
        std::vector<std::string> first;
    };
    // Only the first record is compared in full, together with the field list and the number of
    // records. Field order counts, as both lists are compared by position.
    for (const Case& c : {
             Case{"country.xml", 18,
                  {"Name:String", "Capital:String", "Continent:String", "Area:Float", "Population:Float"},
                  {"Argentina", "Buenos Aires", "South America", "2777815", "32300003"}},
             Case{"orders.xml", 205,
                  {"OrderNo:Float", "CustNo:Float", "SaleDate:DateTime", "ShipDate:DateTime", "EmpNo:Integer",
                   "ShipToContact:String", "ShipToAddr1:String", "ShipToAddr2:String", "ShipToCity:String",
                   "ShipToState:String", "ShipToZip:String", "ShipToCountry:String", "ShipToPhone:String",
                   "ShipVIA:String", "PO:String", "Terms:String", "PaymentMethod:String", "ItemsTotal:Currency",
                   "TaxRate:Float", "Freight:Currency", "AmountPaid:Currency"},
                  {"1003", "1351", "1988-04-12 00:00:00", "1988-05-03 12:00:00", "114", "null", "null", "null",
                   "null", "null", "null", "null", "null", "UPS", "null", "FOB", "Credit", "1250", "4.5", "0", "0"}},
             Case{"reservat.xml", 100,
                  {"ResNo:AutoInc", "EventNo:Integer", "CustNo:Integer", "NumTickets:Integer", "Amt_Paid:Currency",
                   "Pay_Method:String", "Card_No:String", "Card_Exp:Date", "Pay_Notes:Memo", "Purge_Date:Date",
                   "Paid:Boolean"},
                  {"9", "2", "14", "4", "20", "VISA", "770557078235538241", "1996-11-30", "null", "1996-06-30",
                   "true"}},
             Case{"events.xml", 23,
                  {"EventNo:AutoInc", "VenueNo:Integer", "Event_Name:String", "Event_Date:Date", "Event_Time:Time",
                   "Event_Description:Memo", "Ticket_price:Currency", "Event_Photo:Graphic"},
                  {"1", "5", "Men's Track and Field", "1996-06-15", "10:00:00", "content", "5", "content"}},
             Case{"animals.xml", 7,
                  {"NAME:String", "SIZE:Smallint", "WEIGHT:Smallint", "AREA:String", "BMP:TypedBinary"},
                  {"Angel Fish", "2", "2", "Computer Aquariums", "content"}},
             // 19 ROW elements; the first is the original of the last.
             Case{"country_changelog.xml", 18,
                  {"Name:String", "Capital:String", "Continent:String", "Area:Float", "Population:Float",
                   "Text:Memo"},
                  {"Argentina", "Buenos Aires", "South America", "2777815", "32300003", "content"}},
         }) {
        SCOPED_TRACE(c.file);
        engine::TTable table;
        open(table, xmlDir() / c.file);
        EXPECT_EQ(describeFields(table), c.fields);
        const Records records = describeRecords(table);
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_EQ(records.size(), c.count);
        EXPECT_EQ(records.front(), c.first);
    }
}

TEST(XmlDataPacket, RealPacketDetails) {
    SKIP_WITHOUT_REAL_TABLES();
    // reservat: 18 Paid values are absent, every Pay_Notes memo too.
    engine::TTable reservat;
    open(reservat, xmlDir() / "reservat.xml");
    int nullPaid = 0, notes = 0;
    // Positions follow the field list of reservat.xml in RealPackets: 8 is Pay_Notes and 10 is
    // Paid. Each comparison adds 0 or 1.
    for (const auto& r : describeRecords(reservat)) {
        nullPaid += r[10] == "null";
        notes += r[8] != "null";
    }
    // Absent values have to stay null and not turn into false; the first reservation, with Paid
    // true, shows that the field is read.
    EXPECT_EQ(nullPaid, 18);
    EXPECT_EQ(notes, 0);

    // The change log replaced Argentina's memo in place; the names stay in order.
    engine::TTable changed;
    open(changed, xmlDir() / "country_changelog.xml");
    const Records records = describeRecords(changed);
    // Argentina's changed row is the last element of the file, yet its record keeps the first
    // place. Had it been left at the end, Bolivia would be record 0 and Argentina record 17.
    EXPECT_EQ(records[1][0], "Bolivia");
    EXPECT_EQ(records[17][0], "Venezuela");
}

// The ADO recordset is a query over MyDB.mdb (Debtor JOIN Status): every
// row it holds agrees with the database's Debtor row of the same key.
TEST(XmlDataPacket, AdoRecordsetAgreesWithTheDatabaseItCameFrom) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable ado;
    open(ado, xmlDir() / "ado_debtors.xml");
    EXPECT_EQ(describeFields(ado),
              (std::vector<std::string>{"DebtorKey:Integer", "DebtorCode:String", "DebtorDesc:String",
                                        "DebtorDate:DateTime", "DebtorAmount:Currency", "StatusCode:String"}));
    engine::TTable debtors;
    debtors.SetTableName((realTablesDir() / "mdb" / "MyDB.mdb").string());
    // The database file holds several tables, so the one wanted is named before Open().
    debtors.SetInnerTableName("Debtor");
    debtors.Open();
    std::map<std::string, std::vector<std::string>> byKey;
    // Indexed by the first column, the debtor key. A key that came twice would keep its later row.
    for (const auto& r : describeRecords(debtors)) byKey[r[0]] = r;

    const Records rows = describeRecords(ado);
    // Fixes the number of rows, so that an empty recordset cannot pass the loop below without a
    // comparison.
    ASSERT_EQ(rows.size(), 9U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        // Has to come before byKey[...]: for a key not in the map that would insert an empty row,
        // and db[1] would then read past its end.
        ASSERT_EQ(byKey.count(row[0]), 1U);
        const auto& db = byKey[row[0]];
        // Code, description, date and amount are compared as text, so both drivers must describe
        // them alike. The sixth column, StatusCode, comes from the joined table and is not
        // compared.
        EXPECT_EQ((std::vector<std::string>{row[1], row[2], row[3], row[4]}),
                  (std::vector<std::string>{db[1], db[2], db[3], db[4]}));
    }
    // A date with hours, minutes and seconds, so a driver that dropped the time would be noticed.
    EXPECT_EQ(rows.back()[3], "2002-02-02 02:02:02");
}

TEST(XmlDataPacket, FixedPointValuesRoundHalfAwayFromZeroAndOverflowAtTheLimit) {
    struct Case {
        const char* text;
        const char* expected;
    };
    std::string rows;
    // Expected values count ten-thousandths. "0.00005" is half of one and rounds away from zero to
    // 1, and its negative to -1. At the limit, 922337203685477.58074 is 9223372036854775807.4,
    // which rounds down and just fits; one digit more, ...58075, rounds up to ...5808 and
    // overflows.
    const Case cases[] = {{"0.00005", "1"},
                          {"-0.00005", "-1"},
                          {"1.23444", "12344"},
                          {"+7", "70000"},
                          {"922337203685477.5807", "9223372036854775807"},
                          {"-922337203685477.5807", "-9223372036854775807"},
                          {"922337203685477.58074", "9223372036854775807"},
                          {"922337203685477.58075", "overflow"},
                          {"922337203685477.5808", "overflow"},
                          {"99999999999999999999999999999", "overflow"}};
    // One row for each case, in the same order, so record i belongs to cases[i].
    for (const Case& c : cases) rows += std::string("<ROW F=\"") + c.text + "\"/>";
    WrittenTable t("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"F\" fieldtype=\"fixed\"/></FIELDS></METADATA>"
                   "<ROWDATA>" + rows + "</ROWDATA></DATAPACKET>");
    const Records records = describeRecords(t.table);
    // Fatal, because the loop uses one index for both lists. It also shows that an overflowing
    // value does not cost its row or those after it.
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i][0], cases[i].expected) << cases[i].text;

    // An exponent is refused in a fixed-point field, although a floating-point one accepts it:
    // R8="-2.25E3" reads as -2250 in the test of every type.
    const engine::EDBEngineError e = openingError(
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"F\" fieldtype=\"fixed\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW F=\"1e3\"/></ROWDATA></DATAPACKET>");
    EXPECT_EQ(firstLine(e), "The value \"1e3\" of field \"F\" is not a decimal number.");
}

// Contents of BLOB fields: text memos as their text, other kinds decoded
// from base64 (data packets) or hexadecimal digits (ADO), graphics without
// the head before their picture; a value in neither form is damage.
TEST(XmlDataPacket, BlobContents) {
    // The first row has good values of all three kinds, the second lacks its memo and has base64
    // broken by spaces, and the third has a value that is no base64 at all.
    const std::string packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"Data\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
        "<FIELD attrname=\"Pic\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"
        "</FIELDS></METADATA><ROWDATA>"
        "<ROW Memo=\"line&#013;&#010;two\" Data=\"AAEC/w==\" Pic=\"AQAAAQIAAABCTQ==\"/>"
        "<ROW Data=\"AA E C\"/>"
        "<ROW Data=\"not base64!\"/>"
        "</ROWDATA></DATAPACKET>";
    WrittenTable t(packet);
    // Shared by all the reads below; each successful GetContents() replaces what the one before it
    // left.
    std::string out;
    t.table.First();
    ASSERT_TRUE(t.table.Fields(0).GetContents(out));
    EXPECT_EQ(out, "line\r\ntwo");
    ASSERT_TRUE(t.table.Fields(1).GetContents(out));
    // The length is given because the first byte is a NUL, which would otherwise make an empty
    // string of the literal.
    EXPECT_EQ(out, std::string("\x00\x01\x02\xFF", 4));
    ASSERT_TRUE(t.table.Fields(2).GetContents(out));
    EXPECT_EQ(out, "BM");
    t.table.Next();
    // The row has no Memo attribute: a null field gives false and does not throw.
    EXPECT_FALSE(t.table.Fields(0).GetContents(out));
    ASSERT_TRUE(t.table.Fields(1).GetContents(out));  // broken into pieces by its writer
    // Spaces between the base64 characters are passed over, so "AA E C" reads like "AAEC": three
    // bytes.
    EXPECT_EQ(out, std::string("\x00\x01\x02", 3));
    // Outside the try block: moving to the record must succeed, since the damage is reported only
    // when the contents are asked for. The earlier rows stay readable, and the message counts
    // records from 1.
    t.table.Next();
    try {
        t.table.Fields(1).GetContents(out);
        // ADD_FAILURE() lets the test go on to the recordset below, where FAIL() would end it.
        ADD_FAILURE() << "no error";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(firstLine(e), "The value of field \"Data\" in record 3 is not base64.");
    }

    // The same declared type, bin.hex, is written as real hexadecimal digits in a recordset, while
    // a data packet uses base64. The decoder must therefore go by the flavour of the file and not
    // by the name of the type.
    WrittenTable ado(
        "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" "
        "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
        "xmlns:z=\"#RowsetSchema\"><s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\">"
        "<s:AttributeType name=\"Raw\"><s:datatype dt:type=\"bin.hex\"/></s:AttributeType></s:ElementType>"
        "</s:Schema><rs:data><z:row Raw=\"00ff10\"/><z:row Raw=\"0g\"/></rs:data></xml>");
    ado.table.First();
    ASSERT_TRUE(ado.table.Fields(0).GetContents(out));
    EXPECT_EQ(out, std::string("\x00\xFF\x10", 3));
    ado.table.Next();
    // 'g' is no hexadecimal digit, so the value is damage here as well.
    EXPECT_THROW(ado.table.Fields(0).GetContents(out), engine::EDBEngineError);
}

TEST(XmlDataPacket, RealGraphicsAreBmpPictures) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable events;
    open(events, xmlDir() / "events.xml");
    int pictures = 0;
    for (events.First(); !events.Eof(); events.Next()) {
        std::string picture;
        for (int i = 0; i < events.FieldCount(); ++i) {
            // The kind is tested first, so contents are fetched for graphic fields alone; a null
            // picture gives false and is skipped.
            if (events.Fields(i).DataType() != engine::ftGraphic || !events.Fields(i).GetContents(picture)) continue;
            // A BMP file states its own size at byte 2.
            ASSERT_GE(picture.size(), 6u);
            // The two letters open a BMP file, so they show that the head before the picture is
            // gone.
            EXPECT_EQ(picture.substr(0, 2), "BM");
            // The size check reads bytes 2 to 5, hence the minimum of six above. Equality shows
            // that nothing is missing and that no byte of a head or trailer remains.
            EXPECT_EQ(engine::readLe32(reinterpret_cast<const std::uint8_t*>(picture.data()) + 2), picture.size());
            ++pictures;
        }
    }
    // Without this the test would pass if no graphic field were found.
    EXPECT_GT(pictures, 0);
}

// A packet cut short, at every 4 KiB of every real one: with salvage, the
// rows before the cut and one line saying where it stopped; without it the
// cut is an error. Cuts before the rows begin leave nothing to trust.
TEST(XmlDataPacket, APacketCutShortGivesTheRowsBeforeTheCut) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    // All the cuts tried, and those from which a table could still be opened.
    std::size_t cuts = 0, salvagedCuts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(xmlDir())) {
        if (entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        engine::TTable intact;
        open(intact, entry.path());
        const Records all = describeRecords(intact);
        // Here the first record takes its content from the last ROW element, so a file cut before
        // that element need not give the first records of the whole one.
        const bool changeLog = entry.path().filename() == "country_changelog.xml";
        const std::string bytes = readFile(entry.path());
        // A size equal to the whole file is excluded, so at least one byte is lost at each cut.
        for (std::size_t size = 4096; size < bytes.size(); size += 4096) {
            SCOPED_TRACE(size);
            ++cuts;
            writeFile(dir / "cut.xml", bytes.substr(0, size));
            engine::TTable plain;
            // Opening and reading are both inside, as the error may come from either. The table
            // has no salvage option set.
            EXPECT_THROW(
                {
                    open(plain, dir / "cut.xml");
                    describeRecords(plain);
                },
                engine::EDBEngineError);
            engine::TTable salvaged;
            // The option must be set before Open() to have an effect.
            salvaged.SetOpenOptions(salvaging());
            salvaged.SetTableName((dir / "cut.xml").string());
            // Only Open() is in the try block: once a salvaged table has opened, reading its
            // records must not throw.
            try {
                salvaged.Open();
            } catch (const engine::EDBEngineError& e) {
                EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData) << e.what();
                // Salvage may still refuse a file cut too early, but only as DamagedData. Such a
                // cut counts in cuts and not in salvagedCuts.
                continue;
            }
            const Records kept = describeRecords(salvaged);
            ++salvagedCuts;
            // A salvaged table must be shorter than the intact one. The check is fatal because
            // std::equal() below walks `all` for as many records as were kept and must not run
            // past its end.
            ASSERT_LT(kept.size(), all.size());
            if (!changeLog) {
                EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.begin()));
            }
            const std::vector<std::string> notes = salvaged.SalvageNotes();
            // One cut gives one note, however many rows were lost; fatal, as notes[0] is used
            // next.
            ASSERT_EQ(notes.size(), 1U);
            // rfind() with position 0 looks only at the start of the text, so this asks for a
            // prefix.
            EXPECT_EQ(notes[0].rfind("The XML file is not well-formed: ", 0), 0U) << notes[0];
            // The wording depends on whether a row was kept: a cut after the opening part but
            // before the end of the first row leaves an open table with no records.
            EXPECT_NE(notes[0].find(kept.empty() ? "No row comes before it." : "rows hold; the rest of the file was not read."),
                      std::string::npos)
                << notes[0];
        }
    }
    // Makes sure that enough cuts reached the checks above; otherwise a salvage that refused every
    // file would pass through the `continue` unnoticed.
    EXPECT_GT(salvagedCuts, 20U);
    EXPECT_GE(cuts, salvagedCuts);
}
