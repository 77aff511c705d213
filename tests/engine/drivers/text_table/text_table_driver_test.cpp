// Text tables (.TXT data + .SCH schema): the fields and values the driver
// delivers, the value forms it accepts, and the errors for bad schemas, bad
// lines and garbled files. Every fixture is written by the test itself.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/code_pages/language_driver.h"
#include "engine/drivers/text_table/text_table_values.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "support/test_support.h"
#include "support/value_description.h"

using namespace testing_support;
using engine::TFieldType;
using engine::Value;

namespace {

// Replaces the content of an existing file without emptying it first: on a
// file system that discards freed blocks, emptying a file thousands of times
// takes a minute.
void overwriteFile(const std::filesystem::path& p, std::string_view bytes) {
    {
        // Opening with in and out together keeps the old content and fails when the file does not
        // exist, so the caller has to create it beforehand. With out alone the file would be
        // emptied, which is what this function avoids.
        std::fstream out(p, std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Cuts off the tail that is left when the new content is shorter than the old. It comes after
    // the inner block because the stream has to be closed, and its buffer written, before the size
    // is set.
    std::filesystem::resize_file(p, bytes.size());
}

using Rows = std::vector<std::vector<std::string>>;

// Appends a row for each record as it is read, so the rows before an error
// stay.
void readInto(engine::TableDriver& driver, Rows& rows) {
    // first() is false for a table without records, so the loop then adds nothing.
    for (bool more = driver.first(); more; more = driver.next()) {
        std::vector<std::string> row;
        // One Value serves all the fields of a row, so a null field after a filled one comes out
        // as "null" just when read() clears what the previous field left. The expected rows with
        // "null" after text depend on that.
        Value v;
        for (std::size_t i = 0; i < driver.fields().size(); ++i) {
            driver.read(i, v);
            row.push_back(testing_support::describeValue(driver.fields()[i].type, v));
        }
        // The row is added after its last field is read. A record whose third value is refused
        // therefore leaves no half row behind.
        rows.push_back(row);
    }
}

// An exception from the driver passes through here and the rows read so far are lost. Tests that
// compare the rows before an error call readInto with their own Rows instead.
Rows readAll(engine::TableDriver& driver) {
    Rows rows;
    readInto(driver, rows);
    return rows;
}

// A table written into its own folder: <name>.txt and <name>.sch.
struct TextTable {
    TempDir dir;
    std::string path;
    // The expected messages of the schema tests contain "goods.sch", so changing the default names
    // breaks those texts.
    TextTable(std::string_view schema, std::string_view data, std::string_view dataName = "goods.txt",
              std::string_view schemaName = "goods.sch") {
        path = (dir / dataName).string();
        writeFile(dir / dataName, data);
        writeFile(dir / schemaName, schema);
    }
    // Each call gives a new driver on the same two files, and the caller owns it. The files lie in
    // the folder held by dir, so the TextTable should outlive the driver.
    std::unique_ptr<engine::TableDriver> open() const { return openTableDriver(path); }
};

// The message of the engine error that opening and reading everything gives.
std::string errorOf(const TextTable& table, engine::EngineStatus expectedStatus) {
    // Opening and reading share one try block because a fault may surface at either step. An
    // exception of another type is not caught and fails the test by itself.
    try {
        auto driver = table.open();
        readAll(*driver);
    } catch (const engine::EDBEngineError& e) {
        // This check is not fatal, so a wrong status is reported and the message is still returned
        // for the caller to compare.
        EXPECT_EQ(e.status(), expectedStatus) << e.what();
        return e.what();
    }
    // Marks the test as failed and goes on. The empty string returned below then also differs from
    // the message the caller expects.
    ADD_FAILURE() << "no error";
    return {};
}

// The items after the name are type, width, decimals and offset. Each offset is the previous
// offset plus the previous width (0, 14, 20, 30, 31, 42, 52, 60, 79), so a full line has 79 + 10 =
// 89 columns. The widths are repeated in fixedLine and the total in fixedData, and all three have
// to change together.
const char* const kEveryTypeFields =
    "Field1=NAME,CHAR,14,00,00\r\n"
    "Field2=QTY,NUMBER,06,00,14\r\n"
    "Field3=PRICE,FLOAT,10,02,20\r\n"
    "Field4=IN STOCK,BOOL,01,00,30\r\n"
    "Field5=CODE,LONGINT,11,00,31\r\n"
    "Field6=ARRIVED,DATE,10,00,42\r\n"
    "Field7=OPENS,TIME,08,00,52\r\n"
    "Field8=CHECKED,TIMESTAMP,19,00,60\r\n"
    "Field9=COST,MONEY,10,02,79\r\n";

// Goes in step with kEveryTypeFields, entry by entry. NUMBER arrives as a short integer and
// LONGINT as a long one, which decides the ranges that the overflow cases further down run into.
const std::vector<std::pair<std::string, TFieldType>> kEveryTypeKinds{
    {"NAME", engine::ftString},    {"QTY", engine::ftSmallint}, {"PRICE", engine::ftFloat},
    {"IN STOCK", engine::ftBoolean}, {"CODE", engine::ftInteger}, {"ARRIVED", engine::ftDate},
    {"OPENS", engine::ftTime},     {"CHECKED", engine::ftDateTime}, {"COST", engine::ftCurrency}};

// Only the first name is a parameter, because the FIXED schema differs from the VARYING one in
// that name alone.
void expectEveryTypeFields(const engine::TableDriver& driver, std::string_view firstName) {
    // A fatal check in a helper leaves the helper, not the test that called it. It still protects
    // the loop below from indexing past the fields that the driver delivered.
    ASSERT_EQ(driver.fields().size(), kEveryTypeKinds.size());
    for (std::size_t i = 0; i < kEveryTypeKinds.size(); ++i) {
        EXPECT_EQ(driver.fields()[i].name, i == 0 ? std::string(firstName) : kEveryTypeKinds[i].first);
        EXPECT_EQ(driver.fields()[i].type, kEveryTypeKinds[i].second) << i;
    }
}

// The character set ancyrr stands for code page 1251, so the Cyrillic text in varyingData has to
// be encoded as CP1251 to come back unchanged.
std::string varyingSchema() {
    return std::string("[GOODS]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nCHARSET=ancyrr\r\n") +
           kEveryTypeFields;
}

// Seven lines that give six records, since the empty line at the end is none. Slashed dates are
// month/day/year, so 04/03/1994 is expected as 1994-04-03.
std::string varyingData() {
    // The fourth line has delimiters inside its text: the quotes around hi stay, and the text ends
    // at the quote before the separator. Its numbers have blanks around them, which are dropped.
    // The "Trailing" line ends with one separator more than nine fields need, and the empty tenth
    // value is accepted, whereas a tenth value with text is an error in DataLineErrorsNameTheLine.
    return "\"Tea\",12,3.50,T,100000,04/03/1994,09:30:00,04/03/1994 13:05:07,1221.0000\r\n"
           "\"Green, strong\",,4.75,F,-5,12/31/99,23:59:59,1/2/2005 1:02:03 PM,-0.5\r\n"
           "\"\",0,,,,,,,\r\n"
           "\"He said \"hi\"\", -3 , 1e3 ,\"true\",,,,,\r\n" +
           encodedIn("\"Чай\",1", "CP1251") +
           "\r\n"
           "\"Trailing\",2,,,,,,,,\r\n"
           "\r\n";
}

// FIXED columns of kEveryTypeFields, text left-aligned, the rest right-aligned.
std::string fixedLine(const std::vector<std::string>& values) {
    // These are the widths of kEveryTypeFields in the same order. The function accepts at most
    // nine values.
    static const std::size_t widths[] = {14, 6, 10, 1, 11, 10, 8, 19, 10};
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The size is counted in bytes, so text has to be in its one-byte code page before it gets
        // here. "Чай зелёный" is 11 bytes in CP866 and gets 3 blanks; in UTF-8 it would be 21
        // bytes, and 14 - 21 would wrap round to a huge length. A value wider than its column is
        // not allowed for the same reason.
        const std::string pad(widths[i] - values[i].size(), ' ');
        line += i == 0 ? values[i] + pad : pad + values[i];
    }
    return line;
}

// The new name is put in while the text is still UTF-8 and the whole is encoded afterwards.
// Position 7 is just after "Field1=" and 4 is the length of NAME, so a change to the start of
// kEveryTypeFields has to be followed here. The heading lines end in LF and the field lines in CR
// LF, so the reader meets both in one schema.
std::string fixedSchema() {
    return encodedIn("[ТОВАРЫ]\nFILETYPE=FIXED\nCHARSET=cyrr\n", "CP866") +
           encodedIn(std::string(kEveryTypeFields).replace(7, 4, "ТОВАР"), "CP866");
}

// Five lines that give four records. The line of 89 blanks is a record of nulls, "Short" ends
// before the second column and leaves the other fields null, and the empty line is no record. In "
// padded" the leading blanks belong to the value, while the blanks that fill up the column are
// dropped.
std::string fixedData() {
    return fixedLine({encodedIn("Чай зелёный", "CP866"), "12", "3.50", "T", "100000", "04/03/94", "09:30:00",
                      "04/03/1994 13:05:07", "1221.0000"}) +
           "\n" + fixedLine({"  padded", "-1", "0", "F", "", "31.12.1999", "7:05 am", "2005-01-02 00:00:00", ""}) +
           "\n" + std::string(89, ' ') + "\n" + "Short\n" + "\n";
}

}  // namespace

TEST(TextTable, VaryingTableGivesEveryKindAndItsValues) {
    TextTable table(varyingSchema(), varyingData());
    auto driver = table.open();
    expectEveryTypeFields(*driver, "NAME");
    const Rows expected{
        {"Tea", "12", "3.5", "true", "100000", "1994-04-03", "09:30:00", "1994-04-03 13:05:07", "1221"},
        {"Green, strong", "null", "4.75", "false", "-5", "1999-12-31", "23:59:59", "2005-01-02 13:02:03", "-0.5"},
        {"null", "0", "null", "null", "null", "null", "null", "null", "null"},
        {"He said \"hi\"", "-3", "1000", "true", "null", "null", "null", "null", "null"},
        {"Чай", "1", "null", "null", "null", "null", "null", "null", "null"},
        {"Trailing", "2", "null", "null", "null", "null", "null", "null", "null"},
    };
    EXPECT_EQ(readAll(*driver), expected);
    // A second walk starts again at the first record.
    EXPECT_EQ(readAll(*driver), expected);
}

TEST(TextTable, FixedTableReadsColumnsAndConvertsItsCodePage) {
    // The data file and the schema differ in the case of both name and extension, so the driver
    // has to find the schema without regard to case.
    TextTable table(fixedSchema(), fixedData(), "TOVARY.TXT", "tovary.Sch");
    auto driver = table.open();
    expectEveryTypeFields(*driver, "ТОВАР");
    const Rows expected{
        {"Чай зелёный", "12", "3.5", "true", "100000", "1994-04-03", "09:30:00", "1994-04-03 13:05:07", "1221"},
        {"  padded", "-1", "0", "false", "null", "1999-12-31", "07:05:00", "2005-01-02 00:00:00", "null"},
        {"null", "null", "null", "null", "null", "null", "null", "null", "null"},
        {"Short", "null", "null", "null", "null", "null", "null", "null", "null"},
    };
    EXPECT_EQ(readAll(*driver), expected);
}

TEST(TextTable, UnusualSeparatorsAndLineEnds) {
    // Tab separators written as "#9", a blank between values and delimiters,
    // LF and CR LF lines mixed, no line end after the last line.
    TextTable tabs("[T]\nFILETYPE=VARYING\nDELIMITER='\nSEPARATOR=#9\nField1=A,CHAR,5,0,0\nField2=B,LONGINT,5,0,0\n",
                   "'x y'\t7\r\n 'a\tb' \t 8\n'last'\t9");
    EXPECT_EQ(readAll(*tabs.open()), (Rows{{"x y", "7"}, {"a\tb", "8"}, {"last", "9"}}));

    // The blank after "SEPARATOR=" is the value itself. A schema reader that trimmed it, as it may
    // trim other values, would find no separator here.
    TextTable blanks("[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR= \nField1=A,CHAR,5,0,0\nField2=B,CHAR,5,0,0\n",
                     "\"x y\" z\n");
    EXPECT_EQ(readAll(*blanks.open()), (Rows{{"x y", "z"}}));

    // A file that ends with the DOS end-of-file mark.
    TextTable dos("[T]\nFILETYPE=FIXED\nField1=A,CHAR,3,0,0\n", "abc\r\n\x1A");
    EXPECT_EQ(readAll(*dos.open()), (Rows{{"abc"}}));

    // An empty data file is a valid table without records: opening succeeds and first() reports
    // that there is nothing.
    TextTable empty("[T]\nFILETYPE=FIXED\nField1=A,CHAR,3,0,0\n", "");
    EXPECT_FALSE(empty.open()->first());
}

TEST(TextTable, TableComponentOpensTxtFilesWithTheTextDriver) {
    TextTable table(varyingSchema(), varyingData(), "GOODS.TXT", "goods.SCH");
    engine::TTable t;
    t.SetTableName(table.path);
    t.Open();
    EXPECT_EQ(t.FieldCount(), 9);
    // Fatal, because the next check reads a field of the current record.
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.Fields(0).GetValue().text, "Tea");
    int records = 0;
    // Open has already placed the table on the first record, as the check of "Tea" shows. First()
    // goes there again, so the count includes it and reaches the same six records that the driver
    // test expects.
    for (t.First(); !t.Eof(); t.Next()) ++records;
    EXPECT_EQ(records, 6);
}

