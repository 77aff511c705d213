// Every Paradox table among the real table files, read through the table
// component, against the dump an independent reader (pxlib) made of it:
// field names and kinds, record count and order, and every value.
//
// The encrypted tables are read with their password, which pxlib does not
// need; without it or with another they are refused.
//
// Where the dump is known to be wrong (see SOURCES.md beside the tables),
// the expected value is given here with the reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.h"
#include "engine/calendar.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "engine/code_pages/code_page.h"
#include "support/dumped_contents.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::Value;
using nlohmann::json;

std::vector<fs::path> realParadoxTables() { return testing_support::realTableFiles(".db"); }

fs::path dumpOf(const fs::path& table) {
    return table.parent_path() / (table.stem().string() + ".pxlib.json");
}

json loadDump(const fs::path& table) { return json::parse(testing_support::readFile(dumpOf(table))); }

bool isEncrypted(const fs::path& table) { return loadDump(table).at("header").at("encryption") != 0; }

// The password of the three encrypted tables: their headers all hold its
// checksum, 0x0A25E09A.
constexpr std::string_view kRealTablesPassword = "123";

engine::OpenOptions withPassword(std::string_view password) {
    engine::OpenOptions options;
    options.password = std::make_shared<const vel::Secret>(password);
    return options;
}

std::string relativeName(const fs::path& table) {
    return fs::relative(table, testing_support::realTablesDir()).generic_string();
}

engine::TFieldType kindOfDumpType(const std::string& type) {
    static const std::map<std::string, engine::TFieldType> kinds = {
        {"alpha", engine::ftString},     {"date", engine::ftDate},         {"short", engine::ftSmallint},
        {"long", engine::ftInteger},     {"money", engine::ftCurrency},    {"number", engine::ftFloat},
        {"logical", engine::ftBoolean},  {"memo", engine::ftMemo},         {"binary", engine::ftBlob},
        {"fmtmemo", engine::ftFmtMemo},  {"ole", engine::ftParadoxOle},    {"graphic", engine::ftGraphic},
        {"time", engine::ftTime},        {"timestamp", engine::ftDateTime}, {"autoinc", engine::ftAutoInc},
        {"bcd", engine::ftBCD},          {"bytes", engine::ftBytes},
    };
    return kinds.at(type);
}

// pxlib writes years before 1 the historical way (no year 0: 2 BC is
// "-002"); the engine's dates count astronomically (2 BC is year -1).
engine::CivilDate parseDumpDate(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day), 3) << text;
    return {year < 0 ? year + 1 : year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::int32_t parseDumpTime(const std::string& text) {
    unsigned h = 0, m = 0, s = 0, ms = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%u:%u:%u.%u", &h, &m, &s, &ms), 4) << text;
    return static_cast<std::int32_t>(((h * 60 + m) * 60 + s) * 1000 + ms);
}

// A decimal text as the 4-decimal fixed-point value, rounded half away from
// zero; nullopt when the text is no plain decimal number.
std::optional<std::int64_t> parseDecimal(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::int64_t value = 0;
    int decimals = -1;
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals < 4) {
                value = value * 10 + (c - '0');
                if (decimals >= 0) ++decimals;
            } else if (decimals == 4) {
                roundUp = c >= '5';
                decimals = 5;
            }
        } else {
            return std::nullopt;
        }
    }
    for (int d = std::max(decimals, 0); d < 4; ++d) value *= 10;
    if (roundUp) ++value;
    return negative ? -value : value;
}

// A value the dump gets wrong, with what the table really holds.
struct KnownDumpFault {
    std::string table;
    std::size_t record;
    std::string field;
    std::optional<std::int64_t> bcdTimes10000;  // nullopt: null
    std::string reason;
};

const std::vector<KnownDumpFault>& knownDumpFaults() {
    static const std::vector<KnownDumpFault> faults = {
        // pxlib formats BCD through a double: 32-decimal values turn into
        // garbage after about 17 digits (the digits on disk are 0.123...).
        {"paradoxdriver/fields/bcd.db", 0, "C", 1230, "pxlib BCD text garbled"},
        {"paradoxdriver/fields/bcd.db", 1, "C", -1230, "pxlib BCD text garbled"},
        {"paradoxdriver/fields/bcd.db", 2, "C", 9999, "pxlib BCD text garbled"},
        {"paradoxdriver/db/fields.db", 0, "B", 1000, "pxlib BCD text garbled"},
        // The blank BCD stored as the scale byte 0x06 and zeros: pxlib
        // prints "-????...", the table means no value.
        {"rparadox/TypSammlung.DB", 1, "BCD", std::nullopt, "blank BCD"},
    };
    return faults;
}

