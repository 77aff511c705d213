// Access / Jet databases: the real files against mdbtools' dumps beside them,
// the dates mdbtools gets wrong, table choice, and damaged files.
#include <gtest/gtest.h>
#include <nettle/sha1.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/secret.h"
#include "engine/table_file.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/value_description.h"

using namespace testing_support;

namespace {

std::filesystem::path mdbDir() { return realTablesDir() / "mdb"; }

// An OLE or binary value as the dump lists it.
struct DumpedBytes {
    std::size_t size = 0;
    std::string sha1;  // lower-case hex
};

// One table of an mdbtools dump: its record count, the CSV export of its
// first records (NULL = nullopt) and their OLE and binary values by record
// (from 1) and field name; the export leaves those out.
struct DumpTable {
    std::uint64_t count = 0;
    std::vector<std::string> header;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::map<std::pair<std::uint64_t, std::string>, DumpedBytes> bytes;
};

std::string sha1Hex(const std::string& bytes) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    std::string hex;
    for (const std::uint8_t byte : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

// Splits one line of `mdb-export -e` output: quoted values with "" for a
// quote and \r \n \t \\ escapes; an empty unquoted value is NULL.
std::vector<std::optional<std::string>> splitCsv(const std::string& line) {
    std::vector<std::optional<std::string>> values;
    std::size_t i = 0;
    for (;;) {
        if (i < line.size() && line[i] == '"') {
            std::string v;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    v += '"';
                    ++i;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    v += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    v += line[i];
                }
            }
            values.emplace_back(v);
        } else {
            const std::size_t comma = line.find(',', i);
            const std::string v = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            values.push_back(v.empty() ? std::nullopt : std::optional<std::string>(v));
            i = comma == std::string::npos ? line.size() : comma;
        }
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return values;
}

std::string unquoteName(std::string name) {
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    return name;
}

std::map<std::string, DumpTable> readDump(const std::filesystem::path& dumpPath) {
    std::map<std::string, DumpTable> tables;
    std::ifstream in(dumpPath);
    std::string line;
    const std::string countTag = "## mdb-count ", exportTag = "## mdb-export ",
                      bytesTag = "## binary columns of ";
    while (std::getline(in, line)) {
        if (line.rfind(bytesTag, 0) == 0) {
            DumpTable& table = tables[line.substr(bytesTag.size(), line.find(" (from") - bytesTag.size())];
            // row, column, type, bytes, sha1, head; tab-separated
            while (std::getline(in, line) && !line.empty()) {
                std::istringstream fields(line);
                std::uint64_t row = 0;
                std::string column, type;
                DumpedBytes dumped;
                std::getline(fields >> row >> std::ws, column, '\t');
                fields >> type >> dumped.size >> dumped.sha1;
                table.bytes[{row, column}] = dumped;
            }
            continue;
        }
        if (line.rfind(countTag, 0) == 0) {
            const std::string rest = line.substr(line.find(' ', countTag.size()) + 1);
            std::getline(in, line);
            tables[unquoteName(rest)].count = std::stoull(line);
        } else if (line.rfind(exportTag, 0) == 0) {
            const std::size_t strip = line.find("-b strip ");
            const std::size_t nameStart = line.find(' ', strip + 9) + 1;
            const std::string name = unquoteName(line.substr(nameStart, line.find(" | head") - nameStart));
            DumpTable& table = tables[name];
            std::getline(in, line);
            for (const auto& h : splitCsv(line)) table.header.push_back(h.value_or(""));
            while (std::getline(in, line) && !line.empty() && line.rfind("##", 0) != 0)
                table.rows.push_back(splitCsv(line));
        }
    }
    return tables;
}

// Whether our field of record `record` says what the dump says: OLE and
// binary values by size and SHA-1, memo contents as text (an empty memo is
// stored as none, like an empty text); dates it prints as 1900-01-00 are
// its known fault.
void expectSameValue(engine::TField& field, const DumpTable& dump, std::uint64_t record,
                     const std::optional<std::string>& dumped) {
    using namespace engine;
    SCOPED_TRACE("record " + std::to_string(record) + " field " + field.FieldName());
    const TFieldType kind = field.DataType();
    const Value& value = field.GetValue();
    std::string contents;
    if (kind == ftBlob || kind == ftVarBytes) {
        const auto listed = dump.bytes.find({record, field.FieldName()});
        ASSERT_EQ(field.GetContents(contents), listed != dump.bytes.end());
        EXPECT_EQ(!value.isNull(), listed != dump.bytes.end());
        if (listed == dump.bytes.end()) return;
        EXPECT_EQ(contents.size(), listed->second.size);
        EXPECT_EQ(sha1Hex(contents), listed->second.sha1);
        return;
    }
    if (kind == ftMemo) {
        const bool stored = dumped.has_value() && !dumped->empty();
        EXPECT_EQ(!value.isNull(), stored);
        ASSERT_EQ(field.GetContents(contents), stored);
        if (stored) {
            EXPECT_EQ(contents, *dumped);
        }
        return;
    }
    if (!dumped) {
        EXPECT_TRUE(value.isNull());
        return;
    }
    ASSERT_FALSE(value.isNull());
    switch (kind) {
    case ftFloat: case ftCurrency:
        EXPECT_NEAR(value.number, std::stod(*dumped), 1e-6 * std::max(1.0, std::fabs(value.number)));
        return;
    case ftBCD: EXPECT_EQ(value.integer, std::stoll(*dumped) * 10000); return;
    case ftBoolean: EXPECT_EQ(value.integer != 0 ? "1" : "0", *dumped); return;
    case ftDateTime:
        if (dumped->rfind("1900-01-00", 0) == 0) return;
        EXPECT_EQ(describeValue(kind, value), *dumped);
        return;
    default: EXPECT_EQ(describeValue(kind, value), *dumped);
    }
}

void openInner(engine::TTable& table, const std::filesystem::path& file, const std::string& inner) {
    table.SetTableName(file.string());
    table.SetInnerTableName(inner);
    table.Open();
}

}  // namespace

