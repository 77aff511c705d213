// Every dBASE/FoxPro table among the real sample tables, opened through the
// table component and compared with the independent dbfread dump beside it.
// Where the dump is known to be wrong, the table is checked on its own below
// (each case says why).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/calendar.h"
#include "engine/code_pages/code_page.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "support/dumped_contents.h"
#include "support/value_description.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

using engine::TFieldType;
using engine::Value;
using nlohmann::json;
namespace fs = std::filesystem;

// Tables whose dump is wrong in a way the generic comparison cannot allow for.
struct DumpFault {
    bool skipValues = false;  // the dump's records are wrong altogether
    bool skipText = false;    // the dump decodes text with a code page the table does not declare
    std::set<std::string> skipFields;
};

const std::map<std::string, DumpFault>& dumpFaults() {
    static const std::map<std::string, DumpFault> faults = {
        // The stored record length is one byte short of the fields: dbfread
        // drifts by a byte per record (see StationsTableWithShortRecordLength).
        {"dbasers/stations_with_deleted.dbf", {true, false, {}}},
        // Deletion flags are 0x00: dbfread drops both records (see MazoviaTable...).
        {"rubydbf/mazovia.dbf", {true, false, {}}},
        // The header length leaves out the backlink: dbfread reads from the
        // wrong place (see VfpTableWhoseHeaderLengthForgetsTheBacklink).
        {"javadbf/myfileafter-corrupted.dbf", {true, false, {}}},
        // Encodings forced by hand against or beyond the header.
        {"dbasers/cp850.dbf", {false, true, {}}},
        {"dbffile/dbase_not_latin1.dbf", {false, true, {}}},
        {"rubydbf/dbase_f5.dbf", {false, true, {}}},
        // Records 2-9 store _NullFlags as a blank (0x20), which sets the null
        // bit of MASINA; dbfread ignores the flags and shows the bytes.
        {"phpxbase/issue115.dbf", {false, false, {"MASINA"}}},
        // dbfread reads O fields as little-endian doubles.
        {"javadbf/numbers2.dbf", {false, false, {"DOUBLE2"}}},
    };
    return faults;
}

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// The dbfread dump beside a table, when there is one.
std::optional<json> dumpOf(const fs::path& table) {
    fs::path dumpPath = table;
    dumpPath.replace_extension(".dbfread.json");
    if (!fs::exists(dumpPath)) return std::nullopt;
    return readJson(dumpPath);
}

std::vector<fs::path> realDbfTables() {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::realTablesDir())) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".dbf") tables.push_back(entry.path());
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

std::string relativeName(const fs::path& table) {
    return fs::relative(table, testing_support::realTablesDir()).generic_string();
}

bool isStringKind(TFieldType t) { return t == engine::ftString; }

std::string dateText(const engine::CivilDate& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Seconds since 1 Jan 0001 of an ISO date-time "YYYY-MM-DDTHH:MM:SS[.ffffff]".
double isoSeconds(const std::string& iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    return static_cast<double>(engine::ordinalFromCivil(y, mo, d)) * 86400 + h * 3600 + mi * 60 + s;
}

// A dump value that says nothing about the table (the dump could not read it).
bool dumpHasNoVerdict(const json& v) {
    return v.is_object() && (v.contains("invalid") || v.contains("unsupported_type"));
}

// dbfread ignores _NullFlags: a null field comes out as its blank bytes.
bool looksLikeIgnoredNull(const json& v) {
    return v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_number() && v.get<double>() == 0) ||
           (v.is_boolean() && !v.get<bool>());
}