const KnownDumpFault* findDumpFault(const std::string& table, std::size_t record, const std::string& field) {
    for (const KnownDumpFault& fault : knownDumpFaults())
        if (fault.table == table && fault.record == record && fault.field == field) return &fault;
    return nullptr;
}

// Tables whose text the dump decoded with an encoding other than the one
// the header names; their text values are not compared, except where the
// engine finds that encoding too (ROMAN8.db: HP Roman-8 from its sort order).
bool dumpOverridesEncoding(const std::string& name, const json& dump) {
    if (name == "paradoxdriver/db/ROMAN8.db") return false;
    return dump.at("encoding_source") != "header code page";
}

void expectValueMatchesDump(const std::string& type, const Value& value, const json& dumped,
                            bool compareText) {
    if (dumped.is_null()) {
        EXPECT_TRUE(value.isNull());
        return;
    }
    ASSERT_EQ(value.state, Value::State::Present) << dumped.dump();
    if (type == "alpha") {
        if (compareText) {
            EXPECT_EQ(value.text, dumped.get<std::string>());
        }
    } else if (type == "short" || type == "long" || type == "autoinc") {
        EXPECT_EQ(value.integer, dumped.get<std::int64_t>());
    } else if (type == "number" || type == "money") {
        EXPECT_EQ(value.number, dumped.get<double>());
    } else if (type == "logical") {
        EXPECT_EQ(value.integer, dumped.get<bool>() ? 1 : 0);
    } else if (type == "date") {
        const engine::CivilDate expected = parseDumpDate(dumped.get<std::string>());
        EXPECT_EQ(value.date.year, expected.year);
        EXPECT_EQ(value.date.month, expected.month);
        EXPECT_EQ(value.date.day, expected.day);
    } else if (type == "time") {
        EXPECT_EQ(value.msOfDay, parseDumpTime(dumped.get<std::string>()));
    } else if (type == "timestamp") {
        const std::string text = dumped.get<std::string>();
        const std::size_t t = text.find('T');
        const engine::CivilDate expected = parseDumpDate(text.substr(0, t));
        EXPECT_EQ(value.date.year, expected.year);
        EXPECT_EQ(value.date.month, expected.month);
        EXPECT_EQ(value.date.day, expected.day);
        EXPECT_EQ(value.msOfDay, parseDumpTime(text.substr(t + 1)));
    } else if (type == "bcd") {
        const std::optional<std::int64_t> expected = parseDecimal(dumped.get<std::string>());
        ASSERT_TRUE(expected.has_value()) << "dump text " << dumped << " needs an entry in knownDumpFaults";
        EXPECT_EQ(value.integer, *expected);
    }
    // Memo, BLOB and bytes kinds: only "has content" counts, checked above.
}

// The contents of a memo, BLOB or bytes field against the dump: pxlib gives
// memo text as text, every other kind as bytes. Formatted memos are text
// here, decoded with the table's code page.
void expectContentsMatchDump(engine::TField& field, const json& dumped, int codePage, bool compareText) {
    std::string ours;
    const bool present = field.GetContents(ours);
    if (dumped.is_null()) {
        EXPECT_FALSE(present);
        return;
    }
    ASSERT_TRUE(present);
    if (dumped.is_string()) {
        if (compareText) testing_support::expectSameContents(ours, dumped.get<std::string>());
        return;
    }
    const bool text = engine::isTextMemoKind(field.DataType());
    testing_support::expectContentsMatchDumpedBytes(
        ours, dumped,
        [&](const std::string& bytes) { return text ? engine::CodePage::get(codePage).toUtf8(bytes) : bytes; },
        !text);
}

class RealParadoxTable : public ::testing::TestWithParam<fs::path> {};