// Every user table of every real database: the table list, the field names,
// the record count and every value of the first 20 records as mdbtools
// exported them (Jet 3 CP1252 text, Jet 4 compressed Unicode, ACE, memo
// text, OLE pictures and documents, currency, decimals, booleans,
// autonumbers, CR LF in text).
TEST(AccessDriver, RealDatabasesAgreeWithTheMdbtoolsDumps) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const char* name : {"nwind.mdb", "testV1997.mdb", "MyDB.mdb", "test2V2000.mdb", "testUnicodeCompV2003.mdb",
                             "DateTestDatabase.mdb", "fixedNumericTestV2000.mdb", "ASampleDatabase.accdb"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = mdbDir() / name;
        std::filesystem::path dumpPath = file;
        dumpPath.replace_extension(".mdbtools.txt");
        const std::map<std::string, DumpTable> dump = readDump(dumpPath);

        const std::vector<std::string> tables = engine::TableFile::open(file.string())->innerTables();
        ASSERT_EQ(tables.size(), dump.size());
        for (const std::string& tableName : tables) {
            SCOPED_TRACE(tableName);
            ASSERT_EQ(dump.count(tableName), 1U);
            const DumpTable& expected = dump.at(tableName);
            engine::TTable table;
            openInner(table, file, tableName);
            EXPECT_EQ(table.OpenInnerTable(), tableName);
            ASSERT_EQ(static_cast<std::size_t>(table.FieldCount()), expected.header.size());
            for (int f = 0; f < table.FieldCount(); ++f)
                EXPECT_EQ(table.Fields(f).FieldName(), expected.header[static_cast<std::size_t>(f)]);
            std::uint64_t count = 0;
            for (table.First(); !table.Eof(); table.Next(), ++count) {
                if (count >= expected.rows.size()) continue;
                const auto& row = expected.rows[count];
                ASSERT_EQ(row.size(), expected.header.size());
                for (int f = 0; f < table.FieldCount(); ++f)
                    expectSameValue(table.Fields(f), expected, count + 1, row[static_cast<std::size_t>(f)]);
            }
            EXPECT_EQ(count, expected.count);
        }
    }
}

