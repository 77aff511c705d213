// A text table's lines laid out as records for the outputs that print cells
// from a record's bytes: the page and every export must be the ones read()
// gives, cell for cell, and a value read() refuses must fail the same way,
// whichever line holds it.
#include <gtest/gtest.h>

#include <string>

#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/export_text.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// The page, the CSV file and the JSON Lines of the table at `path`, from
// the laid-out records or through read() alone; or the error that stopped
// the first of them.
std::string outputsOf(const std::string& path, bool fromStoredBytes) {
    engine::TTable table;
    table.SetTableName(path);
    try {
        table.Open();
        std::string out(
            page::buildPage(table, page::RegionalSettings::fallback(), {}, {engine::PartsPlan{}, fromStoredBytes})
                .bytes());
        for (const bool csv : {true, false}) out += exportText(table, csv, nullptr, {engine::PartsPlan{}, fromStoredBytes});
        return out;
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

TEST(TextTableRecord, LaidOutRecordsGiveWhatReadGives) {
    TempDir dir;
    const std::string schema =
        "[T]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nCHARSET=ascii\r\n"
        "Field1=NAME,CHAR,5,00,00\r\nField2=N,LONGINT,6,00,05\r\nField3=S,NUMBER,4,00,11\r\n"
        "Field4=D,DATE,11,00,15\r\nField5=B,BOOL,1,00,26\r\nField6=P,FLOAT,10,02,27\r\n";
    writeFile(dir / "t.sch", schema);
    struct Case {
        const char* what;
        std::string lines;
        bool fails;
    };
    for (const Case& c : {
             Case{"plain values", "\"Tea\",12,3,1/2/2003,T,1.5\r\n\"\",,,,,\r\n\"  x  \",-0,-7,31.12.1999,no,\r\n", false},
             Case{"whole numbers in other forms", "\"a\",+5,007,2020-1-5,YES,0\r\n\"b\",12.00,0,1/1/49,f,-2\r\n", false},
             Case{"a text longer than its width, a NUL ending one",
                  "\"Green tea\",1,1,,,\r\n\"ab\xC3\xA9\",2,2,,,\r\n\"x\\0yz\",3,3,,,\r\n", false},
             // The exports print a float as the number it reads (its shortest
             // text, an exponent where that is shorter), the page as its
             // fifteen digits; a '+', an exponent or more digits go to read().
             Case{"floats", "\"a\",,,,,100000000\r\n\"b\",,,,,0.0001\r\n\"c\",,,,,-0\r\n\"d\",,,,,.5\r\n"
                            "\"e\",,,,,5.\r\n\"f\",,,,,-007.2500\r\n\"g\",,,,,0.000012345\r\n"
                            "\"h\",,,,,123456789012345\r\n\"i\",,,,,0.30000000000000\r\n"
                            "\"j\",,,,,1234567890123456\r\n\"k\",,,,,+5\r\n\"l\",,,,,1e5\r\n\"m\",,,,,  2.5  \r\n",
                  false},
             Case{"a float that is none", "\"a\",1,1,,,1.5\r\n\"b\",1,1,,,+-5\r\n", true},
             Case{"a number too large for its kind", "\"a\",1,1,,,\r\n\"b\",1,99999,,,\r\n", true},
             Case{"a fraction in a whole number", "\"a\",1.5,1,,,\r\n", true},
             Case{"a sign after a '+'", "\"a\",1,1,,,\r\n\"b\",+-5,1,,,\r\n", true},
             Case{"a NUL after a number", "\"a\",1,1,,,\r\n\"b\",1,1,,,2.5\\0\r\n", true},
             Case{"whole numbers read() alone reads", "\"a\",00000000000000000007,-0,,,\r\n\"b\",12.,1,,,\r\n", false},
             Case{"a date of no calendar", "\"a\",1,1,1/1/2000,,\r\n\"b\",1,1,13/40/2000,,\r\n", true},
             Case{"a logical that is none", "\"a\",1,1,,maybe,\r\n", true},
         }) {
        SCOPED_TRACE(c.what);
        std::string lines = c.lines;
        for (std::size_t at; (at = lines.find("\\0")) != std::string::npos;) lines.replace(at, 2, std::string(1, '\0'));
        writeFile(dir / "t.txt", lines);
        const std::string laidOut = outputsOf((dir / "t.txt").string(), true);
        EXPECT_EQ(laidOut.starts_with("error: "), c.fails) << laidOut.substr(0, 300);
        EXPECT_EQ(laidOut, outputsOf((dir / "t.txt").string(), false));
    }
}

// The records that fit are laid out (the outputs take their cells from the
// bytes), the one that does not is read().
TEST(TextTableRecord, OnlyALineWhoseValuesFitIsLaidOut) {
    TempDir dir;
    writeFile(dir / "t.sch", "[T]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nCHARSET=ascii\r\n"
                             "Field1=NAME,CHAR,3,00,00\r\nField2=D,DATE,11,00,03\r\n");
    writeFile(dir / "t.txt", "\"Tea\",1/2/2003\r\n\"Coffee\",1/2/2003\r\n\"Tea\",\r\n");
    engine::TTable table;
    table.SetTableName((dir / "t.txt").string());
    table.Open();
    const std::unique_ptr<engine::TableDriver> cursor = table.Cursor();
    ASSERT_EQ(cursor->storedFields().size(), 2U);
    EXPECT_EQ(cursor->storedFields()[0].form, engine::StoredForm::NulEndedText);
    EXPECT_EQ(cursor->storedFields()[1].form, engine::StoredForm::AsciiDate);
    ASSERT_TRUE(cursor->first());
    const std::uint8_t* record = cursor->recordBytes();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 11), "Tea20030102");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->recordBytes(), nullptr) << "a text longer than its field was laid out";
    ASSERT_TRUE(cursor->next());
    ASSERT_NE(cursor->recordBytes(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor->recordBytes()), 11), std::string("Tea") + "        ");
}

// A line of fixed columns shorter than its fields leaves the values past its
// end empty, with no bytes behind them.
TEST(TextTableRecord, ValuesPastTheEndOfAShortFixedLineAreLaidOutAsReadGivesThem) {
    TempDir dir;
    writeFile(dir / "t.sch", "[T]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\n"
                             "Field1=NAME,CHAR,10,00,00\r\nField2=QTY,NUMBER,04,00,10\r\n");
    writeFile(dir / "t.txt", "Tea         12\nab\n\n");
    const std::string laidOut = outputsOf((dir / "t.txt").string(), true);
    EXPECT_FALSE(laidOut.starts_with("error: ")) << laidOut;
    EXPECT_EQ(laidOut, outputsOf((dir / "t.txt").string(), false));
}