void expectValueMatches(TFieldType kind, const Value& ours, const json& dump, const std::string& fieldType,
                        bool tableHasNullFlags, const std::string& where) {
    SCOPED_TRACE(where + " dump " + dump.dump().substr(0, 120));
    if (dumpHasNoVerdict(dump)) return;
    if (ours.isNull() && tableHasNullFlags && looksLikeIgnoredNull(dump)) return;
    if (engine::isBlobKind(kind)) {
        const bool dumpHasContent = dump.is_object() ? dump.value("size", 0) > 0
                                                     : dump.is_string() && !dump.get<std::string>().empty();
        EXPECT_EQ(!ours.isNull(), dumpHasContent);
        return;
    }
    if (dump.is_null()) {
        EXPECT_TRUE(ours.isNull());
        return;
    }
    ASSERT_FALSE(ours.isNull());
    switch (kind) {
    case engine::ftString:
        if (fieldType == "V")  // dbfread shows the raw bytes of varchars, length byte included
            EXPECT_EQ(dump.get<std::string>().rfind(std::string(ours.text), 0), 0u);
        else
            EXPECT_EQ(std::string(ours.text), dump.get<std::string>());
        break;
    case engine::ftSmallint: case engine::ftInteger: case engine::ftAutoInc:
        EXPECT_EQ(static_cast<double>(ours.integer), dump.get<double>());
        break;
    case engine::ftFloat:
        EXPECT_NEAR(ours.number, dump.get<double>(), 1e-9 * std::max(1.0, std::fabs(ours.number)));
        break;
    case engine::ftCurrency: EXPECT_DOUBLE_EQ(ours.number, std::stod(dump.get<std::string>())); break;
    case engine::ftBoolean: EXPECT_EQ(ours.integer != 0, dump.get<bool>()); break;
    case engine::ftDate: EXPECT_EQ(dateText(ours.date), dump.get<std::string>()); break;
    case engine::ftDateTime: {
        const double oursSeconds =
            static_cast<double>(engine::ordinalFromCivil(ours.date.year, ours.date.month, ours.date.day)) * 86400 +
            ours.msOfDay / 1000.0;
        // Visual FoxPro datetimes keep whole seconds here, their milliseconds dropped.
        const double dumped = isoSeconds(dump.get<std::string>());
        EXPECT_LE(oursSeconds, dumped + 1e-3);
        EXPECT_GT(oursSeconds, dumped - 1);
        break;
    }
    case engine::ftVarBytes: EXPECT_TRUE(dump.is_object() || dump.is_string()); break;
    default: ADD_FAILURE() << "kind " << engine::fieldTypeName(kind) << " has no comparison";
    }
}

// Fields of the dump that the engine lists: _NullFlags is hidden and
// Harbour's Unicode type (0x1A) is not one the engine knows.
std::vector<std::size_t> listedDumpFields(const json& fields) {
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string type = fields[i]["type"].get<std::string>();
        if (type != "0" && type != "\x1a") listed.push_back(i);
    }
    return listed;
}