namespace {

// A column as `mdb-schema` declares it: its type's name, and the number
// in brackets after it (a text's length in characters, a decimal's
// precision and scale).
struct DeclaredColumn {
    std::string type;
    int length = -1;
    int scale = -1;
};

// Each table's columns, in order, from the dump's CREATE TABLE statements.
std::map<std::string, std::vector<DeclaredColumn>> readSchema(const std::filesystem::path& dumpPath) {
    std::map<std::string, std::vector<DeclaredColumn>> schema;
    std::ifstream in(dumpPath);
    std::vector<DeclaredColumn>* table = nullptr;
    for (std::string line; std::getline(in, line);) {
        const std::string create = "CREATE TABLE [";
        if (line.rfind(create, 0) == 0) {
            table = &schema[line.substr(create.size(), line.rfind(']') - create.size())];
        } else if (table && line.rfind("\t[", 0) == 0) {
            // "\t[NAME]\t\t\tType (N, S) NOT NULL,"
            std::string type = line.substr(line.find_first_not_of('\t', line.find(']') + 1));
            const auto trim = [&type] {
                while (!type.empty() && (type.back() == ' ' || type.back() == ',')) type.pop_back();
            };
            trim();
            if (type.ends_with("NOT NULL")) type.erase(type.size() - 8);
            trim();
            DeclaredColumn column;
            const std::size_t bracket = type.find(" (");
            column.type = type.substr(0, bracket);
            if (bracket != std::string::npos)
                std::sscanf(type.c_str() + bracket + 2, "%d , %d", &column.length, &column.scale);
            table->push_back(column);
        } else if (line == ");") {
            table = nullptr;
        }
    }
    return schema;
}

}  // namespace

// Every column of every real database: the Jet type code, the length
// stored in the row and a decimal's scale, as exports list them, against
// the types, lengths and scales the dumps declare.
TEST(AccessDriver, FieldFactsAreTheColumnsStoredDefinitions) {
    SKIP_WITHOUT_REAL_TABLES();
    struct Stored {
        const char* code;
        int width;  // for text: bytes a character
    };
    // Yes/No lives in the row's null bits; memo and OLE values outside the
    // row: their columns store no length.
    const std::map<std::string, Stored> stored = {
        {"Boolean", {"0x01", 0}}, {"Byte", {"0x02", 1}}, {"Integer", {"0x03", 2}}, {"Long Integer", {"0x04", 4}},
        {"Currency", {"0x05", 8}}, {"Single", {"0x06", 4}}, {"Double", {"0x07", 8}}, {"DateTime", {"0x08", 8}},
        {"Text", {"0x0A", 0}}, {"OLE", {"0x0B", 0}}, {"Memo/Hyperlink", {"0x0C", 0}},
        {"Replication ID", {"0x0F", 16}}, {"Numeric", {"0x10", 17}},
    };
    for (const auto& [name, jet3] : std::map<std::string, bool>{
             {"nwind.mdb", true}, {"testV1997.mdb", true}, {"MyDB.mdb", true}, {"test2V2000.mdb", false},
             {"testUnicodeCompV2003.mdb", false}, {"DateTestDatabase.mdb", false},
             {"fixedNumericTestV2000.mdb", false}, {"ASampleDatabase.accdb", false}}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = mdbDir() / name;
        std::filesystem::path dumpPath = file;
        dumpPath.replace_extension(".mdbtools.txt");
        const auto schema = readSchema(dumpPath);
        ASSERT_FALSE(schema.empty());
        for (const auto& [tableName, columns] : schema) {
            SCOPED_TRACE(tableName);
            engine::TTable table;
            openInner(table, file, tableName);
            ASSERT_EQ(static_cast<std::size_t>(table.FieldCount()), columns.size());
            for (std::size_t f = 0; f < columns.size(); ++f) {
                const DeclaredColumn& declared = columns[f];
                const engine::FieldDef& facts = table.Fields(static_cast<int>(f)).Definition();
                SCOPED_TRACE(facts.name + " " + declared.type);
                ASSERT_EQ(stored.count(declared.type), 1U);
                const Stored& expected = stored.at(declared.type);
                EXPECT_EQ(facts.typeCode, expected.code);
                if (declared.type == "Text")
                    EXPECT_EQ(facts.width, declared.length * (jet3 ? 1 : 2));
                else
                    EXPECT_EQ(facts.width, expected.width);
                EXPECT_EQ(facts.decimals, declared.type == "Numeric" ? declared.scale : -1);
            }
        }
    }
}

TEST(AccessDriver, ColumnKindsOfAJet3Table) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    openInner(table, mdbDir() / "testV1997.mdb", "Table1");
    EXPECT_EQ(describeFields(table),
              (std::vector<std::string>{"A:String", "B:String", "C:Smallint", "D:Smallint", "E:Integer", "F:Float",
                                        "G:DateTime", "H:Currency", "I:Boolean"}));
    EXPECT_EQ(describeRecords(table),
              (std::vector<std::vector<std::string>>{
                  {"a", "b", "0", "0", "0", "0", "1981-12-12 00:00:00", "0", "false"},
                  {"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555", "1974-09-21 00:00:00", "3.5", "true"}}));
}

