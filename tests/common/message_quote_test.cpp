// Text from a table in messages: cut to a readable length, control
// characters shown as escapes, in the shared rule and in each driver's
// messages that quote a value or a name.
#include <gtest/gtest.h>

#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

using namespace testing_support;

// Each text goes through both functions, and the results may differ only by the surrounding
// quotes, so the cutting and escaping rule is checked once for the two of them.
TEST(MessageQuote, ControlCharactersBecomeEscapesAndLongTextIsCut) {
    // The letter takes two bytes in UTF-8, so this is 120 bytes but sixty characters. It must come
    // through whole, which shows that the limit counts characters and not bytes.
    const std::string sixtyLetters = [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += "ж";
        return s;
    }();
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Some literals are split, as in "\x9B" "31m", because a hex escape takes in all hex digits
    // that follow it. Among the bytes that are not UTF-8, \xC3 lacks its second byte and
    // \xED\xA0\x80 would be a surrogate; each bad byte is escaped by itself, while the "(" after
    // \xC3 stays.
    const Case cases[] = {
        {"plain text stays", "Tea & \"cakes\"", "Tea & \"cakes\""},
        {"terminal controls", "\x1B[2J\a\b\x7F", "\\x1B[2J\\x07\\x08\\x7F"},
        {"line ends and tabs", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"C1 controls", "\xC2\x85 \xC2\x9B" "31m", "\\u0085 \\u009B31m"},
        {"line separator and bidirectional override", "a\xE2\x80\xA8" "b\xE2\x80\xAE" "c", "a\\u2028b\\u202Ec"},
        {"bytes that are not UTF-8", "\xFF\x9B\xC3(\xED\xA0\x80", "\\xFF\\x9B\\xC3(\\xED\\xA0\\x80"},
        {"letters beyond ASCII stay", "Чай\xC2\xA0№", "Чай\xC2\xA0№"},
        {"sixty characters are shown whole", sixtyLetters, sixtyLetters},
        {"the sixty-first is cut", sixtyLetters + "!", sixtyLetters + "..."},
        {"a long value keeps its start", std::string(2 << 20, 'x'), std::string(60, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vel::messageText(c.text), c.shown);
        EXPECT_EQ(vel::quoteForMessage(c.text), "\"" + c.shown + "\"");
    }
}

namespace {

// The first line of the engine error that opening and walking the table gives.
std::string tableError(const std::filesystem::path& path) {
    // Opening and walking are both inside the try, since a damaged header and a bad value in a row
    // need not show up at the same step.
    try {
        engine::TTable table;
        table.SetTableName(path.string());
        table.Open();
        tableCells(table);
    } catch (const engine::EDBEngineError& e) {
        const std::string message = e.what();
        // Without a line end, find gives npos and substr keeps the whole message.
        return message.substr(0, message.find('\n'));
    }
    // This does not throw or return, so the empty string below goes back to the caller and its
    // comparison fails as well.
    ADD_FAILURE() << "no engine error";
    return {};
}

std::string paradoxTableWithFieldName(const std::string& name) {
    paradox::TableSpec definition;
    definition.fields = {{0x63, 4, name}};  // 0x63: no type of any level
    definition.blocks = {{}};
    return paradox::buildTable(definition);
}

std::string dbaseTableWithFieldName(const std::string& name) {
    DbfLayout definition;
    definition.fields = {{name, 'D', 5}};  // dates take 8 bytes
    return buildDbf(definition);
}

// The value is put in without escaping. A caller must write line ends as &#13; and &#10;, because
// an XML parser turns raw ones in an attribute into blanks.
std::string xmlPacketWithValue(const std::string& attributeValue) {
    return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"QTY\" fieldtype=\"i4\"/>"
           "</FIELDS></METADATA><ROWDATA><ROW QTY=\"" +
           attributeValue + "\"/></ROWDATA></DATAPACKET>";
}

}  // namespace

TEST(MessageQuote, EveryDriverQuotesTableContentByTheRule) {
    const std::string longTail(100000, 'x');
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::string schema;   // a text table's
        std::string message;  // the error's first line
    };
    // The limit of sixty counts the characters of the value, not of its escaped form. In the first
    // case ESC, ], 0, ;, x and BEL make six, so 54 of the tail's letters follow; the Paradox name
    // begins with four characters, ESC [ 2 J, which leaves 56.
    const Case cases[] = {
        {"text table value", "t.txt", "\"a\",\x1B]0;x\a" + longTail + "\r\n",
         "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=A,CHAR,1,0,0\nField2=N,LONGINT,4,0,0\n",
         "Line 1 of the table gives field N the value \"\\x1B]0;x\\x07" + std::string(54, 'x') +
             "...\", which is not a whole number."},
        {"text table field name", "t.txt", "\"a\",\x01\r\n",
         "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=A,CHAR,1,0,0\nField2=N\x1B[1m,LONGINT,4,0,0\n",
         "Line 1 of the table gives field N\\x1B[1m the value \"\\x01\", which is not a whole number."},
        {"XML value", "t.xml", xmlPacketWithValue("&#13;&#10;\xC2\x9B" "31m" + longTail), {},
         "The value \"\\r\\n\\u009B31m" + std::string(54, 'x') + "...\" of field \"QTY\" is not a whole number."},
        {"Paradox field name", "t.db", paradoxTableWithFieldName("\x1B[2J" + std::string(100, 'x')), {},
         "The table header is damaged: field 1 (\"\\x1B[2J" + std::string(56, 'x') +
             "...\") has the unknown type code 0x63."},
        {"dBASE field name", "t.dbf", dbaseTableWithFieldName("D\x1B[2J\xFF"), {},
         "The table header is damaged: field \"D\\x1B[2J\\xFF\" of type D cannot be 5 bytes wide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / c.file, c.bytes);
        // The schema has the table's base name, t, and is written before the table is opened. The
        // other formats leave it empty and get no such file.
        if (!c.schema.empty()) writeFile(dir / "t.sch", c.schema);
        EXPECT_EQ(tableError(dir / c.file), c.message);
    }
}