TEST(DbaseRealTables, EveryTableAgreesWithItsDbfreadDump) {
    SKIP_WITHOUT_REAL_TABLES();
    const auto tables = realDbfTables();
    ASSERT_GE(tables.size(), 45u);
    int compared = 0;
    int withDeleted = 0;  // tables whose deleted records were compared
    for (const fs::path& table : tables) {
        const std::string name = relativeName(table);
        SCOPED_TRACE(name);
        const std::optional<json> read = dumpOf(table);
        if (!read) continue;
        const json& dump = *read;
        if (dump.contains("failed")) continue;  // dBASE II and 7, checked below
        const auto faultIt = dumpFaults().find(name);
        const DumpFault fault = faultIt != dumpFaults().end() ? faultIt->second : DumpFault{};

        // The live records, then the deleted ones alone (--deleted=only),
        // each telling it is one in the field added last.
        for (const bool deleted : {false, true}) {
            SCOPED_TRACE(deleted ? "deleted records" : "live records");
            engine::TTable t;
            t.SetTableName(table.string());
            engine::OpenOptions options;
            if (deleted) options.deleted = engine::DeletedRecords::Only;
            t.SetOpenOptions(options);
            ASSERT_NO_THROW(t.Open());
            const int added = deleted ? 1 : 0;
            const json& fields = dump["fields"];
            const auto listed = listedDumpFields(fields);
            bool hasNullFlags = false;
            for (const auto& f : fields) hasNullFlags = hasNullFlags || f["name"] == "_NullFlags";
            ASSERT_EQ(t.FieldCount(), static_cast<int>(listed.size()) + added);
            for (int i = 0; i + added < t.FieldCount() && !fault.skipText; ++i) {
                EXPECT_EQ(t.Fields(i).FieldName(), fields[listed[static_cast<std::size_t>(i)]]["name"].get<std::string>());
            }
            if (fault.skipValues) continue;

            const json& records = dump[deleted ? "deleted_records" : "records"];
            std::size_t row = 0;
            for (t.First(); !t.Eof(); t.Next(), ++row) {
                ASSERT_LT(row, records.size()) << "more records than the dump";
                if (deleted) {
                    const engine::TField& flag = t.Fields(t.FieldCount() - 1);
                    EXPECT_EQ(flag.FieldName(), "_deleted");
                    EXPECT_EQ(flag.GetValue().integer, 1);
                }
                for (int i = 0; i + added < t.FieldCount(); ++i) {
                    const std::size_t dumpIndex = listed[static_cast<std::size_t>(i)];
                    const std::string fieldName = fields[dumpIndex]["name"].get<std::string>();
                    const TFieldType kind = t.Fields(i).DataType();
                    if (fault.skipFields.count(fieldName) || (fault.skipText && isStringKind(kind))) continue;
                    expectValueMatches(kind, t.Fields(i).GetValue(), records[row][dumpIndex],
                                       fields[dumpIndex]["type"].get<std::string>(), hasNullFlags,
                                       "record " + std::to_string(row) + " field " + fieldName);
                }
            }
            EXPECT_EQ(row, records.size());
            compared += deleted ? 0 : 1;
            withDeleted += deleted && row > 0 ? 1 : 0;
        }
    }
    EXPECT_GE(compared, 35);
    EXPECT_GE(withDeleted, 4);
}

// The code page of a dump's Python encoding name ("cp1252"); 0 for ASCII.
int codePageOfDump(const json& dump) {
    const std::string name = dump["encoding"].get<std::string>();
    return name.rfind("cp", 0) == 0 ? std::stoi(name.substr(2)) : 0;
}

// Text with every non-ASCII character replaced by '?': memo boundaries can
// be compared where the dump chose another single-byte code page.
std::string asciiSkeleton(const std::string& utf8) {
    std::string skeleton;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) skeleton += c;
        else if (byte >= 0xC0) skeleton += '?';  // a sequence's first byte
    }
    return skeleton;
}

// What the dump says of one memo, and how its reader got it wrong.
struct DumpMemo {
    const json& value;
    int codePage;            // of the dump's text
    bool otherCodePage;      // the dump decoded text with a code page set by hand
    bool readsDBaseIVLong;   // dbfread reads a dBASE IV memo 8 bytes past its
                             // stored length and cuts it at the first 0x1F
};