TEST(AccessDriver, KindsOfAutonumberMemoOleAndDecimalColumns) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable orders;
    openInner(orders, mdbDir() / "nwind.mdb", "Employees");
    const std::vector<std::string> fields = describeFields(orders);
    EXPECT_EQ(fields[0], "EmployeeID:AutoInc");
    EXPECT_EQ(fields[14], "Photo:Blob");
    EXPECT_EQ(fields[15], "Notes:Memo");
    orders.First();
    EXPECT_EQ(describeValue(engine::ftBlob, orders.Fields(14).GetValue()), "content");

    engine::TTable numeric;
    openInner(numeric, mdbDir() / "fixedNumericTestV2000.mdb", "");
    EXPECT_EQ(describeFields(numeric)[1], "col2:BCD");
    // Numeric(18,0) values 1, 0, 0, 4, -1, 1, times 10 000.
    EXPECT_EQ(describeRecords(numeric),
              (std::vector<std::vector<std::string>>{{"content", "10000", "0", "0", "40000", "-10000", "10000"}}));
}

// mdbtools 1.0.0 prints 1900-01-00 for these; the stored doubles (read by
// hand from the data page, see the dump's notes) are 2958101, -728, -363,
// 2, -463126, -462760 and -462395 days after 30 Dec 1899.
TEST(AccessDriver, DatesBeyondTheCommonRangeComeOutExactly) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    openInner(table, mdbDir() / "DateTestDatabase.mdb", "");
    const auto records = describeRecords(table);
    ASSERT_EQ(records.size(), 6U);
    const auto dates = [&](std::size_t row) {
        return std::vector<std::string>{records[row][1], records[row][2], records[row][3]};
    };
    EXPECT_EQ(dates(1), (std::vector<std::string>{"9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00"}));
    EXPECT_EQ(dates(2), (std::vector<std::string>{"1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00"}));
    EXPECT_EQ(dates(3), (std::vector<std::string>{"0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00"}));
}

TEST(AccessDriver, DateTimesCarryTheirTimeOfDay) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    openInner(table, mdbDir() / "MyDB.mdb", "Debtor");
    table.First();
    for (int i = 0; i < 8; ++i) table.Next();  // the ninth debtor was entered at 02:02:02
    EXPECT_EQ(describeValue(engine::ftDateTime, table.Fields(3).GetValue()), "2002-02-02 02:02:02");
}

TEST(AccessDriver, ChoosingTheTableInsideADatabase) {
    SKIP_WITHOUT_REAL_TABLES();
    const std::string file = (mdbDir() / "testV1997.mdb").string();
    engine::TTable table;
    table.SetTableName(file);
    // Several tables and none named: refused, listing them.
    try {
        table.Open();
        FAIL() << "opened a database of several tables without a table name";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The database holds several tables (Table1, Table2, Table3, Table4); the table to publish must be "
                  "named.\nTable: " + file);
    }
    EXPECT_FALSE(table.Active());

    // Access ignores case in table names; the open table is spelt as the database spells it.
    table.SetInnerTableName("table2");
    table.Open();
    EXPECT_EQ(table.OpenInnerTable(), "Table2");
    EXPECT_EQ(table.FieldCount(), 89);
    EXPECT_TRUE(table.Eof());
    table.Close();
    EXPECT_EQ(table.OpenInnerTable(), "");

    table.SetInnerTableName("Nope");
    EXPECT_THROW(table.Open(), engine::EDBEngineError);

    // One user table opens without a name and still names it.
    engine::TTable single;
    single.SetTableName((mdbDir() / "ASampleDatabase.accdb").string());
    single.Open();
    EXPECT_EQ(single.OpenInnerTable(), "Asset Items");
}

TEST(AccessDriver, RecognisedByContentWhateverTheExtension) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::filesystem::path copy = dir / "renamed.db";
    std::filesystem::copy_file(mdbDir() / "MyDB.mdb", copy);
    engine::TTable table;
    openInner(table, copy, "Status");
    EXPECT_EQ(describeRecords(table).size(), 3U);
}

