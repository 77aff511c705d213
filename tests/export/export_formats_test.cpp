// Each field kind through each export format: the cell CSV writes, the JSON
// value JSON Lines writes, and the SQLite storage class and value, from one
// table of cases. Then what the formats do with the table as a whole: CSV
// quoting, keys, the database's field descriptions, and a table that fails
// half-way.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "common/file_errors.h"
#include "engine/table_format.h"
#include "engine/table_output_rules.h"
#include "export/sqlite_database.h"
#include "export/text_writers.h"
#include "support/dbf_builder.h"
#include "support/export_text.h"
#include "support/memory_table.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

using testing_support::exportText;
using testing_support::MemoryTable;

struct KindCase {
    const char* name;
    engine::FieldDef field;
    engine::Value value;
    const char* csv;     // the record's line without CR LF
    const char* json;    // the value in the object
    int sqliteType;      // SQLITE_INTEGER, ...
    const char* sqlite;  // the value as SQLite gives it back as text
};

engine::Value integer(std::int64_t v) { engine::Value x; x.setInteger(v); return x; }
engine::Value number(double v) { engine::Value x; x.setNumber(v); return x; }
engine::Value decimal(double v, const char* stored) { engine::Value x; x.setDecimal(v, stored); return x; }
engine::Value date(int y, int m, int d) {
    engine::Value x;
    x.setDate({y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)});
    return x;
}
engine::Value null() { return {}; }
engine::Value text(std::string_view s) { engine::Value x; x.setText(s); return x; }

std::vector<KindCase> kindCases() {
    using namespace engine;
    engine::Value timeStamp;
    timeStamp.setDateTime({1999, 12, 31}, 23 * 3600000 + 59 * 60000 + 59000);
    engine::Value time;
    time.setTime(8 * 3600000 + 1500);
    engine::Value overflow;
    overflow.setBcdOverflow();
    return {
        {"text", {"T", ftString}, text("plain"), "plain", "\"plain\"", SQLITE_TEXT, "plain"},
        {"text to its first NUL", {"T", ftString}, text(std::string_view("ab\0cd", 5)), "ab", "\"ab\"", SQLITE_TEXT, "ab"},
        {"text needing quotes", {"T", ftString}, text("say \"hi\", then\r\nbye"), "\"say \"\"hi\"\", then\r\nbye\"",
         "\"say \\\"hi\\\", then\\r\\nbye\"", SQLITE_TEXT, "say \"hi\", then\r\nbye"},
        {"empty text", {"T", ftString}, text(""), "", "\"\"", SQLITE_TEXT, ""},
        {"integer", {"I", ftInteger}, integer(-42), "-42", "-42", SQLITE_INTEGER, "-42"},
        {"large integer", {"I", ftLargeint}, integer(9007199254740993), "9007199254740993", "\"9007199254740993\"",
         SQLITE_INTEGER, "9007199254740993"},
        {"boolean", {"B", ftBoolean}, integer(1), "true", "true", SQLITE_INTEGER, "1"},
        {"double", {"F", ftFloat}, number(0.1), "0.1", "0.1", SQLITE_FLOAT, "0.1"},
        {"stored decimal", {"N", ftFloat, "N", 10, 2}, decimal(12.5, "0012.50"), "12.50", "12.50", SQLITE_FLOAT,
         "12.5"},
        {"long stored decimal", {"N", ftFloat, "N", 22, 2}, decimal(-1.2345678901234568e16, "-12345678901234567.89"),
         "-12345678901234567.89", "\"-12345678901234567.89\"", SQLITE_TEXT, "-12345678901234567.89"},
        {"not a number", {"F", ftFloat}, number(std::nan("")), "NaN", "\"NaN\"", SQLITE_TEXT, "NaN"},
        {"currency", {"C", ftCurrency}, number(-7.25), "-7.25", "-7.25", SQLITE_FLOAT, "-7.25"},
        {"bcd", {"D", ftBCD}, integer(1234567), "123.4567", "123.4567", SQLITE_FLOAT, "123.4567"},
        {"whole bcd", {"D", ftBCD}, integer(-50000), "-5", "-5", SQLITE_INTEGER, "-5"},
        {"bcd overflow", {"D", ftBCD}, overflow, "", "null", SQLITE_NULL, ""},
        {"date", {"D", ftDate}, date(2024, 2, 29), "2024-02-29", "\"2024-02-29\"", SQLITE_TEXT, "2024-02-29"},
        {"time", {"T", ftTime}, time, "08:00:01.500", "\"08:00:01.500\"", SQLITE_TEXT, "08:00:01.500"},
        {"timestamp", {"S", ftDateTime}, timeStamp, "1999-12-31T23:59:59", "\"1999-12-31T23:59:59\"", SQLITE_TEXT,
         "1999-12-31T23:59:59"},
        {"null number", {"N", ftFloat}, null(), "", "null", SQLITE_NULL, ""},
        {"null date", {"D", ftDate}, null(), "", "null", SQLITE_NULL, ""},
    };
}

