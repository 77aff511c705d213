// The dBASE/FoxPro driver on small tables built in the tests: what the real
// sample tables lack or show only once (special types of each dialect,
// _NullFlags, memo files, deleted records and the end marker, character set
// detection, header errors).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/value_description.h"
#include "support/test_support.h"

namespace {

using engine::Value;
using testing_support::buildDbf;
using testing_support::DbfField;
using testing_support::dbfRecord;
using testing_support::DbfLayout;

// Goes through the same putLe32 that the corruption tests patch headers with, into a string that
// already has its four bytes.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    testing_support::putLe32(s, 0, v);
    return s;
}

// Each cast keeps the low eight bits of the shifted value, high byte first: 0x80000005 becomes 80
// 00 00 05. The braces build the string from four chars, so zero bytes are kept.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The high half comes first here and the low half first in le64, so in each the order of the
// halves matches the order of the bytes within them.
std::string be64(std::uint64_t v) { return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v)); }

std::string le64(std::uint64_t v) { return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32)); }

// Copying the bytes is the defined way to see a double as an integer, where a pointer cast would
// break the aliasing rules.
std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// The width counts bytes, not characters, so a Cyrillic letter in UTF-8 uses two. Text longer than
// the width is cut, because resize works both ways.
std::string padded(std::string_view s, std::size_t width, char pad = ' ') {
    std::string r(s);
    r.resize(width, pad);
    return r;
}


// What one field of one record delivered, copied out of the driver's buffers.
struct Cell {
    Value::State state;
    std::string text;
    std::int64_t integer;
    double number;
    engine::CivilDate date;
    std::int32_t ms;
};