// Cut-off copies of real databases, at page boundaries and between them:
// listing or reading their tables gives engine errors, never a crash or a
// hang. A table whose pages all lie before the cut is still read whole (a
// Jet file records no length of its own); every cut here hits one. A cut
// of test2V2000.mdb after 32 pages sends libmdb's catalog reader into an
// endless loop; its child process is killed after the stall limit.
TEST(AccessDriver, DamagedDatabasesGiveEngineErrors) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    struct Cut {
        const char* file;
        std::size_t size;
    };
    for (const Cut& cut : {Cut{"nwind.mdb", 15000}, Cut{"nwind.mdb", 2048 * 60}, Cut{"nwind.mdb", 2048 * 378},
                           Cut{"nwind.mdb", 2048 * 500}, Cut{"testV1997.mdb", 2048 * 29},
                           Cut{"ASampleDatabase.accdb", 4096 * 40}, Cut{"test2V2000.mdb", 4096 * 32},
                           Cut{"test2V2000.mdb", 4096 * 57}, Cut{"DateTestDatabase.mdb", 100}}) {
        SCOPED_TRACE(std::string(cut.file) + " cut at " + std::to_string(cut.size));
        const std::filesystem::path damaged = dir / "damaged.mdb";
        writeFile(damaged, readFile(mdbDir() / cut.file).substr(0, cut.size));
        int failures = 0;
        const auto expectDamaged = [&](const engine::EDBEngineError& e) {
            ++failures;
            EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("The table is damaged: ", 0), 0U) << e.what();
        };
        std::vector<std::string> names;
        try {
            names = engine::TableFile::open(damaged.string())->innerTables();
        } catch (const engine::EDBEngineError& e) {
            expectDamaged(e);
        }
        for (const std::string& name : names) {
            try {
                engine::TTable table;
                openInner(table, damaged, name);
                describeRecords(table);
            } catch (const engine::EDBEngineError& e) {
                expectDamaged(e);
            }
        }
        EXPECT_GT(failures, 0) << "a cut-off database was read without complaint";
    }

    std::string unknownFormat = readFile(mdbDir() / "MyDB.mdb");
    unknownFormat[0x14] = 0x42;
    writeFile(dir / "future.mdb", unknownFormat);
    engine::TTable future;
    future.SetTableName((dir / "future.mdb").string());
    try {
        future.Open();
        FAIL() << "opened a database of an unknown format";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::Unsupported);
    }
}

// A database cut inside a table's data pages, and inside its catalog too:
// without salvage the catalog fails the listing; with it the tables the
// catalog still lists open, a table gives the rows before the cut, and its
// facts count the rows its definition counts that were lost, the catalog's
// loss uncounted. Cut inside a page, the whole pages are read and the rest
// is skipped.
TEST(AccessDriver, SalvageGivesTheRowsBeforeTheDamageAndCountsTheRest) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    engine::TTable intact;
    openInner(intact, mdbDir() / "nwind.mdb", "Orders");
    const std::vector<std::vector<std::string>> all = describeRecords(intact);
    ASSERT_EQ(all.size(), 830u);

    const std::string catalogLine =
        "The table is damaged: table catalog (it counts 103 objects, but its pages hold 67).";
    const std::string walkLine = "The table is damaged: record count (the data pages hold fewer records). "
                                 "Published the 34 records read before it; 796 of the 830 its table definition "
                                 "counts are lost.";
    constexpr std::size_t kCut = 2048 * 452;
    for (const std::size_t inPage : {std::size_t{0}, std::size_t{1000}}) {
        SCOPED_TRACE(inPage);
        const std::filesystem::path damaged = dir / "damaged.mdb";
        std::filesystem::remove(damaged);
        writeFile(damaged, readFile(mdbDir() / "nwind.mdb").substr(0, kCut + inPage));
        try {
            engine::TableFile::open(damaged.string())->innerTables();
            ADD_FAILURE() << "listed without salvage";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(std::string(e.what()), (inPage ? "The table is damaged: file size (not a whole number of pages)."
                                                     : catalogLine) +
                                                 "\nTable: " + damaged.string());
        }

        engine::TTable table;
        table.SetOpenOptions(testing_support::salvaging());
        openInner(table, damaged, "Orders");
        const std::vector<std::vector<std::string>> rows = describeRecords(table);
        EXPECT_EQ(rows, std::vector<std::vector<std::string>>(all.begin(), all.begin() + 34));
        const engine::SalvageLog facts = table.SalvageFacts();
        std::vector<std::string> lines = {catalogLine + " Published the tables it still lists; those of the 36 "
                                                        "objects lost are not.",
                                          walkLine};
        // The page cut short is the one after the last whole one: the walk stops before it.
        if (inPage) {
            lines.insert(lines.begin(), "The table is damaged: file size (not a whole number of pages). "
                                        "Read its 452 whole pages.");
            lines.back() = "The table is damaged: data pages (the file ends inside one). Published the 34 records "
                           "read before it; 796 of the 830 its table definition counts are lost.";
        }
        EXPECT_EQ(facts.lines(), lines);
        EXPECT_EQ(facts.recordsLost(), 796u);
        EXPECT_TRUE(facts.recordsUncounted());
        const std::vector<engine::ByteRange> skipped =
            inPage ? std::vector<engine::ByteRange>{{kCut, kCut + inPage}} : std::vector<engine::ByteRange>{};
        EXPECT_EQ(facts.bytesSkipped(), skipped);
    }
}