TEST(TextTable, MissingFilesAreNamed) {
    TempDir dir;
    writeFile(dir / "lonely.txt", "\"a\"\n");
    try {
        // If the call returns, FAIL ends the test at once. The expected path is the exception,
        // whose status separates a missing schema from a missing table.
        openTableDriver((dir / "lonely.txt").string());
        FAIL() << "opened without a schema";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::SchemaError);
        // The message builds the schema name from the data file's name with .SCH in capitals,
        // although a schema in another case is found as well.
        EXPECT_EQ(std::string(e.what()), "The text table has no schema: there is no lonely.SCH beside it.\nTable: " +
                                             (dir / "lonely.txt").string());
    }
    try {
        // Neither the data file nor a schema exists under this name. The missing data file is the
        // one to be reported, so its check has to come before the search for the schema.
        openTableDriver((dir / "absent.txt").string());
        FAIL() << "opened a missing file";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::FileNotFound);
    }
}

TEST(TextTable, SchemaErrorsNameTheSchemaAndLine) {
    struct Case {
        const char* name;
        std::string schema;
        std::string message;  // the first line of the error
    };
    const std::string head = "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\n";
    const std::vector<Case> cases{
        {"empty file", "", "The schema goods.sch has no [name] line; it is not a text table schema"},
        {"binary garbage", std::string("\x01\x02\0\xFF", 4),
         "Line 1 of the schema goods.sch comes before the [name] line that must open it: \"\\x01\\x02\\x00\xC2\xA0\""},
        {"key before the section", "FILETYPE=FIXED\n[T]\n",
         "Line 1 of the schema goods.sch comes before the [name] line that must open it: \"FILETYPE=FIXED\""},
        {"line without =", "[T]\n; a comment\n\nFILETYPE FIXED\n",
         "Line 4 of the schema goods.sch is not a KEY=value line: \"FILETYPE FIXED\""},
        {"no FILETYPE", "[T]\nField1=A,CHAR,1,0,0\n",
         "The schema goods.sch does not say FILETYPE=FIXED or FILETYPE=VARYING"},
        {"unknown FILETYPE", "[T]\nFILETYPE=CSV\n",
         "Line 2 of the schema goods.sch gives a FILETYPE other than FIXED or VARYING: \"FILETYPE=CSV\""},
        {"repeated key", "[T]\nFILETYPE=FIXED\nfiletype=VARYING\n",
         "Line 3 of the schema goods.sch repeats the key of line 2: \"filetype=VARYING\""},
        {"unknown CHARSET", "[T]\nFILETYPE=FIXED\nCHARSET=klingon\nField1=A,CHAR,1,0,0\n",
         "Line 3 of the schema goods.sch names a character set (language driver) this program does not know: "
         "\"CHARSET=klingon\""},
        {"VARYING without SEPARATOR", "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nField1=A,CHAR,1,0,0\n",
         "The schema goods.sch of a VARYING table does not give its SEPARATOR character"},
        {"two-character SEPARATOR", "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=;;\nField1=A,CHAR,1,0,0\n",
         "Line 4 of the schema goods.sch does not give one character as the SEPARATOR: \"SEPARATOR=;;\""},
        {"SEPARATOR equals DELIMITER", "[T]\nFILETYPE=VARYING\nDELIMITER=,\nSEPARATOR=,\nField1=A,CHAR,1,0,0\n",
         "Line 4 of the schema goods.sch gives the same character as SEPARATOR and DELIMITER: \"SEPARATOR=,\""},
        {"no fields", head, "The schema goods.sch lists no fields (lines Field1=name,type,width,decimals,offset)"},
        {"too few items", head + "Field1=A,CHAR,1,0\n",
         "Line 5 of the schema goods.sch does not describe a field (name,type,width,decimals,offset): "
         "\"Field1=A,CHAR,1,0\""},
        {"unknown type", head + "Field1=A,MEMO,10,0,0\n",
         "Line 5 of the schema goods.sch gives a field type text tables do not have (CHAR, FLOAT, NUMBER, BOOL, "
         "LONGINT, DATE, TIME, TIMESTAMP, MONEY): \"Field1=A,MEMO,10,0,0\""},
        {"width not a number", head + "Field1=A,CHAR,ten,0,0\n",
         "Line 5 of the schema goods.sch does not give width, decimals and offset as numbers: "
         "\"Field1=A,CHAR,ten,0,0\""},
        {"absurd width", head + "Field1=A,CHAR,99999999999,0,0\n",
         "Line 5 of the schema goods.sch does not give width, decimals and offset as numbers: "
         "\"Field1=A,CHAR,99999999999,0,0\""},
        {"width 0", head + "Field1=A,CHAR,00,00,00\n",
         "Line 5 of the schema goods.sch gives a field of width 0: \"Field1=A,CHAR,00,00,00\""},
        {"no name", head + "Field1= ,CHAR,1,0,0\n",
         "Line 5 of the schema goods.sch gives a field without a name: \"Field1= ,CHAR,1,0,0\""},
        {"NUL in a name", head + std::string("Field1=A\0B,CHAR,1,0,0\n", 22),
         "Line 5 of the schema goods.sch gives a field name holding a NUL byte: \"Field1=A\\x00B,CHAR,1,0,0\""},
        {"gap in the numbers", head + "Field1=A,CHAR,1,0,0\nField3=C,CHAR,1,0,0\n",
         "Line 6 of the schema goods.sch follows a gap: there is no Field2: \"Field3=C,CHAR,1,0,0\""},
        {"field number twice", head + "Field1=A,CHAR,1,0,0\nField01=B,CHAR,1,0,0\n",
         "Line 6 of the schema goods.sch repeats the field of line 5: \"Field01=B,CHAR,1,0,0\""},
        {"field key without number", head + "FieldX=A,CHAR,1,0,0\n",
         "Line 5 of the schema goods.sch does not describe a field (Field1, Field2, ...): \"FieldX=A,CHAR,1,0,0\""},
        {"overlapping FIXED fields", "[T]\nFILETYPE=FIXED\nField1=A,CHAR,5,0,0\nField2=B,CHAR,5,0,4\n",
         "Line 4 of the schema goods.sch places field B over the columns of field A: \"Field2=B,CHAR,5,0,4\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data is empty, so no data line can raise an error and the one that is caught comes
        // from the schema.
        TextTable table(c.schema, "");
        // The second line of the error holds the table's path, which depends on the temporary
        // folder, so it is added here and not in the list of cases.
        EXPECT_EQ(errorOf(table, engine::EngineStatus::SchemaError), c.message + "\nTable: " + table.path);
    }
}

TEST(TextTable, SchemaReadingIsLenientWhereTheMeaningIsClear) {
    // Lower-case keys and types, blanks around everything, a comma in a
    // field name, a "^I" tab separator, offsets ignored for VARYING, and a
    // second section that is not this table's.
    const std::string schema =
        "; made by hand\n [goods] \nfiletype = varying\ndelimiter = \"\nseparator=^I\ncharset=DB866RU0\n"
        "field1 = Price, in roubles , float , 08 , 02 , 99\nField2=QTY,number,4,0,0\n[OTHER]\nField3=X,CHAR,1,0,0\n";
    // The data line is split by a real tab, which the schema writes as ^I. The offset 99 would lie
    // far beyond this line if it were used.
    TextTable table(schema, "1.5\t2\n");
    auto driver = table.open();
    // Field3 stands under [OTHER] and must not be counted. Fatal, because the next check reads the
    // first field.
    ASSERT_EQ(driver->fields().size(), 2u);
    // The last four items of the line are type, width, decimals and offset. What comes before them
    // is the name, so the comma inside it does not split it.
    EXPECT_EQ(driver->fields()[0].name, "Price, in roubles");
    EXPECT_EQ(readAll(*driver), (Rows{{"1.5", "2"}}));
}

TEST(TextTable, DataLineErrorsNameTheLine) {
    struct Case {
        const char* name;
        std::string data;
        std::string message;
    };
    const std::string good = "\"Tea\",12,3.50,T,100000,04/03/1994,09:30:00,04/03/1994 13:05:07,1221.0000\r\n";
    const std::vector<Case> cases{
        {"too many values", good + "\"a\",1,2,T,4,1/1/01,1:00,1/1/01,5,\"extra\"\r\n",
         "Line 2 of the table has more values than the 9 fields of its schema: \"\"a\",1,2,T,4,1/1/01,1:00,"
         "1/1/01,5,\"extra\"\""},
        {"unclosed delimiter", good + "\r\n\"Tea,12\r\n",
         "Line 3 of the table opens the text of field NAME with \" but never closes it: \"\"Tea,12\""},
        {"not a number", good + "\"a\",x1\r\n",
         "Line 2 of the table gives field QTY the value \"x1\", which is not a whole number."},
        {"fraction in a whole number", good + "\"a\",1.5\r\n",
         "Line 2 of the table gives field QTY the value \"1.5\", which is not a whole number."},
        {"short integer overflow", good + "\"a\",32768\r\n",
         "Line 2 of the table gives field QTY the value \"32768\", which is outside the range -32768..32767 of its "
         "field."},
        {"long integer overflow", "\"a\",,,,-2147483649\r\n",
         "Line 1 of the table gives field CODE the value \"-2147483649\", which is outside the range "
         "-2147483648..2147483647 of its field."},
        {"float", "\"a\",,1.2.3\r\n",
         "Line 1 of the table gives field PRICE the value \"1.2.3\", which is not a number."},
        {"infinity", "\"a\",,inf\r\n",
         "Line 1 of the table gives field PRICE the value \"inf\", which is not a number."},
        {"boolean", "\"a\",,,maybe\r\n",
         "Line 1 of the table gives field IN STOCK the value \"maybe\", which is neither true (T) nor false (F)."},
        {"impossible date", "\"a\",,,,,2/30/1999\r\n",
         "Line 1 of the table gives field ARRIVED the value \"2/30/1999\", which is not a date (month/day/year)."},
        {"time past midnight", "\"a\",,,,,,24:00:00\r\n",
         "Line 1 of the table gives field OPENS the value \"24:00:00\", which is not a time of day "
         "(hours:minutes:seconds)."},
        {"timestamp", "\"a\",,,,,,,1/1/2001T10:00\r\n",
         "Line 1 of the table gives field CHECKED the value \"1/1/2001T10:00\", which is not a date and time."},
        {"money", "\"a\",,,,,,,,$5\r\n",
         "Line 1 of the table gives field COST the value \"$5\", which is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextTable table(varyingSchema(), c.data);
        EXPECT_EQ(errorOf(table, engine::EngineStatus::DamagedData), c.message + "\nTable: " + table.path);
        // Salvage skips the damaged line, tells it, and keeps the others.
        const auto salvaged = openTableDriver(table.path, salvaging());
        // The cases that start with the good line keep that one record. The data of the others is
        // a single damaged line, so nothing remains.
        EXPECT_EQ(readAll(*salvaged).size(), c.data.starts_with(good) ? 1U : 0U);
        // The note uses the text of the error for the same line, but ends by saying what was done
        // instead of naming the table.
        EXPECT_EQ(salvaged->salvageNotes().lines(), std::vector<std::string>{c.message + " Skipped that line."});
    }
    {
        // Several damaged lines: counted on one line, which tells the first.
        TextTable table(varyingSchema(), good + "\"a\",x1\r\n" + good + "\"a\",,1.2.3\r\n\"b\",,,maybe\r\n" + good);
        const auto salvaged = openTableDriver(table.path, salvaging());
        EXPECT_EQ(readAll(*salvaged).size(), 3U);
        EXPECT_EQ(salvaged->salvageNotes().lines(),
                  std::vector<std::string>{"Line 2 of the table gives field QTY the value \"x1\", which is not a whole "
                                           "number. Skipped it and 2 more damaged lines (lines 2 to 5)."});
        // Each line skipped is a record lost, its bytes (without the line's end) skipped.
        const std::size_t line2 = good.size(), line4 = 2 * good.size() + 8;
        const std::vector<engine::ByteRange> skipped = {{line2, line2 + 6},
                                                        {line4, line4 + 10},
                                                        {line4 + 12, line4 + 12 + 11}};
        EXPECT_EQ(salvaged->salvageNotes().bytesSkipped(), skipped);
        EXPECT_EQ(salvaged->salvageNotes().recordsLost(), 3u);
    }

    // Columns 4 and 8-9 belong to no field.
    const std::string fixedSchema =
        "[T]\nFILETYPE=FIXED\nField1=A,CHAR,3,0,0\nField2=B,LONGINT,3,0,4\nField3=C,CHAR,1,0,9\n";
    // Offsets in the schema count from 0, columns in the messages from 1: field B at offset 4 with
    // width 3 fills columns 5 to 7, and C at offset 9 is column 10. In the last case the line ends
    // at column 8, yet the message names the whole gap 8-9.
    const std::vector<Case> fixedCases{
        {"beyond the last field", "abc  1   z\nabc  1   z x\n",
         "Line 2 of the table has text beyond column 10, where its schema has no field: \"abc  1   z x\""},
        {"between two fields", "abc  1   z\nabc- 1   z\n",
         "Line 2 of the table has text in column 4, where its schema has no field: \"abc- 1   z\""},
        {"between two fields, a line ending there", "abc  1 x\n",
         "Line 1 of the table has text in columns 8-9, where its schema has no field: \"abc  1 x\""},
    };
    for (const Case& c : fixedCases) {
        SCOPED_TRACE(c.name);
        TextTable fixed(fixedSchema, c.data);
        EXPECT_EQ(errorOf(fixed, engine::EngineStatus::DamagedData), c.message + "\nTable: " + fixed.path);
    }
}

TEST(TextTableValues, AcceptedFormsAndTheirValues) {
    struct Case {
        const char* text;
        std::string expected;  // "-" when the text is refused
    };
    // A fresh Value is null and is set only when the parser accepts the text, so a null one means
    // refusal and gives "-".
    const auto dateText = [](std::string_view text) -> std::string {
        Value v;
        if (const auto d = engine::parseTextDate(text)) v.setDate(*d);
        return v.isNull() ? "-" : testing_support::describeValue(engine::ftDate, v);
    };
    // The punctuation decides the order: slashes mean month/day/year, dots day.month.year, and
    // dashes year-month-day. Two-digit years up to 49 fall in the 2000s and from 50 in the 1900s,
    // while the four digits of 0099 are taken literally. Mixed punctuation, a trailing blank and
    // the year 0 are refused, and so is February 29 in 1900, which was no leap year.
    const std::vector<Case> dates{
        {"04/03/1994", "1994-04-03"}, {"4/3/94", "1994-04-03"}, {"12/31/49", "2049-12-31"},
        {"1/1/50", "1950-01-01"},     {"2/29/2000", "2000-02-29"}, {"2/29/1900", "-"},
        {"31.12.1999", "1999-12-31"}, {"1.2.03", "2003-02-01"},  {"1999-12-31", "1999-12-31"},
        {"0099-01-01", "0099-01-01"}, {"13/1/2000", "-"},        {"1/1/0000", "-"},
        {"1/1", "-"},                 {"1/1-2000", "-"},         {"1/1/2000 ", "-"},
        {"12345/1/1", "-"},
    };
    for (const Case& c : dates) EXPECT_EQ(dateText(c.text), c.expected) << c.text;

    // The result is in milliseconds since midnight, so 1:02:03P is 13:02:03, or 46923 seconds, and
    // gives 46923000.
    const auto timeText = [](std::string_view text) {
        const auto ms = engine::parseTextTime(text);
        return ms ? std::to_string(*ms) : "-";
    };
    // With AM or PM the hour has to be from 1 to 12, and 12 AM is midnight, so "13:00 PM" and
    // "0:00 AM" are refused. Seconds may be left out, minutes may not.
    const std::vector<Case> times{
        {"0:00", "0"},          {"23:59:59.999", "86399999"}, {"12:00:00 AM", "0"}, {"12:00 pm", "43200000"},
        {"1:02:03P", "46923000"}, {"9:30:00.5", "34200500"},  {"13:00 PM", "-"},    {"0:00 AM", "-"},
        {"12:60", "-"},         {"12", "-"},                  {"1:00:00 XM", "-"},
    };
    for (const Case& c : times) EXPECT_EQ(timeText(c.text), c.expected) << c.text;

    const auto integerText = [](std::string_view text) {
        const auto i = engine::parseTextInteger(text);
        return i ? std::to_string(*i) : "-";
    };
    // A fraction is accepted when it is zero or empty, so "12.00" and "12." are 12 and "12.01" is
    // refused. The 20-digit number does not fit 64 bits and has to be refused, not wrapped round.
    const std::vector<Case> integers{{"+7", "7"},  {"-0012", "-12"}, {"12.00", "12"}, {"12.", "12"},
                                     {"12.01", "-"}, {"1 2", "-"},    {"-", "-"},      {"99999999999999999999", "-"}};
    for (const Case& c : integers) EXPECT_EQ(integerText(c.text), c.expected) << c.text;

    const auto numberText = [](std::string_view text) -> std::string {
        Value v;
        if (const auto n = engine::parseTextNumber(text)) v.setNumber(*n);
        return v.isNull() ? "-" : testing_support::describeValue(engine::ftFloat, v);
    };
    // Words and hexadecimal forms that some library conversions accept are refused here, as is
    // 1e999, which is too large for a double. A point needs a digit on at least one side.
    const std::vector<Case> numbers{{"1221.0000", "1221"}, {"+.5", "0.5"}, {"-2.5E-3", "-0.0025"},
                                    {"5.", "5"},          {"nan", "-"},        {"1e999", "-"},
                                    {"0x10", "-"},            {".", "-"}};
    for (const Case& c : numbers) EXPECT_EQ(numberText(c.text), c.expected) << c.text;

    // The parser returns an optional, and comparing that with true or false also fails when it is
    // empty. A refused word can therefore not pass for false in the second loop.
    for (const char* yes : {"T", "true", "Y", "yes"}) EXPECT_EQ(engine::parseTextBoolean(yes), true) << yes;
    for (const char* no : {"f", "FALSE", "n", "No"}) EXPECT_EQ(engine::parseTextBoolean(no), false) << no;
    EXPECT_EQ(engine::parseTextBoolean("1"), std::nullopt);

    // Several blanks between date and time are accepted, but at least one is needed, as the last
    // check shows.
    const auto stamp = engine::parseTextTimestamp("12/31/1999   23:59:59");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->date.year, 1999);
    EXPECT_EQ(stamp->msOfDay, 86399000);
    EXPECT_FALSE(engine::parseTextTimestamp("12/31/199923:59"));
}

// The names of Paradox drivers, and those of dBASE and FoxPro read by their
// schemes. A code page a name carries but no one converts is the code
// page's to refuse, as a table's language byte is.
TEST(TextTableCharset, LanguageDriverNamesGiveTheirCodePages) {
    // Names match without regard to case. After DB the digits are taken as a whole, so DB1250 is
    // 1250 and not 125, and 999 is returned although it is no known code page. A FOX name with a
    // number needs the blank: "FOX 850" is understood, "FOX850" is not.
    const std::vector<std::pair<const char*, std::optional<int>>> cases{
        {"ascii", 850},       {"ANCYRR", 1251},     {"cyrr", 866},        {"ANSIINTL", 1252},
        {"intl", 437},        {"db866ru0", 866},    {"DB437US0", 437},    {"DBWINUS0", 1252},
        {"DBHEBREW", 1255},   {"DB999XX0", 999},    {"DB1250", 1250},     {"DB8", std::nullopt},
        {"DBX866", std::nullopt}, {"FOXSWEDWIN", 1252}, {"FOX 850", 850}, {"FOX850", std::nullopt},
        {"klingon", std::nullopt}, {"", std::nullopt}};
    for (const auto& [name, codePage] : cases) EXPECT_EQ(engine::codePageOfLanguageDriver(name), codePage) << name;
}

// Every prefix of each file, and each byte replaced by characters that mean
// something to the reader, must give records or an engine error: never a
// crash, a hang or another kind of failure.
TEST(TextTable, GarbledFilesGiveEngineErrorsOnly) {
    const std::vector<std::pair<std::string, std::string>> tables{{varyingSchema(), varyingData()},
                                                                  {fixedSchema(), fixedData()}};
    // Built from a list of characters so that the NUL is one of them. Written as a string literal,
    // the text would end at the NUL and the last five replacements would be missing.
    const std::string replacements{'"', ',', '\n', '\r', '\0', '\x1A', '\xFF', ' ', '9', '='};
    TempDir dir;
    // Both files have to exist before the first tryOpen, because overwriteFile opens them in a
    // mode that does not create files.
    writeFile(dir / "t.sch", "");
    writeFile(dir / "t.txt", "");
    int readWhole = 0, refused = 0;
    const auto tryOpen = [&](const std::string& schema, const std::string& data) {
        overwriteFile(dir / "t.sch", schema);
        overwriteFile(dir / "t.txt", data);
        try {
            // The driver lives inside the try block, so it is destroyed before the next call
            // writes over the files it was reading.
            auto driver = openTableDriver((dir / "t.txt").string());
            readAll(*driver);
            ++readWhole;
        } catch (const engine::EDBEngineError&) {
            ++refused;
        }
    };
    for (const auto& [schema, data] : tables) {
        // The lengths run from 0 to one byte less than the whole, so the empty file is tried and
        // the undamaged one is not. The other file of the pair stays intact, which ties a refusal
        // to the one that was cut.
        for (std::size_t n = 0; n < schema.size(); ++n) tryOpen(schema.substr(0, n), data);
        for (std::size_t n = 0; n < data.size(); ++n) tryOpen(schema, data.substr(0, n));
        // Ten replacements for each byte, each made in a fresh copy, so exactly one position is
        // touched at a time.
        for (std::size_t i = 0; i < schema.size(); ++i)
            for (char r : replacements) {
                std::string garbled = schema;
                garbled[i] = r;
                tryOpen(garbled, data);
            }
        for (std::size_t i = 0; i < data.size(); ++i)
            for (char r : replacements) {
                std::string garbled = data;
                garbled[i] = r;
                tryOpen(schema, garbled);
            }
    }
    // Both outcomes occur, so the damage reached the readers of lines and values.
    EXPECT_GT(readWhole, 1000);
    EXPECT_GT(refused, 1000);
}

namespace {

// The rows a walk gives, then the message of the error that stopped it.
Rows walkUntilError(engine::TableDriver& cursor) {
    // Declared outside the try block so that the rows read before the error are still there to be
    // returned.
    Rows rows;
    try {
        readInto(cursor, rows);
    } catch (const engine::EDBEngineError& e) {
        // The error becomes a last row with a single text. Comparing two results then checks the
        // message and the place where the walk stopped in one step.
        rows.push_back({std::string("error: ") + e.what()});
    }
    return rows;
}

}  // namespace

TEST(TextTable, WalkCutAnywhereIntoTwoPartsGivesTheWholeWalk) {
    const std::string fixed = "[T]\nFILETYPE=FIXED\nField1=A,CHAR,3,0,0\n";
    const std::string varying =
        "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=A,CHAR,5,0,0\nField2=B,LONGINT,5,0,0\n";
    struct Case {
        const char* name;
        std::string schema;
        std::string data;
    };
    // The cuts fall between CR and LF, inside quoted text and next to the 0x1A byte. A line that
    // is cut in two has to come from exactly one of the parts: with "abc\ndef" cut at byte 5, def
    // must appear once.
    const std::vector<Case> cases{
        {"CR LF ends", fixed, "abc\r\ndef\r\nghi\r\n"},
        {"last line without its end", fixed, "abc\ndef"},
        {"empty lines", fixed, "\r\n\r\nabc\r\n\r\n\ndef\r\n\r\n"},
        {"end-of-file mark", fixed, "abc\r\ndef\r\n\x1A"},
        {"end-of-file mark with a line end", fixed, "abc\r\n\x1A\r\n"},
        {"0x1A before the end is text", fixed, "abc\n\x1A\ndef\n"},
        {"quoted text with separators", varying, "\"a,b\",1\r\n\"He said \"hi\"\",2\r\n"},
        // A delimited text cannot go on past its line: the line that leaves
        // it open is damaged, wherever the walk is cut.
        {"quoted text open at the line end", varying, "\"a\",1\r\n\"ab\r\ncd\",2\r\n"},
        {"damage in a later line", varying, "\"a\",1\n\n\"b\",2\n\"c\",x\n\"d\",4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextTable table(c.schema, c.data);
        const std::unique_ptr<engine::TableDriver> whole = table.open();
        const Rows expected = walkUntilError(*whole);
        // The units of partUnits are bytes of the data file here, which is what lets the loop
        // below use every byte position as a cut. Fatal, because the cuts would mean nothing
        // otherwise.
        ASSERT_EQ(whole->partUnits(), c.data.size());
        // Both ends are included, so at cut 0 the first part is empty and at the last cut the
        // second one is.
        for (std::size_t cut = 0; cut <= c.data.size(); ++cut) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            // The cursor is a temporary that lives until the end of this statement. It is made by
            // whole, which stays open for all the cuts.
            Rows rows = walkUntilError(*whole->partCursor(0, cut));
            // The whole walk ends at its first error, so the second part is read only when the
            // first ended without one. rfind with position 0 looks at the start of the text alone,
            // and an empty result is tested first because back() needs a row.
            if (rows.empty() || rows.back().front().rfind("error: ", 0) != 0) {
                const Rows second = walkUntilError(*whole->partCursor(cut, c.data.size()));
                rows.insert(rows.end(), second.begin(), second.end());
            }
            EXPECT_EQ(rows, expected);
        }
    }
}