// Gives each test a directory and a table of its own. The order of the members matters: they are
// destroyed in reverse, so the table goes before the directory that holds its files.
class DbaseDriverTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    engine::TTable table;

    // Returns the full path because the error messages under test quote it. Writing under the same
    // name again replaces the earlier file, which is how one test runs several tables.
    std::string write(const std::string& bytes, const std::string& name = "t.dbf") {
        const std::string path = (dir / name).string();
        testing_support::writeFile(path, bytes);
        return path;
    }

    // Writes the bytes as t.dbf and opens them. A test that calls it a second time closes the
    // table first.
    void open(const std::string& bytes) {
        table.SetTableName(write(bytes));
        table.Open();
    }

    // All records, each as its cells.
    std::vector<std::vector<Cell>> records() {
        // Starts from the first record whatever the current position, and leaves the table at its
        // end. A test that wants a certain record afterwards has to move there itself.
        std::vector<std::vector<Cell>> rows;
        for (table.First(); !table.Eof(); table.Next()) {
            std::vector<Cell> row;
            for (int i = 0; i < table.FieldCount(); ++i) {
                const Value& v = table.Fields(i).GetValue();
                row.push_back(Cell{v.state, std::string(v.text), v.integer, v.number, v.date, v.msOfDay});
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Gives one column in the wording of describeRecords, where a missing value reads "null", a
    // memo with something in it "content" and an impossible date "no date".
    std::vector<std::string> column(int field) {
        std::vector<std::string> texts;
        for (const auto& row : testing_support::describeRecords(table))
            texts.push_back(row[static_cast<std::size_t>(field)]);
        return texts;
    }
};

bool isNull(const Cell& c) { return c.state == Value::State::Null; }

// A FoxPro memo file of 64-byte blocks: block 8 onwards, one memo per entry.
std::string fptFile(const std::vector<std::pair<std::uint32_t, std::string>>& memos) {
    // The header takes 512 bytes and stores the block size high byte first in bytes 6 and 7, here
    // 0 and 64. Since 512 / 64 = 8, the first memo is block 8.
    std::string out(512, '\0');
    out[6] = 0;
    out[7] = 64;
    for (const auto& [type, data] : memos) {
        // A memo starts with eight bytes, its type and its length, both high byte first. This
        // length does not count those eight bytes, unlike the one in the dBASE IV memos further
        // down.
        std::string block = be32(type) + be32(static_cast<std::uint32_t>(data.size())) + data;
        // Rounds up to whole blocks: "hello" takes 8 + 5 = 13 bytes and fills one block, while 57
        // bytes of data would take 65 and fill two. The number of the next memo depends on this.
        block.resize((block.size() + 63) / 64 * 64, '\0');
        out += block;
    }
    return out;
}

TEST_F(DbaseDriverTest, VisualFoxProTypesAndNullFlags) {
    DbfLayout definition;
    // The fields below give name, type, width, decimals and flags. Flag 2 lets a field be null, 4
    // marks it binary, and the 5 of _NullFlags combines binary with the bit that hides a field
    // from users.
    definition.version = 0x32;
    definition.languageId = 0x03;  // windows-1252
    definition.fields = {{"ID", 'I', 4},          {"PRICE", 'Y', 8, 4},   {"RATE", 'B', 8, 2},
                   {"STAMP", 'T', 8},       {"NAME", 'V', 6, 0, 2}, {"RAW", 'Q', 4},
                   {"NOTE", 'M', 4},        {"PIC", 'W', 4, 0, 2},  {"CODE", 'C', 3, 0, 4},
                   {"_NullFlags", '0', 1, 0, 5}};
    // Bits: NAME length 0, NAME null 1, RAW length 2, PIC null 3.
    definition.records = {
        dbfRecord({le32(static_cast<std::uint32_t>(-5)), le64(123456), le64(bitsOf(1.5)),
                   le32(2451545) + le32(34209999), "ab   \x02", std::string("\x01\x02\x03\x00", 4), le32(8),
                   le32(0), "\xC0\xE1 ", "\x05"}),
        dbfRecord({le32(7), le64(static_cast<std::uint64_t>(-10000)), le64(bitsOf(-0.25)),
                   std::string(8, '\0'), "zzzzzz", "wxyz", le32(9), le32(8), "abc", "\x0A"}),
        dbfRecord({le32(1), le64(0), le64(0), le32(0) + le32(0), "      ", "    ", le32(0), le32(0), "   ", std::string(1, '\0')},
                  '*'),
    };
    // "hello" becomes block 8 and the empty memo block 9, the numbers that the NOTE and PIC
    // pointers in the records use. The extension is in capitals although the table's is not.
    write(fptFile({{1, "hello"}, {1, ""}}), "t.FPT");
    open(buildDbf(definition));

    ASSERT_EQ(table.FieldCount(), 9);  // _NullFlags is hidden
    const engine::TFieldType kinds[] = {engine::ftInteger, engine::ftCurrency, engine::ftFloat,
                                        engine::ftDateTime, engine::ftString, engine::ftVarBytes,
                                        engine::ftMemo, engine::ftBlob, engine::ftString};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(table.Fields(i).DataType(), kinds[i]) << i;

    const auto rows = records();
    ASSERT_EQ(rows.size(), 2u);  // the deleted record is left out
    // The _NullFlags byte of this record is 0x05, bits 0 and 2. NAME and RAW are thus shorter than
    // their width and keep their length in their last byte: 2 for NAME and 0 for RAW.
    const auto& a = rows[0];
    EXPECT_EQ(a[0].integer, -5);
    // Currency is a 64-bit integer counted in ten-thousandths, so 123456 reads as 12.3456.
    EXPECT_DOUBLE_EQ(a[1].number, 12.3456);
    EXPECT_DOUBLE_EQ(a[2].number, 1.5);
    // Julian Day 2451545 is 1 January 2000.
    EXPECT_EQ(a[3].date.year, 2000);
    EXPECT_EQ(a[3].ms, 34209000);  // 09:30:09.999 as written, its milliseconds dropped
    EXPECT_EQ(a[4].text, "ab");    // length from the last byte
    EXPECT_TRUE(isNull(a[5]));     // varbinary of length 0
    EXPECT_FALSE(isNull(a[6]));    // memo "hello"
    EXPECT_TRUE(isNull(a[7]));     // pointer 0
    EXPECT_EQ(a[8].text, "\xD0\x90\xD0\xB1");  // binary field: bytes as windows-1251 ("Аб")

    // Here the byte is 0x0A, bits 1 and 3, which make NAME and PIC null whatever their bytes hold.
    // Bit 2 is clear, so RAW uses all four bytes and its last one is data, not a length.
    const auto& b = rows[1];
    EXPECT_DOUBLE_EQ(b[1].number, -1.0);
    EXPECT_DOUBLE_EQ(b[2].number, -0.25);
    EXPECT_TRUE(isNull(b[3]));   // Julian Day 0
    EXPECT_TRUE(isNull(b[4]));   // null bit
    EXPECT_FALSE(isNull(b[5]));  // full width
    EXPECT_TRUE(isNull(b[6]));   // memo of length 0
    EXPECT_TRUE(isNull(b[7]));   // null bit wins over the pointer

    // Contents agree with the values: memo text from the memo file,
    // varbinary bytes as long as their length says.
    std::string out;
    // records() has left the table at its end, so the walk must go back before contents can be
    // read.
    table.First();
    EXPECT_TRUE(table.Fields(6).GetContents(out));
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(table.Fields(5).GetContents(out));
    EXPECT_FALSE(table.Fields(7).GetContents(out));
    table.Next();
    EXPECT_TRUE(table.Fields(5).GetContents(out));
    EXPECT_EQ(out, "wxyz");
    EXPECT_FALSE(table.Fields(6).GetContents(out));
    // Asking an integer for contents is a mistake of the caller and throws, whereas a null memo or
    // varbinary only returns false.
    EXPECT_THROW(table.Fields(0).GetContents(out), vel::EDatabaseError);  // an integer has no contents
}

TEST_F(DbaseDriverTest, DBase7Types) {
    // Level 7 stores numbers high byte first and changed so that they sort as plain bytes.
    // Integers have their sign bit flipped. Doubles have it set when positive and all their bits
    // inverted when negative. Eight or four zero bytes then remain free to mean blank.
    DbfLayout definition;
    definition.version = 0x04;
    definition.languageName = "DB866RU0";
    definition.fields = {{"NUM", 'I', 4}, {"AUTO", '+', 4}, {"DBL", 'O', 8}, {"WHEN", '@', 8}, {"NAME", 'C', 6}};
    definition.records = {
        dbfRecord({be32(0x80000001), be32(0x80000005), be64(bitsOf(12.5) | 0x8000000000000000u),
                   be64(bitsOf(62135683200000.0)), "\x8F\xE0\xA8\xA2\xA5\xE2"}),
        dbfRecord({be32(0x7FFFFFFE), be32(0x80000006), be64(~bitsOf(-1.0)), be64(bitsOf(62135683200000.0 + 3723004.0)),
                   "      "}),
        dbfRecord({std::string(4, '\0'), std::string(4, '\0'), be64(0x8000000000000000u), std::string(8, '\0'),
                   "      "}),
        dbfRecord({be32(0x80000000), be32(0x80000007), std::string(8, '\0'), std::string(8, '\0'), "      "}),
    };
    open(buildDbf(definition));
    EXPECT_EQ(table.Fields(1).DataType(), engine::ftAutoInc);
    const auto rows = records();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].integer, 1);
    // 0x7FFFFFFE with its top bit flipped is 0xFFFFFFFE, which is -2.
    EXPECT_EQ(rows[1][0].integer, -2);
    EXPECT_TRUE(isNull(rows[2][0]));
    EXPECT_EQ(rows[3][0].integer, 0);  // zero is 80 00 00 00, not blank
    EXPECT_EQ(rows[0][1].integer, 5);
    EXPECT_DOUBLE_EQ(rows[0][2].number, 12.5);
    EXPECT_DOUBLE_EQ(rows[1][2].number, -1.0);
    // Only the top bit is set here, which is the stored form of 0.0. The fourth record has all
    // eight bytes zero and is null instead, so the two must be told apart before decoding.
    EXPECT_DOUBLE_EQ(rows[2][2].number, 0.0);
    EXPECT_FALSE(isNull(rows[2][2]));
    EXPECT_TRUE(isNull(rows[3][2]));
    // A timestamp is a double of milliseconds whose bits are stored unchanged. 62135683200000 is
    // 719163 days of 86400000 ms, and counting 1 January of year 1 as day 1 that is 1 January
    // 1970.
    EXPECT_EQ(rows[0][3].date.year, 1970);
    EXPECT_EQ(rows[0][3].ms, 0);
    EXPECT_EQ(rows[1][3].ms, 3723004);  // 01:02:03.004
    EXPECT_TRUE(isNull(rows[2][3]));
    EXPECT_EQ(rows[0][4].text, "Привет");  // code page from the language driver name
}