// A long value whose page is gone (zeroed): without salvage the table
// fails on it; with salvage that value alone is null, counted for its field,
// and the record is kept with all its other values.
TEST(AccessDriver, SalvagePublishesAValueThatCannotBeReadAsNull) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    engine::TTable intact;
    openInner(intact, mdbDir() / "nwind.mdb", "Categories");
    std::vector<std::vector<std::string>> expected = describeRecords(intact);
    std::size_t picture = 0;
    while (static_cast<int>(picture) < intact.FieldCount() &&
           intact.Fields(static_cast<int>(picture)).FieldName() != "Picture")
        ++picture;
    ASSERT_EQ(expected.size(), 8u);
    ASSERT_LT(static_cast<int>(picture), intact.FieldCount());
    ASSERT_NE(expected[0][picture], "null");
    expected[0][picture] = "null";

    std::string bytes = readFile(mdbDir() / "nwind.mdb");
    constexpr std::size_t kLongValuePage = 25;
    std::fill_n(bytes.begin() + kLongValuePage * 2048, 2048, '\0');
    const std::filesystem::path damaged = dir / "damaged.mdb";
    writeFile(damaged, bytes);
    const std::string problem = "The table is damaged: long value (its chain of rows ends before its length)";
    try {
        engine::TTable strict;
        openInner(strict, damaged, "Categories");
        describeRecords(strict);
        ADD_FAILURE() << "read without salvage";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(std::string(e.what()), problem + ".\nTable: " + damaged.string());
    }
    engine::TTable table;
    table.SetOpenOptions(testing_support::salvaging());
    openInner(table, damaged, "Categories");
    EXPECT_EQ(describeRecords(table), expected);
    const engine::SalvageLog facts = table.SalvageFacts();
    EXPECT_EQ(facts.lines(), std::vector<std::string>{problem + " (record 1, field \"Picture\"). Published that value "
                                                                "as null."});
    EXPECT_EQ(facts.valuesLost(), (std::vector<std::pair<std::string, std::uint64_t>>{{"Picture", 1}}));
    EXPECT_EQ(facts.recordsLost(), 0u);
}

namespace {

std::filesystem::path jackcessDir() { return realTablesDir() / "jackcess"; }

// The records of a table's oracle dump (`<database>.oracle/<table>.json`).
nlohmann::json oracleRecords(const char* database, const char* table) {
    std::ifstream in(jackcessDir() / (std::string(database) + ".oracle") / (std::string(table) + ".json"));
    return nlohmann::json::parse(in).at("records");
}

// An oracle's value as describeValue writes ours: its dates have a 'T'
// where ours have a blank, its decimals trailing zeros.
std::string oracleText(engine::TFieldType kind, const nlohmann::json& value) {
    if (value.is_null()) return "null";
    std::string text = value.get<std::string>();
    if (kind == engine::ftCurrency || kind == engine::ftFloat) {
        char shortest[32];
        return std::string(shortest, std::to_chars(shortest, shortest + sizeof shortest, std::stod(text)).ptr);
    }
    if (kind == engine::ftBCD) return std::to_string(std::llround(std::stod(text) * 10000));
    return text;
}

}  // namespace