void openWithOneRecord(engine::TTable& table, const KindCase& c) {
    auto data = std::make_shared<MemoryTable>();
    data->fields = {c.field};
    data->records = {{c.value}};
    testing_support::useMemoryTable(table, data);
    table.SetTableName("memory.db");
    table.Open();
}

// Opens a database for reading and closes it at the end of the test.
struct Database {
    sqlite3* db = nullptr;
    explicit Database(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Database() { sqlite3_close(db); }
    // The rows of a query, each as its cells' texts joined with '|'.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                if (i > 0) row += '|';
                const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row += cell ? std::string(cell, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : "";
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
        return out;
    }
};

TEST(ExportFormats, EachKindInCsvAndJsonLines) {
    for (const KindCase& c : kindCases()) {
        engine::TTable table;
        openWithOneRecord(table, c);
        // A record of one empty cell is not an empty line, which readers skip.
        const std::string csv = *c.csv ? c.csv : "\"\"";
        EXPECT_EQ(exportText(table, true), std::string(c.field.name) + "\r\n" + csv + "\r\n") << c.name;
        EXPECT_EQ(exportText(table, false), "{\"" + c.field.name + "\":" + c.json + "}\n") << c.name;
    }
}

TEST(ExportFormats, EachKindInSqlite) {
    testing_support::TempDir dir;
    for (const KindCase& c : kindCases()) {
        engine::TTable table;
        openWithOneRecord(table, c);
        const std::string path = (dir.path() / "kinds.sqlite").string();
        exports::SqliteDatabase database(path, engine::TableOutputRules({}));
        exports::exportTable(table, "memory", database);
        database.commit();
        Database read(path);
        const std::string field = c.field.name;
        const std::vector<std::string> rows = read.rows("SELECT typeof(\"" + field + "\"), \"" + field + "\" FROM memory");
        ASSERT_EQ(rows.size(), 1u) << c.name;
        const char* types[] = {"", "integer", "real", "text", "blob", "null"};
        EXPECT_EQ(rows[0], std::string(types[c.sqliteType]) + "|" + c.sqlite) << c.name;
    }
}

TEST(ExportFormats, ValuesNoFormatHoldsAreNamedOnce) {
    engine::TTable table;
    auto data = std::make_shared<MemoryTable>();
    data->fields = {{"AMOUNT", engine::ftBCD}};
    engine::Value overflow;
    overflow.setBcdOverflow();
    data->records = {{overflow}, {integer(1)}, {overflow}};
    testing_support::useMemoryTable(table, data);
    table.SetTableName("memory.db");
    table.Open();
    std::vector<std::string> notes;
    EXPECT_EQ(exportText(table, true, &notes), "AMOUNT\r\n\"\"\r\n0.0001\r\n\"\"\r\n");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("\"AMOUNT\": 2 values written as empty"), std::string::npos) << notes[0];
}