TEST_F(DbaseDriverTest, DBaseMemoFiles) {
    // Memo blocks: 1 text, 2 empty (III style); 3 IV style with content, 4 IV
    // style empty (length counts the head), 5 IV style length without head.
    std::string dbt(512, '\0');
    // Pads each memo with zeros to exactly one block of 512 bytes. The header fills block 0, so
    // the first call writes block 1.
    auto block = [&](std::string content) {
        content.resize(512, '\0');
        dbt += content;
    };
    block("Some text\x1A\x1A");
    block("\x1A\x1A");
    // The eight bytes of head are the signature FF FF 08 00 and the length, low byte first. The
    // length counts the head as well, so 13 stands for the five letters of "hello".
    block(std::string("\xFF\xFF\x08\x00", 4) + le32(13) + "hello");
    block(std::string("\xFF\xFF\x08\x00", 4) + le32(8));
    // A length of 5 is less than the head itself takes, so it can only count the text. The memo
    // has content and must not be judged empty.
    block(std::string("\xFF\xFF\x08\x00", 4) + le32(5) + "hello");

    DbfLayout definition;
    definition.version = 0x83;
    definition.fields = {{"MEMO", 'M', 10}};
    // The pointers are decimal text and may be padded with blanks on either side or with zeros.
    // Blank and 0 mean no memo, and so does text that is not a number, such as the last one.
    for (const char* pointer : {"         1", "         2", "0000000003", "         4", "5         ", "          ",
                                "         0", "        99", "      x  1"})
        definition.records.push_back(dbfRecord({pointer}));
    const std::string bytes = buildDbf(definition);

    write(dbt, "T.DBT");  // found whatever the case of its name
    open(bytes);
    // Block 99 lies beyond the file's end: judged as without a memo file.
    EXPECT_EQ(column(0), (std::vector<std::string>{"content", "null", "content", "null", "content", "null", "null",
                                                   "content", "null"}));

    // Without the memo file every non-blank pointer counts as content.
    table.Close();
    // Only the answers for blocks 2 and 4 change. Those memos are empty, which can be known only
    // by looking into the memo file.
    std::filesystem::remove(dir / "T.DBT");
    table.Open();
    EXPECT_EQ(column(0), (std::vector<std::string>{"content", "content", "content", "content", "content", "null",
                                                   "null", "content", "null"}));
}