// A calculated column's value is the wrapper's contents, in the column's
// result type (a Double column of Currency values, an Integer column of
// Yes/No ones, Decimal with a scale of its own, memo text), and equals its
// expression over the row's other values; mdbtools, whose dump is the
// oracle, reads the wrapper itself, so only the stored columns are held to
// it. The table definition counts 3 records of the 4 its data pages hold:
// all 4 are read, and the walk says the count was stale.
TEST(AccessDriver, CalculatedColumnsHoldTheirExpressionsValues) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    openInner(table, jackcessDir() / "calcFieldTestV2010.accdb", "");
    EXPECT_EQ(describeFields(table),
              (std::vector<std::string>{"ID:AutoInc", "FirstName:String", "LastName:String", "LastFirst:String",
                                        "City:String", "LastFirstLen:Integer", "Salary:Currency",
                                        "MonthlySalary:Currency", "IsRich:Boolean", "AllNames:Memo",
                                        "WeeklySalary:BCD", "SalaryTest:Currency", "BoolTest:Boolean",
                                        "Popularity:BCD", "DecimalTest:BCD", "FloatTest:Float", "BigNumTest:BCD"}));
    const nlohmann::json oracle = oracleRecords("calcFieldTestV2010.accdb", "Table1");
    const std::vector<std::vector<std::string>> records = describeRecords(table);
    ASSERT_EQ(records.size(), 4U);
    ASSERT_EQ(oracle.size(), 4U);
    for (std::size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE("record " + std::to_string(r + 1));
        const std::vector<std::string>& v = records[r];
        for (const int stored : {0, 1, 2, 4, 6, 13})
            EXPECT_EQ(v[stored], oracleText(table.Fields(stored).DataType(), oracle[r][stored]))
                << table.Fields(stored).FieldName();
        const double salary = std::stod(v[6]);
        EXPECT_EQ(v[3], v[2] + ", " + v[1]);
        EXPECT_EQ(v[5], std::to_string(v[3].size()));
        EXPECT_EQ(std::stod(v[7]), std::trunc(salary / 12 * 10000) / 10000);
        EXPECT_EQ(v[8], salary > 100000 ? "true" : "false");
        EXPECT_EQ(v[11], v[6]);
        EXPECT_EQ(v[12], "true");
        EXPECT_EQ(v[14], v[13]);
        EXPECT_NEAR(std::stod(v[10]) / 10000, salary / 52, 1e-4);
        const double decimal = std::stod(v[14]) / 10000;
        if (decimal != 0) {
            EXPECT_EQ(static_cast<float>(std::stod(v[15])), static_cast<float>(salary * 0.13 / decimal));
        }
        std::string allNames;
        table.First();
        for (std::size_t k = 0; k < r; ++k) table.Next();
        ASSERT_TRUE(table.Fields(9).GetContents(allNames));
        EXPECT_EQ(allNames, v[3] + "=" + v[3]);
    }
    EXPECT_EQ(table.WalkNotes(), (std::vector<std::string>{}));  // the last walk above stopped short of the end
    for (table.First(); !table.Eof(); table.Next()) {
    }
    EXPECT_EQ(table.WalkNotes(), (std::vector<std::string>{"its table definition counts 3 records, but its data pages "
                                                           "hold 4: the count was stale; all 4 are published."}));
}

// Date/Time, Date/Time Extended and a calculated Date/Time column of each
// row against the row's own text of its date ("6/14/1265 12:45:00.0000000
// PM"): the extended one to the millisecond, a blank row null in all three.
TEST(AccessDriver, DatesOfEveryKindAgreeWithTheirText) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    openInner(table, jackcessDir() / "extDateTestV2019.accdb", "");
    EXPECT_EQ(describeFields(table),
              (std::vector<std::string>{"ID:AutoInc", "Field1:String", "DateExt:DateTime", "DateNormal:DateTime",
                                        "DateExtStr:String", "DateNormalCalc:DateTime"}));
    EXPECT_TRUE(table.LeftOutFields().empty());
    const std::vector<std::vector<std::string>> records = describeRecords(table);
    ASSERT_EQ(records.size(), 9U);
    for (const std::vector<std::string>& v : records) {
        SCOPED_TRACE(v[1]);
        if (v[4] == "null") {
            EXPECT_EQ((std::vector<std::string>{v[2], v[3], v[5]}), (std::vector<std::string>(3, "null")));
            continue;
        }
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
        char fraction[8] = {}, half[3] = {};
        const int read = std::sscanf(v[4].c_str(), "%d/%d/%d %d:%d:%d.%7[0-9] %2s", &month, &day, &year, &hour,
                                     &minute, &second, fraction, half);
        ASSERT_TRUE(read == 3 || read == 8) << v[4];
        if (read == 8) hour = hour % 12 + (std::string(half) == "PM" ? 12 : 0);
        char expected[40];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        const std::string milliseconds = std::string(fraction).substr(0, 3);
        EXPECT_EQ(v[2], expected + (milliseconds.empty() || milliseconds == "000" ? "" : "." + milliseconds));
        EXPECT_EQ(v[3], expected);
        EXPECT_EQ(v[5], expected);
    }
}