// A stored date that is neither blank nor a date of the calendar is an empty
// cell in every format, counted on one line per field; a blank one (spaces,
// NULs or zeros, as writers leave an empty date) says nothing.
TEST(ExportFormats, StoredBytesThatAreNoDateAreEmptyAndCountedOncePerField) {
    testing_support::TempDir dir;
    testing_support::DbfLayout definition;
    definition.fields = {{"DAY", 'D', 8}, {"DUE", 'D', 8}};
    definition.records = {testing_support::dbfRecord({"2020XX01", "20200101"}),
                          testing_support::dbfRecord({"        ", "20201301"}),
                          testing_support::dbfRecord({"00000000", std::string_view("\0\0\0\0\0\0\0\0", 8)}),
                          testing_support::dbfRecord({"20200230", "20240229"})};
    testing_support::writeFile(dir / "t.dbf", testing_support::buildDbf(definition));
    engine::TTable table;
    table.SetTableName((dir / "t.dbf").string());
    table.Open();
    const std::vector<std::string> expected = {
        "field \"DAY\": 2 values written as empty: the table stores no date of the calendar there.",
        "field \"DUE\": 1 value written as empty: the table stores no date of the calendar there."};
    std::vector<std::string> notes;
    EXPECT_EQ(exportText(table, true, &notes), "DAY,DUE\r\n,2020-01-01\r\n,\r\n,\r\n,2024-02-29\r\n");
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(exportText(table, false, &notes),
              "{\"DAY\":null,\"DUE\":\"2020-01-01\"}\n{\"DAY\":null,\"DUE\":null}\n{\"DAY\":null,\"DUE\":null}\n"
              "{\"DAY\":null,\"DUE\":\"2024-02-29\"}\n");
    EXPECT_EQ(notes, expected);
    exports::SqliteDatabase database((dir / "t.sqlite").string(), engine::TableOutputRules({}));
    EXPECT_EQ(exports::exportTable(table, "t", database), expected);
    database.commit();
    EXPECT_EQ(Database((dir / "t.sqlite").string()).rows("SELECT count(*) FROM t WHERE DAY IS NULL"),
              std::vector<std::string>{"4"});
}

TEST(ExportFormats, CsvHeaderAndJsonKeysAreQuotedAsTheirSyntaxNeeds) {
    engine::TTable table;
    auto data = std::make_shared<MemoryTable>();
    data->fields = {{"A,B", engine::ftInteger}, {"say \"x\"", engine::ftInteger}, {"plain", engine::ftInteger}};
    data->records = {{integer(1), null(), integer(3)}};
    testing_support::useMemoryTable(table, data);
    table.SetTableName("memory.db");
    table.Open();
    EXPECT_EQ(exportText(table, true), "\"A,B\",\"say \"\"x\"\"\",plain\r\n1,,3\r\n");
    EXPECT_EQ(exportText(table, false), "{\"A,B\":1,\"say \\\"x\\\"\":null,\"plain\":3}\n");
}