// The contents of every memo: a dBASE IV table whose memo file holds blocks
// of both dBASE styles (the block's signature decides), read through a text
// field (M) and a binary one (B) pointing at the same block.
TEST_F(DbaseDriverTest, DBaseMemoContents) {
    std::string dbt(512, '\0');
    auto block = [&](std::string content) {
        // Rounds up to whole blocks with at least one zero byte to spare: 13 bytes take 512, and
        // the 601 bytes of the last memo take 1024.
        content.resize((content.size() / 512 + 1) * 512, '\0');
        dbt += content;
    };
    const std::string head("\xFF\xFF\x08\x00", 4);
    block("Some text\x1A\x1A");                  // 1
    block("\x1A\x1A");                            // 2
    block(head + le32(13) + "hello");              // 3
    block(head + le32(8));                         // 4: empty, the length counts the head
    block(head + le32(5) + "hello");               // 5: length without the head
    // The length covers 8 + 6 bytes, so both end marks belong to the memo. The text field stops at
    // the first of them and gives "text", while the binary field returns all six bytes.
    block(head + le32(8 + 6) + "text\x1A\x1F");    // 6: end marks inside the length
    // Only the text field is converted from the table's code page, so E9 becomes the two UTF-8
    // bytes C3 A9. The binary field hands the bytes over as they are.
    block(head + le32(8 + 3) + "\xE9t\xE9");        // 7: windows-1252 text
    block(std::string(600, 'x') + "\x1A");         // 8: a dBASE III memo over two blocks

    // One case is one record, and the trace shows its pointer. A null is held as nullopt, so that
    // it cannot be mistaken for empty contents.
    struct Case {
        const char* pointer;
        std::optional<std::string> text;    // nullopt: null
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"         1", "Some text", "Some text"},
        {"         2", std::nullopt, std::nullopt},
        {"         3", "hello", "hello"},
        {"         4", std::nullopt, std::nullopt},
        {"         5", "hello", "hello"},
        {"         6", "text", "text\x1A\x1F"},
        {"         7", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"         8", std::string(600, 'x'), std::string(600, 'x')},
        {"          ", std::nullopt, std::nullopt},
    };
    DbfLayout definition;
    definition.version = 0x8B;
    definition.languageId = 0x03;
    definition.fields = {{"NOTE", 'M', 10}, {"DATA", 'B', 10}};
    // Both fields get the same pointer, so any difference between their results comes from the
    // field type alone.
    for (const Case& c : cases) definition.records.push_back(dbfRecord({c.pointer, c.pointer}));
    write(dbt, "t.dbt");
    open(buildDbf(definition));
    std::size_t row = 0;
    for (table.First(); !table.Eof(); table.Next(), ++row) {
        SCOPED_TRACE(cases[row].pointer);
        std::string out;
        // GetContents returns false for null, and wrapping the result in an optional checks the
        // return value and the contents in a single comparison.
        EXPECT_EQ(table.Fields(0).GetContents(out) ? std::optional(out) : std::nullopt, cases[row].text);
        EXPECT_EQ(table.Fields(1).GetContents(out) ? std::optional(out) : std::nullopt, cases[row].bytes);
    }
    // Makes sure that the walk reached the last case. Without it a table that delivered no record
    // would pass.
    EXPECT_EQ(row, std::size(cases));
}