// A Large Number column: a copy of the database whose Currency column
// Salary is retyped 0x13 in its table definition, so that its eight bytes
// (the amounts x 10 000) read as the 64-bit integers they are.
TEST(AccessDriver, LargeNumbersAreSixtyFourBitIntegers) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    std::string bytes = readFile(jackcessDir() / "calcFieldTestV2010.accdb");
    // Page 86 holds the definition: its 63-byte header, one real index's
    // 12-byte entry, then 25-byte column entries; Salary is the seventh.
    const std::size_t salaryType = 86 * 4096 + 63 + 12 + 6 * 25;
    ASSERT_EQ(bytes[salaryType], 0x05);
    bytes[salaryType] = 0x13;
    writeFile(dir / "large.accdb", bytes);
    engine::TTable table;
    openInner(table, dir / "large.accdb", "");
    EXPECT_EQ(describeFields(table)[6], "Salary:Largeint");
    EXPECT_EQ(table.Fields(6).Definition().typeCode, "0x13");
    std::vector<std::string> salaries;
    for (const std::vector<std::string>& record : describeRecords(table)) salaries.push_back(record[6]);
    EXPECT_EQ(salaries, (std::vector<std::string>{"10000000000", "-10000", "0", "1000000"}));
}

// An Access 2007+ database encrypted with a password: its masked encoding
// key is set and the description of its encryption names which; without a
// password it is refused as needing one, never read as damage by libmdb.
// With one, an encryption this program does not read is refused as such,
// and a description that holds nothing as damage.
TEST(AccessDriver, EncryptedDatabasesNeedTheirPassword) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    struct Case {
        std::uint16_t major, minor;
        std::uint32_t flags;
        const char* named;
        engine::EngineStatus withPassword;
    };
    using engine::EngineStatus;
    for (const Case& c : {Case{4, 4, 0x40, "Office agile encryption", EngineStatus::DamagedData},
                          Case{4, 2, 0x04, "RC4 CryptoAPI encryption", EngineStatus::DamagedData},
                          Case{3, 2, 0x24, "Office standard (AES) encryption", EngineStatus::DamagedData},
                          Case{1, 1, 0, "Office RC4 encryption", EngineStatus::Unsupported}}) {
        SCOPED_TRACE(c.named);
        std::string bytes = readFile(jackcessDir() / "calcFieldTestV2010.accdb");
        bytes[0x3E] = static_cast<char>(bytes[0x3E] ^ 0x5A);  // a key under the header's mask
        const auto put = [&](std::size_t at, std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
        };
        put(0x299, 0x200, 2);
        put(0x29B, c.major, 2);
        put(0x29D, c.minor, 2);
        put(0x29F, c.flags, 4);
        const std::filesystem::path file = dir / "locked.accdb";
        writeFile(file, bytes);
        try {
            engine::TTable table;
            openInner(table, file, "");
            FAIL() << "opened an encrypted database";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), engine::EngineStatus::NeedsPassword);
            EXPECT_EQ(std::string(e.what()), "The Access database needs a password: it is encrypted (" +
                                                 std::string(c.named) + ").\nTable: " + file.string());
        }
        try {
            engine::TTable table;
            engine::OpenOptions options;
            options.password = std::make_shared<const vel::Secret>("a password");
            table.SetOpenOptions(options);
            openInner(table, file, "");
            FAIL() << "opened an encrypted database";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), c.withPassword) << e.what();
            if (c.withPassword == EngineStatus::Unsupported) {
                EXPECT_EQ(std::string(e.what()), "The Access database is encrypted (" + std::string(c.named) +
                                                     "), which this program does not read.\nTable: " + file.string());
            }
        }
    }
}