// Numbers sort and compare as numbers: whole numbers of a wide field are
// INTEGERs (not text, not 5.0), a decimal a double holds is a REAL, and
// only a number no SQLite number holds keeps its digits as text, in a
// column whose type does not round it; veltrano_fields counts those.
TEST(ExportFormats, SqliteNumbersAreNumbersWhereverOneHoldsThem) {
    testing_support::TempDir dir;
    testing_support::DbfLayout definition;
    definition.fields = {{"BIG", 'N', 19}, {"MID", 'N', 12}, {"WIDE", 'N', 22, 2}};
    for (const auto& [big, mid, wide] : std::vector<std::array<const char*, 3>>{
             {"                  5", "           5", "                  1.50"},
             {"                 10", "          10", "                  2.00"},
             {"                100", "         100", "  12345678901234567.89"},
             {"                  9", "          -9", "                 -0.25"},
             {"9999999999999999999", "            ", "                      "}})
        definition.records.push_back(testing_support::dbfRecord({big, mid, wide}));
    testing_support::writeFile(dir / "n.dbf", testing_support::buildDbf(definition));
    engine::TTable table;
    table.SetTableName((dir / "n.dbf").string());
    table.Open();
    const std::string path = (dir / "n.sqlite").string();
    exports::SqliteDatabase database(path, engine::TableOutputRules({}));
    exports::exportTable(table, "n", database);
    database.commit();
    Database read(path);
    EXPECT_EQ(read.rows("SELECT name, type FROM pragma_table_info('n')"),
              (std::vector<std::string>{"BIG|", "MID|INTEGER", "WIDE|"}));
    EXPECT_EQ(read.rows("SELECT BIG FROM n WHERE typeof(BIG) = 'integer' ORDER BY BIG"),
              (std::vector<std::string>{"5", "9", "10", "100"}));
    EXPECT_EQ(read.rows("SELECT typeof(BIG), BIG FROM n WHERE BIG > 1e18"),
              (std::vector<std::string>{"text|9999999999999999999"}));
    EXPECT_EQ(read.rows("SELECT typeof(MID), MID FROM n ORDER BY MID"),
              (std::vector<std::string>{"null|", "integer|-9", "integer|5", "integer|10", "integer|100"}));
    EXPECT_EQ(read.rows("SELECT typeof(WIDE), WIDE FROM n WHERE WIDE IS NOT NULL"),
              (std::vector<std::string>{"real|1.5", "real|2.0", "text|12345678901234567.89", "real|-0.25"}));
    // A text sorts after every number, as SQLite orders them.
    EXPECT_EQ(read.rows("SELECT WIDE FROM n WHERE WIDE IS NOT NULL ORDER BY WIDE"),
              (std::vector<std::string>{"-0.25", "1.5", "2.0", "12345678901234567.89"}));
    EXPECT_EQ(read.rows("SELECT field_name, text_numbers FROM veltrano_fields WHERE table_name = 'n'"),
              (std::vector<std::string>{"BIG|1", "MID|0", "WIDE|1"}));
}

TEST(ExportFormats, SqliteDescribesEveryFieldAndKeepsNamesApart) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "all.sqlite").string();
    exports::SqliteDatabase database(path, engine::TableOutputRules({}));
    for (const char* name : {"People", "people", "veltrano_fields"}) {
        engine::TTable table;
        auto data = std::make_shared<MemoryTable>();
        data->fields = {{"NAME", engine::ftString, "C", 20, 0}, {"name", engine::ftFloat, "N", 10, 2}};
        data->records = {{text("Ann"), decimal(1.5, "1.50")}};
        testing_support::useMemoryTable(table, data);
        table.SetTableName("memory.db");
        table.Open();
        exports::exportTable(table, name, database);
    }
    database.commit();
    Database read(path);
    EXPECT_EQ(read.rows("SELECT name FROM sqlite_master ORDER BY rowid"),
              (std::vector<std::string>{"veltrano_fields", "People", "people-2", "veltrano_fields-2"}));
    EXPECT_EQ(read.rows("SELECT * FROM \"people-2\""), (std::vector<std::string>{"Ann|1.5"}));
    EXPECT_EQ(read.rows("SELECT * FROM veltrano_fields WHERE table_name = 'People'"),
              (std::vector<std::string>{"People|1|NAME|NAME|String|C|20|0||",
                                        "People|2|name|name-2|Float|N|10|2||0"}));
}

