// Using the table component the wrong way (reading past the last record,
// naming a field that is not there, walking a closed table) is the caller's
// bug, but it must end the same way whatever format is open: an exception
// with the component's name, never a crash or an assertion in one driver.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/exception.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

namespace {

namespace px = testing_support::paradox;

struct OneFieldTable {
    const char* format;
    const char* fileName;
    std::string bytes;
    const char* schema = nullptr;  // text tables: their .sch file
};

std::vector<OneFieldTable> tablesOfEachFormat() {
    testing_support::DbfLayout dbf;
    dbf.fields = {{"NAME", 'C', 4}};
    dbf.records = {testing_support::dbfRecord({"abcd"})};
    px::TableSpec paradox;
    paradox.fields = {{0x01, 4, "NAME"}};
    paradox.blocks = {{px::alpha("abcd", 4)}};
    return {
        {"dBASE", "t.dbf", testing_support::buildDbf(dbf)},
        {"Paradox", "t.db", px::buildTable(paradox)},
        {"text table", "t.txt", "\"abcd\"\r\n", "[T]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nField1=NAME,CHAR,4,0,0\r\n"},
        {"XML data packet", "t.xml",
         R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
         R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="4"/></FIELDS></METADATA>)"
         R"(<ROWDATA><ROW NAME="abcd"/></ROWDATA></DATAPACKET>)"},
    };
}

std::string messageOf(const std::function<void()>& misuse) {
    try {
        misuse();
    } catch (const vel::EDatabaseError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(TableMisuse, EveryFormatRefusesTheSameWay) {
    for (const OneFieldTable& t : tablesOfEachFormat()) {
        SCOPED_TRACE(t.format);
        testing_support::TempDir dir;
        testing_support::writeFile(dir / t.fileName, t.bytes);
        if (t.schema) testing_support::writeFile(dir / "t.sch", t.schema);
        engine::TTable table;
        table.SetTableName((dir / t.fileName).string());

        EXPECT_EQ(messageOf([&] { table.First(); }), "Table1: Cannot move to the first record of a closed dataset");
        table.Open();
        ASSERT_EQ(table.FieldCount(), 1);
        EXPECT_EQ(table.Fields(0).GetValue().text, "abcd");
        EXPECT_EQ(messageOf([&] { table.Fields(1); }), "Table1: Field index out of range (1)");
        EXPECT_EQ(messageOf([&] { table.Fields(-1); }), "Table1: Field index out of range (-1)");
        table.Next();
        ASSERT_TRUE(table.Eof());
        EXPECT_EQ(messageOf([&] { table.Fields(0).GetValue(); }),
                  "Table1: Cannot read a field past the last record");
        table.Next();  // staying at the end is no misuse
        EXPECT_TRUE(table.Eof());
        table.First();
        EXPECT_EQ(table.Fields(0).GetValue().text, "abcd");
        table.Close();
        EXPECT_EQ(messageOf([&] { table.Next(); }), "Table1: Cannot move to the next record of a closed dataset");
    }
}