// Memo contents against a dump value: text memos as the dump's text, or as
// its bytes decoded with the table's code page where dbfread kept bytes;
// binary memos as the dump's bytes (size, first bytes, and all of them when
// the dump holds them). A dump value of no bytes is null here, as on the page.
void expectContentsMatch(TFieldType kind, const std::optional<std::string>& ours, const DumpMemo& dump,
                         const std::string& where) {
    const json& value = dump.value;
    SCOPED_TRACE(where + " dump " + value.dump().substr(0, 120));
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
        (value.is_object() && value.value("size", 1) == 0)) {
        EXPECT_FALSE(ours) << ours->substr(0, 80);
        return;
    }
    ASSERT_TRUE(ours);
    if (value.contains("raw_hex")) {  // varbinary: the field's bytes, length byte included
        EXPECT_EQ(testing_support::bytesFromHex(value["raw_hex"].get<std::string>()).rfind(*ours, 0), 0u);
        return;
    }
    const auto decoded = [&](const std::string& bytes) {
        return engine::isTextMemoKind(kind) ? engine::CodePage::get(dump.codePage).toUtf8(bytes) : bytes;
    };
    if (!value.is_string() && !(value.contains("base64") && (dump.otherCodePage || dump.readsDBaseIVLong)))
        return testing_support::expectContentsMatchDumpedBytes(*ours, value, decoded,
                                                              !engine::isTextMemoKind(kind));
    std::string expected =
        value.is_string()
            ? value.get<std::string>()
            : decoded(testing_support::bytesFromBase64(value["base64"].get<std::string>()));
    std::string mine = *ours;
    if (dump.otherCodePage) {
        mine = asciiSkeleton(mine);
        expected = asciiSkeleton(expected);
    }
    if (dump.readsDBaseIVLong) {
        const std::size_t cut = mine.find('\x1F');
        if (cut != std::string::npos) return testing_support::expectSameContents(mine.substr(0, cut), expected);
        EXPECT_EQ(expected.rfind(mine, 0), 0u) << expected.substr(0, 80);
        EXPECT_LE(expected.size(), mine.size() + 8 * 3);  // 8 bytes, up to 3 UTF-8 bytes each
        return;
    }
    testing_support::expectSameContents(mine, expected);
}

TEST(DbaseRealTables, MemoContentsAgreeWithTheDumps) {
    SKIP_WITHOUT_REAL_TABLES();
    int memos = 0;
    for (const fs::path& table : realDbfTables()) {
        const std::string name = relativeName(table);
        SCOPED_TRACE(name);
        const std::optional<json> read = dumpOf(table);
        if (!read) continue;
        const json& dump = *read;
        const auto faultIt = dumpFaults().find(name);
        if (dump.contains("failed") || (faultIt != dumpFaults().end() && faultIt->second.skipValues)) continue;
        engine::TTable t;
        t.SetTableName(table.string());
        t.Open();
        const auto listed = listedDumpFields(dump["fields"]);
        const json& records = dump["records"];
        const auto version = static_cast<std::uint8_t>(testing_support::readFile(table).at(0));
        const bool otherCodePage = dump["encoding_source"].get<std::string>().rfind("explicit", 0) == 0;
        std::size_t row = 0;
        for (t.First(); !t.Eof() && row < records.size(); t.Next(), ++row) {
            for (int i = 0; i < t.FieldCount(); ++i) {
                const TFieldType kind = t.Fields(i).DataType();
                if (!engine::hasContents(kind)) continue;
                const json& value = records[row][listed[static_cast<std::size_t>(i)]];
                if (value.contains("unsupported_type") && kind != engine::ftVarBytes) continue;  // W: a pointer
                std::string out;
                const bool present = t.Fields(i).GetContents(out);
                expectContentsMatch(kind, present ? std::optional(out) : std::nullopt,
                                    {value, codePageOfDump(dump), otherCodePage, version == 0x8B || version == 0xCB},
                                    "record " + std::to_string(row) + " field " + t.Fields(i).FieldName());
                memos += present;
            }
        }
    }
    EXPECT_GE(memos, 600);  // the walk did read memos
}

// Opens a real table and returns every record as values of the listed fields.
struct Opened {
    std::unique_ptr<engine::TTable> table = std::make_unique<engine::TTable>();
    explicit Opened(const std::string& relative) {
        table->SetTableName((testing_support::realTablesDir() / relative).string());
        table->Open();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (int i = 0; i < table->FieldCount(); ++i) n.push_back(table->Fields(i).FieldName());
        return n;
    }
    // Field names, then all records.
    std::vector<std::vector<std::string>> cells() {
        std::vector<std::vector<std::string>> rows = testing_support::describeRecords(*table);
        rows.insert(rows.begin(), names());
        return rows;
    }
    int recordCount() {
        int n = 0;
        for (table->First(); !table->Eof(); table->Next()) ++n;
        return n;
    }
};