TEST_P(RealParadoxTable, AgreesWithTheIndependentDump) {
    const fs::path path = GetParam();
    const std::string name = relativeName(path);
    const json dump = loadDump(path);
    const bool compareText = !dumpOverridesEncoding(name, dump);
    const std::string encoding = dump.at("encoding").get<std::string>();  // "CP437", "HP-ROMAN8"
    const int codePage = encoding.rfind("CP", 0) == 0 ? std::stoi(encoding.substr(2)) : 0;

    engine::TTable table;
    table.SetTableName(path.string());
    if (isEncrypted(path)) table.SetOpenOptions(withPassword(kRealTablesPassword));
    table.Open();

    const json& fields = dump.at("fields");
    ASSERT_EQ(table.FieldCount(), static_cast<int>(fields.size()));
    for (int i = 0; i < table.FieldCount(); ++i) {
        const json& field = fields[static_cast<std::size_t>(i)];
        if (compareText) {
            EXPECT_EQ(table.Fields(i).FieldName(), field.at("name").get<std::string>());
        }
        EXPECT_EQ(table.Fields(i).DataType(), kindOfDumpType(field.at("type"))) << field.at("name");
    }

    const json& records = dump.at("records");
    ASSERT_EQ(table.RecordCountHint(), records.size());
    std::size_t recordIndex = 0;
    for (table.First(); !table.Eof(); table.Next(), ++recordIndex) {
        ASSERT_LT(recordIndex, records.size()) << "more records than the dump";
        for (int i = 0; i < table.FieldCount(); ++i) {
            const std::string fieldName = fields[static_cast<std::size_t>(i)].at("name");
            const std::string type = fields[static_cast<std::size_t>(i)].at("type");
            SCOPED_TRACE(name + " record " + std::to_string(recordIndex) + " field " + fieldName);
            const Value& value = table.Fields(i).GetValue();
            if (const KnownDumpFault* fault = findDumpFault(name, recordIndex, fieldName)) {
                SCOPED_TRACE(fault->reason);
                if (fault->bcdTimes10000) {
                    ASSERT_EQ(value.state, Value::State::Present);
                    EXPECT_EQ(value.integer, *fault->bcdTimes10000);
                } else {
                    EXPECT_TRUE(value.isNull());
                }
                continue;
            }
            const json& dumped = records[recordIndex][static_cast<std::size_t>(i)];
            expectValueMatchesDump(type, value, dumped, compareText);
            if (engine::hasContents(table.Fields(i).DataType()))
                expectContentsMatchDump(table.Fields(i), dumped, codePage, compareText);
        }
    }
    EXPECT_EQ(recordIndex, records.size());
}


std::string testNameOf(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = relativeName(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pxlib, RealParadoxTable, ::testing::ValuesIn(realParadoxTables()), testNameOf);
// Without the real tables there are no cases; AreFound says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealParadoxTable);

TEST(RealParadoxTables, AreFound) {
    SKIP_WITHOUT_REAL_TABLES();
    // Guards the folder walk: a moved folder must not silently test nothing.
    EXPECT_GE(realParadoxTables().size(), 31u);
}

TEST(RealParadoxTables, EncryptedTablesOpenOnlyWithTheirPassword) {
    SKIP_WITHOUT_REAL_TABLES();
    struct Case {
        std::optional<std::string_view> password;
        engine::EngineStatus status;
        std::string_view says;
    };
    // An empty password is no password; "1234" and "12" differ from it by a
    // letter, "123 " by a blank.
    const Case cases[] = {
        {std::nullopt, engine::EngineStatus::NeedsPassword, "needs a password"},
        {"", engine::EngineStatus::NeedsPassword, "needs a password"},
        {"1234", engine::EngineStatus::WrongPassword, "password given does not open"},
        {"12", engine::EngineStatus::WrongPassword, "password given does not open"},
        {"123 ", engine::EngineStatus::WrongPassword, "password given does not open"},
    };
    int encrypted = 0;
    for (const fs::path& path : realParadoxTables()) {
        if (!isEncrypted(path)) continue;
        ++encrypted;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.password.value_or("(none)")));
            engine::TTable table;
            table.SetTableName(path.string());
            if (c.password) table.SetOpenOptions(withPassword(*c.password));
            try {
                table.Open();
                ADD_FAILURE() << path << " opened";
            } catch (const engine::EDBEngineError& e) {
                EXPECT_EQ(e.status(), c.status) << path;
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
                if (c.password && !c.password->empty()) {
                    EXPECT_EQ(std::string(e.what()).find(*c.password), std::string::npos) << e.what();
                }
            }
            EXPECT_FALSE(table.Active());
        }
    }
    EXPECT_EQ(encrypted, 3);
}

}  // namespace