// A memo the memo file cannot hold, or a memo file that is not there: an
// engine error naming the memo file, the record and the field; with salvage
// the value is null and the note says so.
TEST_F(DbaseDriverTest, UnreadableMemosAreDamage) {
    // Block 1 claims 5000 bytes including its head of eight, which is why the message speaks of
    // 4992. The resize to 1024 fills up that block, so the text without an end mark is block 2 and
    // the file stops right after it.
    std::string dbt(512, '\0');
    dbt += std::string("\xFF\xFF\x08\x00", 4) + le32(5000) + "cut";
    dbt.resize(1024, '\0');
    dbt += "no end mark";
    const std::string dbtPath = write(dbt, "t.dbt");
    struct Case {
        const char* pointer;
        bool memoFile;
        std::string problem;
    };
    const Case cases[] = {
        {"         1", true, "is damaged: the memo at block 1 claims 4992 bytes, more than the memo file holds after it"},
        {"         2", true, "is damaged: the memo at block 2 has no end mark (0x1A) before the end of the memo file"},
        {"        99", true, "is damaged: the memo at block 99 lies beyond the end of the memo file"},
        {"         1", false, "is missing or cannot be read, so the value's contents are not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // The table is closed and the memo file removed before each case, so the memo file is
        // there only if the case writes it.
        table.Close();
        std::filesystem::remove(dir / "t.dbt");
        if (c.memoFile) write(dbt, "t.dbt");
        DbfLayout definition;
        definition.version = 0x8B;
        definition.fields = {{"NOTE", 'M', 10}};
        // The blank first record moves the bad pointer to the second. The message can then be seen
        // to count records from 1.
        definition.records = {dbfRecord({"          "}), dbfRecord({c.pointer})};
        open(buildDbf(definition));
        table.Next();
        // A missing memo file is named as the table's writer would name it.
        const std::string memoPath = c.memoFile ? dbtPath : (dir / "t.DBT").string();
        const std::string problem = "The memo file " + vel::quoteForMessage(memoPath) + " " + c.problem +
                                    " (record 2, field \"NOTE\").";
        std::string out;
        try {
            // Opening the table and moving to the record have already succeeded. The damage comes
            // to light only when the contents are asked for.
            table.Fields(0).GetContents(out);
            ADD_FAILURE() << "no error";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(std::string(e.what()), problem + "\nTable: " + (dir / "t.dbf").string());
        }
        // A second table object reads the same files with salvage on. The same damage now gives a
        // null and a note, which repeats the problem sentence without the line that names the
        // table.
        engine::TTable salvaged;
        salvaged.SetOpenOptions(testing_support::salvaging());
        salvaged.SetTableName((dir / "t.dbf").string());
        salvaged.Open();
        salvaged.Next();
        EXPECT_FALSE(salvaged.Fields(0).GetContents(out));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(salvaged.SalvageNotes(), std::vector<std::string>{problem + " Published that value as null."});
        EXPECT_FALSE(salvaged.Fields(0).GetValue().isNull());  // the page still shows its marker
    }
}

TEST_F(DbaseDriverTest, DeletedRecordsAndEndMarker) {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 3}};
    // A flag of NUL is neither blank nor '*' and the record counts as live, so only "two" is
    // dropped from the four.
    definition.records = {dbfRecord({"one"}), dbfRecord({"two"}, '*'), dbfRecord({"six"}, '\0'), dbfRecord({"ten"})};
    open(buildDbf(definition));
    // Flags other than '*' are live.
    EXPECT_EQ(column(0), (std::vector<std::string>{"one", "six", "ten"}));

    // No end marker is fine; a file too short for its count is not.
    table.Close();
    definition.endMarker = false;
    // The file still holds four records and its header counts four. The count includes the deleted
    // one, which is why three values come back.
    open(buildDbf(definition));
    EXPECT_EQ(column(0).size(), 3u);
    table.Close();
    // Only the count in the header is raised, the records stay as they were. The file then ends
    // where the fifth record should begin.
    definition.headerCount = 5;
    table.SetTableName(write(buildDbf(definition)));
    try {
        table.Open();
        FAIL() << "a truncated table opened";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData);
        EXPECT_EQ(std::string(e.what()), "The table is truncated: its header counts 5 records, but the file holds only "
                                         "4.\nTable: " + table.TableName());
    }
    // A failed open must leave the table closed, so that the object can be used for another
    // attempt.
    EXPECT_FALSE(table.Active());
}

TEST_F(DbaseDriverTest, ValuesOfNumericLogicalDateAndCharacterFields) {
    DbfLayout definition;
    definition.fields = {{"NUM", 'N', 8, 2}, {"LOG", 'L', 1}, {"DAY", 'D', 8}, {"TEXT", 'C', 6}};
    struct Row {
        const char* num;
        const char* log;
        const char* day;
        // A std::string because one row has a NUL in the middle of its text, which a plain
        // character pointer would cut off.
        std::string text;
    };
    const std::vector<Row> rows = {
        {"   12.50", "T", "20200229", "  ab  "},
        {"********", "t", "20210229", std::string("ab\0cd ", 6)},
        {"        ", "Y", "00000000", "      "},
        {"", "y", "        ", "\xC0\xE1\xE2   "},
        {"    1,50", "F", "NotAYear", "x"},
        {"   +7.00", "f", "99991231", "x"},
        {"   -0.50", "N", "00010101", "x"},
        {"  abc   ", "n", "20201301", "x"},
        {"0000012.", "?", "2020 101", "x"},
        {"   1e400", " ", "20200100", "x"},
        {"     inf", "1", "20201231", "x"},
        {"    3.00", "T", "00000315", "x"},
    };
    // The numbers are filled up with NUL instead of blanks, so the row with an empty number stores
    // eight NULs and must read as null. The text column is filled up with blanks.
    for (const Row& r : rows)
        definition.records.push_back(dbfRecord({padded(r.num, 8, '\0'), r.log, r.day, padded(r.text, 6)}));
    open(buildDbf(definition));
    // A decimal comma is read like a point, and a leading plus, leading zeros and a bare final
    // point are accepted. Asterisks, letters, "inf" and 1e400, which is too large for a double,
    // give null.
    EXPECT_EQ(column(0), (std::vector<std::string>{"12.5", "null", "null", "null", "1.5", "7", "-0.5", "null", "12",
                                                   "null", "null", "3"}));
    // T, Y, F and N count in either case. A question mark, a blank and the digit 1 are no logical
    // value and read as null.
    EXPECT_EQ(column(1), (std::vector<std::string>{"true", "true", "true", "true", "false", "false", "false", "false",
                                                   "null", "null", "null", "true"}));
    // Blanks and zeros are no value; anything else that is no date of the
    // calendar (year 0 does not exist) is told apart from them.
    EXPECT_EQ(column(2), (std::vector<std::string>{"2020-02-29", "no date", "null", "null", "no date", "9999-12-31",
                                                   "0001-01-01", "no date", "no date", "no date", "2020-12-31",
                                                   "no date"}));
    const auto cells = records();
    EXPECT_EQ(cells[0][3].text, "  ab");  // leading blanks stay
    EXPECT_EQ(cells[1][3].text, "ab");    // ends at the first NUL
    // A character field of blanks only is an empty string and not null, unlike a blank number or
    // date.
    EXPECT_EQ(cells[2][3].state, Value::State::Present);
    EXPECT_EQ(cells[2][3].text, "");
    EXPECT_EQ(cells[3][3].text, "Абв");  // no code page: windows-1251
}