TEST(DbaseRealTables, StationsTableWithShortRecordLength) {
    SKIP_WITHOUT_REAL_TABLES();
    // Record length says 1016, the fields need 1017 and the file holds six
    // records of 1017 bytes: the first is deleted.
    Opened t("dbasers/stations_with_deleted.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[1], (std::vector<std::string>{"Franconia-Springfield", "#0000ff", "rail-metro", "blue"}));
    EXPECT_EQ(cells[5][0], "Metro Center");
}

TEST(DbaseRealTables, MazoviaTableWithZeroDeletionFlagsListsItsRecords) {
    SKIP_WITHOUT_REAL_TABLES();
    // Language id 0x69: Mazovia, read as the table's other reader's test
    // expects it (0x98 and 0x9E are its S-acute letters, 0xD7 and 0xE7
    // code page 437's graphics it keeps).
    Opened t("rubydbf/mazovia.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 3u);  // the names, then the two records
    EXPECT_EQ(cells[1][1], "English");
    EXPECT_EQ(cells[2][1], "Ś╫êëτ⌡ś");
}

TEST(DbaseRealTables, VfpTableWhoseHeaderLengthForgetsTheBacklink) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("javadbf/myfileafter-corrupted.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1][0], "702");
    EXPECT_EQ(cells[1][2], "57272");
    EXPECT_EQ(cells[1][11], "LPG");
}

TEST(DbaseRealTables, ALabelTheBytesContradictGivesWayToTheGuess) {
    SKIP_WITHOUT_REAL_TABLES();
    // The header says windows-1252 while the text is in 850 (the dump chose
    // 850 by hand): 0x81 is no windows-1252 character, so the text is
    // guessed, within the Western code pages first.
    Opened t("dbasers/cp850.dbf");
    t.table->First();
    const Value& v = t.table->Fields(0).GetValue();
    EXPECT_EQ(std::string(v.text), "Äöü!§$%&/");
}

TEST(DbaseRealTables, Big5TableWithoutCodePageIsReadAsBig5) {
    SKIP_WITHOUT_REAL_TABLES();
    // Language id 0; its other reader was told Big5. The field names are
    // Big5 too and count as evidence.
    Opened t("dbffile/dbase_not_latin1.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0][0], "畜主姓名");
    EXPECT_EQ(cells[1], (std::vector<std::string>{"徐", "292", "台北縣永和", "00013", "87A", "小小", "約克夏", "公",
                                                  "1991-04-16", "1998-04-28"}));
}

TEST(DbaseRealTables, RussianDosTableWithoutCodePageIsReadAsCp866) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("phpxbase/cbrf_122019N1.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 443u);
    EXPECT_EQ(cells[1][1], "АО ЮниКредит Банк");
    EXPECT_EQ(cells[2][1], "Банк ВТБ (ПАО)");
}

TEST(DbaseRealTables, DBase7Tables) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened vii("phpxbase/dBaseVII.dbf");
    EXPECT_EQ(vii.names(), (std::vector<std::string>{"NAME", "BIRTHDAY", "IS_MAN", "BIO", "MONEY", "IMAGE", "AUTO_INC",
                                                     "INTEGER", "LARGE_INT", "DATETIME", "BLOB", "DBASE_OLE"}));
    EXPECT_EQ(vii.table->Fields(6).DataType(), engine::ftAutoInc);
    EXPECT_EQ(vii.table->Fields(7).DataType(), engine::ftInteger);
    EXPECT_EQ(vii.table->Fields(9).DataType(), engine::ftDateTime);
    const auto cells = vii.cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1], (std::vector<std::string>{"Groot", "1960-11-01", "false", "content", "12.1235", "content", "0",
                                                  "1", "4", "1800-01-01 01:01:01", "content", "null"}));
    EXPECT_EQ(cells[2][9], "1970-01-01 00:00:00");

    Opened ts("phpxbase/dBaseVII_ts.dbf");
    EXPECT_EQ(ts.recordCount(), 9);  // 15 records, 6 deleted
    Opened deleted("javadbf/test_delete.dbf");
    EXPECT_EQ(deleted.recordCount(), 2);

    Opened inventory("javadbf/inventory.dbf");
    EXPECT_EQ(inventory.names(),
              (std::vector<std::string>{"Item ID", "Supplier ID", "Description", "Qty", "Picture", "CacheID"}));
    const auto inv = inventory.cells();
    ASSERT_EQ(inv.size(), 13u);
    EXPECT_EQ(inv[1][0], "1");
    EXPECT_EQ(inv[1][4], "content");
}

