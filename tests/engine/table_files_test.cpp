// The files that belong to an open table: the one opened and its family
// beside it, whatever the case of their names, and no stranger that merely
// shares the table's name.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

std::vector<std::string> openTableFiles(const std::filesystem::path& dir, const std::string& table) {
    engine::TTable t;
    t.SetTableName((dir / table).string());
    t.Open();
    std::vector<std::string> names;
    for (const std::string& file : t.Files()) names.push_back(std::filesystem::path(file).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(TableFiles, EachDriverNamesTheTableAndItsFamilyOnly) {
    DbfLayout dbf;
    dbf.fields = {{"NAME", 'C', 4}};
    dbf.records = {dbfRecord({"A1  "})};
    paradox::TableSpec paradoxTable;
    paradoxTable.fields = {{0x01, 10, "NAME"}};
    paradoxTable.blocks = {{paradox::alpha("Tea", 10)}};
    struct Case {
        const char* name;
        std::string table;
        std::string tableBytes;
        std::vector<std::string> beside;    // other files in the folder, empty
        std::vector<std::string> expected;  // sorted
        std::string schema;                 // the text table's schema
    };
    const Case cases[] = {
        {"dBASE: memo files and production indexes", "t.dbf", buildDbf(dbf),
         {"t.DBT", "T.fpt", "t.cdx", "t.MDX", "t.ndx", "t.html", "tt.dbt"},
         {"T.fpt", "t.DBT", "t.MDX", "t.cdx", "t.dbf"},
         {}},
        {"Paradox: BLOB, indexes, validity, view and family files", "goods.db", paradox::buildTable(paradoxTable),
         {"GOODS.MB", "goods.PX", "goods.X02", "goods.Y0a", "goods.XG0", "goods.yg1", "goods.VAL", "goods.tv",
          "goods.FAM", "goods.X2", "goods.XZZ", "goods.html", "goods.db.bak"},
         {"GOODS.MB", "goods.FAM", "goods.PX", "goods.VAL", "goods.X02", "goods.XG0", "goods.Y0a", "goods.db",
          "goods.tv", "goods.yg1"},
         {}},
        {"text table: its schema", "tv.txt", "\"Tea\"\r\n", {"tv.html"}, {"TV.SCH", "tv.txt"},
         "[TV]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=NAME,CHAR,10,0,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / c.table, c.tableBytes);
        for (const std::string& name : c.beside) writeFile(dir / name, "");
        if (!c.schema.empty()) writeFile(dir / "TV.SCH", c.schema);
        EXPECT_EQ(openTableFiles(dir.path(), c.table), c.expected);
    }
}