TEST_F(DbaseDriverTest, NumericKindsByWidthAndDecimals) {
    DbfLayout definition;
    // The width picks the kind when there are no decimals. Four characters fit 16 bits and nine
    // fit 32, but ten may not: 9999999999 is more than 2147483647, so that field becomes a float.
    // Type F follows the same rule as N.
    definition.fields = {{"A", 'N', 4}, {"B", 'N', 9}, {"C", 'N', 10}, {"D", 'N', 5, 2}, {"E", 'F', 4}, {"F", 'N', 4}};
    definition.records = {dbfRecord({"-999", "123456789", "9999999999", " 1.25", "9999", "1.6 "})};
    open(buildDbf(definition));
    const engine::TFieldType kinds[] = {engine::ftSmallint, engine::ftInteger, engine::ftFloat,
                                        engine::ftFloat,    engine::ftSmallint, engine::ftSmallint};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.Fields(i).DataType(), kinds[i]) << i;
    // The last field is an integer by its descriptor but holds "1.6", which is rounded to 2 and
    // not cut to 1.
    EXPECT_EQ(testing_support::describeRecords(table)[0],
              (std::vector<std::string>{"-999", "123456789", "9999999999", "1.25", "9999", "2"}));
}

TEST_F(DbaseDriverTest, LongCharacterFieldsUseTheDecimalsByte) {
    DbfLayout definition;
    // A width of 300 does not fit the single length byte, so it is split as 1 * 256 + 44 with the
    // 1 in the decimals byte. A reader that ignored that byte would take the field for 44 bytes
    // and look for AFTER in the middle of the text.
    definition.fields = {{"LONG", 'C', 300}, {"AFTER", 'C', 2}};
    definition.records = {dbfRecord({padded(std::string(290, 'x'), 300), "ok"})};
    open(buildDbf(definition));
    const auto cells = records();
    EXPECT_EQ(cells[0][0].text.size(), 290u);
    EXPECT_EQ(cells[0][1].text, "ok");
}

std::string cyrillicRecords(DbfLayout& definition, int codePage) {
    // "Иванов Пётр", "улица Ленина", "Москва" in the given code page.
    const char* cp866[] = {"\x88\xA2\xA0\xAD\xAE\xA2 \x8F\xF1\xE2\xE0", "\xE3\xAB\xA8\xE6\xA0 \x8B\xA5\xAD\xA8\xAD\xA0",
                           "\x8C\xAE\xE1\xAA\xA2\xA0"};
    const char* cp1251[] = {"\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0", "\xF3\xEB\xE8\xF6\xE0 \xCB\xE5\xED\xE8\xED\xE0",
                            "\xCC\xEE\xF1\xEA\xE2\xE0"};
    // Adds to the definition it is given, so the caller has to pass a fresh one each time. Any
    // code page other than 866 selects the windows-1251 bytes.
    definition.fields = {{"NAME", 'C', 20}, {"N", 'N', 2}};
    for (int i = 0; i < 3; ++i)
        definition.records.push_back(dbfRecord({padded(codePage == 866 ? cp866[i] : cp1251[i], 20), " 1"}));
    return buildDbf(definition);
}