TEST(DbaseRealTables, DBase7NegativeDoublesAreStoredInverted) {
    SKIP_WITHOUT_REAL_TABLES();
    // The text column MaxPeak says "-56.002 kV"; MaxPeakNoUnit holds the
    // same value in volts as an O field.
    Opened t("javadbf/bug102.dbf");
    t.table->First();
    int maxPeak = -1;
    for (int i = 0; i < t.table->FieldCount(); ++i)
        if (t.table->Fields(i).FieldName() == "MaxPeakNoUnit") maxPeak = i;
    ASSERT_GE(maxPeak, 0);
    EXPECT_NEAR(t.table->Fields(maxPeak).GetValue().number, -56001.7, 0.1);
    EXPECT_EQ(t.recordCount(), 18);
}

TEST(DbaseRealTables, DBase7TableWithoutItsMemoFileOpens) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("rubydbf/dbase_8c.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"ID", "Name", "Species", "Length CM", "Description", "OLE Graphic"}));
}

TEST(DbaseRealTables, DBaseIITable) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("rubydbf/dbase_02.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells[0][0], "EMP:NMBR");
    EXPECT_EQ(cells[1][0], "2");
    EXPECT_EQ(cells[1][1], "Stegman");
}

TEST(DbaseRealTables, TableWithoutHeaderTerminator) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("javadbf/continents_no_header_record_terminator.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0][0], "name");
    EXPECT_EQ(cells[1][0], "North America");
}

TEST(DbaseRealTables, HarbourBinaryDatesAndTimes) {
    SKIP_WITHOUT_REAL_TABLES();
    Opened t("vscodedbf/TestLogicalAndDateTime.dbf");
    const auto cells = t.cells();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[1], (std::vector<std::string>{"true", "2020-01-01", "2020-01-01", "2020-01-01", "12:34:56",
                                                  "2020-01-01 12:34:56"}));
    EXPECT_EQ(cells[2][4], "23:59:59");
    EXPECT_EQ(cells[4][1], "null");  // Julian Day 0
    Opened s("vscodedbf/TestString.dbf");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"SIMPLE", "LONG"}));  // Unicode field left out
}

TEST(DbaseRealTables, DBase7MemoContents) {
    SKIP_WITHOUT_REAL_TABLES();
    // dbfread cannot read dBASE 7: values read by hand from the .dbt (block,
    // stored length - 8 bytes of data after FF FF 08 00 and the length).
    struct Case {
        int record;
        const char* field;
        std::optional<std::string> head;  // nullopt: null
        std::size_t size;
    };
    const Case cases[] = {
        {0, "BIO", "Groot (/?ru?t/) is a", 1478},
        {0, "BLOB", "qwe", 3},
        {0, "DBASE_OLE", std::nullopt, 0},
        {1, "BIO", "Rocket Raccoon is a ", 976},
        {2, "BLOB", "zxc", 3},
    };
    Opened t("phpxbase/dBaseVII.dbf");
    const auto names = t.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.record) + " " + c.field);
        t.table->First();
        for (int r = 0; r < c.record; ++r) t.table->Next();
        const int field = static_cast<int>(std::find(names.begin(), names.end(), c.field) - names.begin());
        std::string out;
        const bool present = t.table->Fields(field).GetContents(out);
        ASSERT_EQ(present, c.head.has_value());
        if (!present) continue;
        EXPECT_EQ(out.rfind(*c.head, 0), 0u) << out.substr(0, 40);
        EXPECT_EQ(out.size(), c.size);
    }
}

}  // namespace