// A driver that fails at its second record.
class FailingDriver final : public engine::TableDriver {
public:
    const std::vector<engine::FieldDef>& fields() const override { return fields_; }
    std::vector<std::string> files() const override { return {}; }
    bool first() override { return true; }
    bool next() override { throw vel::Exception("The table is damaged."); }
    void read(std::size_t, engine::Value& out) override { out.setInteger(1); }
    std::unique_ptr<engine::TableDriver> partCursor(std::uint64_t, std::uint64_t) const override {
        return std::make_unique<FailingDriver>();
    }

private:
    std::vector<engine::FieldDef> fields_{{"N", engine::ftInteger}};
};

TEST(ExportFormats, SqliteTableThatFailsIsTakenBackAndTheOldFileKept) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "kept.sqlite").string();
    testing_support::writeFile(path, "the user's old file");
    {
        exports::SqliteDatabase database(path, engine::TableOutputRules({}));
        engine::TTable table;
        engine::TableFormat failing;
        failing.bid = [](const engine::TableFile&) { return true; };
        failing.open = [](const engine::TableFile&, const std::string&) { return std::make_unique<FailingDriver>(); };
        table.SetFormats({failing});
        table.SetTableName("failing.db");
        table.Open();
        EXPECT_THROW(exports::exportTable(table, "failing", database), vel::Exception);
        database.abandonTable();
        // Destroyed without commit(): a failed run.
    }
    EXPECT_EQ(testing_support::readFile(path), "the user's old file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary was left";
}

}  // namespace

namespace {

// veltrano_fields' row for one field of the table at `path`: kind, type
// code, width, decimals and code page.
std::string fieldFacts(const std::filesystem::path& path, const std::string& field) {
    testing_support::TempDir dir;
    const std::string database = (dir.path() / "facts.sqlite").string();
    {
        engine::TTable table;
        table.SetTableName(path.string());
        table.Open();
        exports::SqliteDatabase out(database, engine::TableOutputRules({}));
        exports::exportTable(table, "t", out);
        out.commit();
    }
    const std::vector<std::string> rows = Database(database).rows(
        "SELECT kind, type_code, width, decimals, code_page FROM veltrano_fields WHERE field_name = '" + field + "'");
    return rows.empty() ? "no such field" : rows.front();
}

}  // namespace

TEST(ExportFormats, SqliteDescribesEachFormatsFieldsAsTheTableDefinesThem) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "t.sch", "[T]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\nField1=PRICE,FLOAT,10,02,00\r\n");
    testing_support::writeFile(dir / "t.txt", "     12.50\r\n");
    EXPECT_EQ(fieldFacts(dir / "t.txt", "PRICE"), "Float|FLOAT|10|2|cp850");

    SKIP_WITHOUT_REAL_TABLES();
    const auto real = testing_support::realTablesDir();
    struct Case {
        const char* table;
        const char* field;
        const char* facts;
    };
    const Case cases[] = {
        // Paradox: the type byte and the bytes the field takes; a BCD
        // field's size byte is its decimals.
        {"rparadox/biolife.db", "Category", "String|0x01|15||cp437"},
        {"paradoxdriver/fields/bcd.db", "A", "BCD|0x17|17|2|cp850"},
        // Data packets: fieldtype, SUBTYPE and WIDTH; ADO recordsets
        // dt:type, rs:dbtype and dt:maxLength.
        {"xml/country.xml", "Capital", "String|string|24||UTF-8"},
        {"xml/ado_debtors.xml", "DebtorCode", "String|string:str|50||UTF-8"},
        {"phpxbase/Foxpro2.dbf", "IS_MAN", "Boolean|L|1|0|windows-1252"},
        // Access: the Jet column type and its length in the row (Jet 4
        // text two bytes a character); a decimal's scale.
        {"mdb/testUnicodeCompV2003.mdb", "Unicode", "String|0x0A|510||UTF-16"},
        {"mdb/fixedNumericTestV2000.mdb", "col2", "BCD|0x10|17|0|UTF-16"},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldFacts(real / c.table, c.field), c.facts) << c.table;
}