TEST_F(DbaseDriverTest, CharacterSetOfTablesWithoutCodePage) {
    const std::vector<std::string> russian = {"Иванов Пётр", "улица Ленина", "Москва"};
    for (int codePage : {866, 1251}) {
        SCOPED_TRACE(codePage);
        // Close runs on the first round too, when nothing is open yet, and must accept that.
        table.Close();
        DbfLayout definition;
        open(cyrillicRecords(definition, codePage));
        EXPECT_EQ(column(0), russian);
    }

    // UTF-8 text, and Western DOS text that must not pass for Cyrillic.
    table.Close();
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 24}};
    // The first word ends in the UTF-8 bytes D0 B2 and the second in C3 A9. Cyrillic and Latin
    // letters beyond ASCII stand in one value, which neither DOS nor Windows Cyrillic could hold.
    definition.records = {dbfRecord({padded("Ивано\xD0\xB2 Caf\xC3\xA9", 24)})};
    open(buildDbf(definition));
    EXPECT_EQ(column(0), (std::vector<std::string>{"Иванов Café"}));

    table.Close();
    // Twelve high bytes, all in the ranges of DOS Cyrillic letters, but far
    // fewer than the ASCII letters around them: Western DOS text.
    definition.records = {dbfRecord({padded("Caf\x82 M\x81ller Espa\xA4ol", 24)}),
                    dbfRecord({padded("Ni\xA4o a\xA0 c\xA2mo est\xA0s", 24)}),
                    dbfRecord({padded("\xA0\xA1\xA2\xA3 se\xA4or", 24)})};
    open(buildDbf(definition));
    // In code page 437 the bytes 82, 81 and A4 are é, ü and ñ. Read as code page 866 they would be
    // Cyrillic letters, which is the mistake this table invites.
    EXPECT_EQ(column(0)[0], "Café Müller Español");  // code page 437
}

TEST_F(DbaseDriverTest, DeclaredCodePagesConvertValuesAndFieldNames) {
    DbfLayout definition;
    // The declared code page also governs the field names, which are given as raw bytes here. The
    // second half repeats the same name and word in windows-1251 under another language byte, so
    // both must come out the same.
    definition.languageId = 0x26;  // dBASE Russian DOS, 866
    definition.fields = {{"\x88\x8C\x9F", 'C', 3}};
    definition.records = {dbfRecord({"\xA4\xAE\xAC"})};
    open(buildDbf(definition));
    EXPECT_EQ(table.Fields(0).FieldName(), "ИМЯ");
    EXPECT_EQ(column(0), (std::vector<std::string>{"дом"}));

    table.Close();
    definition.languageId = 0xC9;  // FoxPro Russian Windows, 1251
    definition.fields[0].name = "\xC8\xCC\xDF";
    definition.records = {dbfRecord({"\xE4\xEE\xEC"})};
    open(buildDbf(definition));
    EXPECT_EQ(table.Fields(0).FieldName(), "ИМЯ");
    EXPECT_EQ(column(0), (std::vector<std::string>{"дом"}));
}

TEST_F(DbaseDriverTest, OpeningAndWalkingChangesNothingOnDisk) {
    DbfLayout definition;
    definition.version = 0xF5;
    definition.fields = {{"NAME", 'C', 3}, {"NOTE", 'M', 10}};
    // The pointer is 8 because the first memo that fptFile writes is block 8.
    definition.records = {dbfRecord({"abc", "         8"})};
    write(fptFile({{1, "memo"}}), "t.fpt");
    const std::string bytes = buildDbf(definition);
    // Records the name, size and time of last change of each file in the directory, so a file
    // added beside the table would show up as well.
    auto snapshot = [&] {
        std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            files[e.path().filename().string()] = {e.file_size(), e.last_write_time()};
        return files;
    };
    // The table and its memo are both written before the first snapshot. Any difference later on
    // must come from opening, walking or closing.
    table.SetTableName(write(bytes));
    const auto before = snapshot();
    table.Open();
    EXPECT_EQ(records().size(), 1u);
    table.Close();
    EXPECT_EQ(snapshot(), before);
    // Comparing the bytes as well catches a change that keeps the size and falls within the
    // resolution of the file's time.
    EXPECT_EQ(testing_support::readFile(dir / "t.dbf"), bytes);
}

TEST_F(DbaseDriverTest, UnknownFieldTypesAreLeftOut) {
    DbfLayout definition;
    // The odd field is left out of the list, but its three bytes still count in the record. B
    // therefore starts after 1 + 2 + 3 = 6 bytes, and its value "cd" shows that they were skipped.
    definition.fields = {{"A", 'C', 2}, {"ODD", 'X', 3}, {"B", 'C', 2}};
    definition.records = {dbfRecord({"ab", "???", "cd"})};
    open(buildDbf(definition));
    EXPECT_EQ(testing_support::describeFields(table), (std::vector<std::string>{"A:String", "B:String"}));
    EXPECT_EQ(testing_support::describeRecords(table), (std::vector<std::vector<std::string>>{{"ab", "cd"}}));
}

// A descriptor whose name starts with a NUL is still a field while the
// record has room for it: the list ends at the terminator.
TEST_F(DbaseDriverTest, AFieldWithoutANameIsNamedByItsPlace) {
    // Version 0x04 has the longer level 7 descriptors of 48 bytes, so the rule is checked with
    // both layouts.
    for (const std::uint8_t version : {std::uint8_t{0x03}, std::uint8_t{0x04}, std::uint8_t{0x30}}) {
        SCOPED_TRACE(static_cast<int>(version));
        DbfLayout definition;
        definition.version = version;
        definition.fields = {{"A", 'C', 3}, {"", 'C', 3}, {"C", 'C', 3}};
        definition.records = {dbfRecord({"aaa", "bbb", "ccc"})};
        table.Close();
        open(buildDbf(definition));
        EXPECT_EQ(testing_support::describeFields(table),
                  (std::vector<std::string>{"A:String", "FIELD2:String", "C:String"}));
        EXPECT_EQ(testing_support::describeRecords(table), (std::vector<std::vector<std::string>>{{"aaa", "bbb", "ccc"}}));
        // The made-up name uses the field's place counted from 1, and UnnamedFields tells which
        // names were made up in this way.
        EXPECT_EQ(table.UnnamedFields(), std::vector<std::string>{"FIELD2"});
    }

    // Past the fields that fill the record, such a descriptor is padding.
    DbfLayout definition;
    definition.fields = {{"A", 'C', 3}};
    definition.records = {dbfRecord({"aaa"})};
    std::string bytes = buildDbf(definition);
    // The padding looks like a character field three bytes wide, with its type at byte 11 and its
    // width at byte 16, but its name begins with a NUL. The record is 1 + 3 bytes long and field A
    // already fills it.
    std::string padding(32, '\0');
    padding[1] = 'X';
    padding[11] = 'C';
    padding[16] = 3;
    // Byte 64 is where the first descriptor ends and the terminator stood. The header grows by 32
    // bytes to 97, and its stored length must follow or the records would be read from the wrong
    // place.
    bytes.insert(64, padding);
    testing_support::putLe16(bytes, testing_support::kDbfHeaderLengthOffset, 32 + 32 + 32 + 1);
    table.Close();
    open(bytes);
    EXPECT_EQ(testing_support::describeFields(table), std::vector<std::string>{"A:String"});
    EXPECT_EQ(testing_support::describeRecords(table), (std::vector<std::vector<std::string>>{{"aaa"}}));
    EXPECT_EQ(table.UnnamedFields(), std::vector<std::string>{});
}

// The damage works on a copy of a good table. Status and problem are checked separately, because
// callers may act on the one while users read the other.
struct HeaderCase {
    const char* name;
    std::function<void(std::string&)> damage;
    engine::EngineStatus status;
    const char* problem;
};

TEST_F(DbaseDriverTest, HeaderErrorsNameTheProblemAndTheFile) {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}, {"QTY", 'N', 3}};
    definition.records = {dbfRecord({"abcd", " 12"}), dbfRecord({"efgh", " 13"})};
    // The header takes 97 bytes and the two records 8 each, which with the end mark makes the 114
    // bytes that one of the messages quotes.
    const std::string good = buildDbf(definition);
    DbfLayout wrongWidth = definition;
    wrongWidth.version = 0x30;
    wrongWidth.fields[1] = {"QTY", 'I', 3};

    using S = engine::EngineStatus;
    // Byte 32 + 16 is the width of the first field. Raising it from 4 to 9 makes the fields need 1
    // + 9 + 3 = 13 bytes, the flag included, while the record length stays at 8.
    const std::vector<HeaderCase> cases = {
        {"empty file", [](std::string& b) { b.clear(); }, S::NotATable, "The file is not a dBASE or FoxPro table."},
        {"unknown version", [](std::string& b) { b[0] = '\x99'; }, S::NotATable,
         "The file is not a dBASE or FoxPro table."},
        {"header length too small", [](std::string& b) { testing_support::putLe16(b, 8, 20); }, S::DamagedHeader,
         "The table header is damaged: its length of 20 bytes is too small."},
        {"header beyond the file", [](std::string& b) { testing_support::putLe16(b, 8, 0xFFFF); }, S::DamagedHeader,
         "The table header is truncated: it should be 65535 bytes long, but the file has only 114."},
        {"record length 0", [](std::string& b) { testing_support::putLe16(b, 10, 0); }, S::DamagedHeader,
         "The table header is damaged: the record length is 0."},
        {"field length 0", [](std::string& b) { b[32 + 16] = 0; }, S::DamagedHeader,
         "The table header is damaged: field \"NAME\" has length 0."},
        {"fields longer than the record", [](std::string& b) { b[32 + 16] = 9; }, S::DamagedHeader,
         "The table header is damaged: the fields need 13 bytes, but a record holds only 8."},
        {"encrypted", [](std::string& b) { b[15] = 1; }, S::NeedsPassword, "The table is encrypted and needs a password."},
        {"wrong width for its type", [&](std::string& b) { b = buildDbf(wrongWidth); }, S::DamagedHeader,
         "The table header is damaged: field \"QTY\" of type I cannot be 3 bytes wide."},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        // One table object goes through all the cases, so each failed open must also leave it fit
        // for the next one.
        table.Close();
        table.SetTableName(write(bytes));
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(std::string(e.what()), std::string(c.problem) + "\nTable: " + table.TableName());
        }
    }
}

}  // namespace
