// The exports of a large table are converted in parts on several threads,
// with the cells of the common stored forms read straight from the record's
// bytes. Both must give exactly what the general path gives (every value
// read() through the table, in order): the same CSV and JSON bytes, the same
// database rows, the same notes, and the error that walk meets first.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/salvage.h"
#include "engine/table_output_rules.h"
#include "export/sqlite_database.h"
#include "export/text_writers.h"
#include "support/binary_edge_tables.h"
#include "support/dbf_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const exports::ExportPlan kGeneral{{1, 4096, 0}, false};
const exports::ExportPlan kDirectInOrder{{1, 4096, 0}, true};
// Parts of one unit on more threads than the machine may have: every seam
// between parts is crossed.
const exports::ExportPlan kTinyParts{{3, 1, 0}, true};
const exports::ExportPlan kSmallParts{{2, 7, 0}, true};

enum class Format { Csv, Jsonl, Sqlite };

struct Exported {
    bool failed = false;
    // The text export, or for SQLite every cell of the table with its
    // storage class; or the message of the error that stopped it.
    std::string bytesOrError;
    std::vector<std::string> notes;
};

std::string databaseCells(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string cells;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            cells += std::to_string(sqlite3_column_type(s, i)) + ':';
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
            if (bytes) cells.append(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            cells += '|';
        }
        cells += '\n';
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return cells;
}

Exported exportOf(const fs::path& table, Format format, const exports::ExportPlan& plan,
                  const engine::OpenOptions& options = {}) {
    Exported exported;
    TempDir dir;
    try {
        engine::TTable t;
        t.SetOpenOptions(options);
        t.SetTableName(table.string());
        t.Open();
        if (format == Format::Sqlite) {
            exports::SqliteDatabase database((dir / "t.sqlite").string(), engine::TableOutputRules({}));
            exported.notes = exports::exportTable(t, "t", database, {}, plan);
            database.commit();
            exported.bytesOrError = databaseCells(dir / "t.sqlite");
            return exported;
        }
        const exports::ByteSink sink = [&exported](std::string_view piece) { exported.bytesOrError += piece; };
        std::unique_ptr<exports::ExportWriter> writer;
        if (format == Format::Csv)
            writer = std::make_unique<exports::CsvWriter>(sink);
        else
            writer = std::make_unique<exports::JsonLinesWriter>(sink);
        exported.notes = exports::exportTable(t, "t", *writer, {}, plan);
    } catch (const std::exception& e) {
        exported.failed = true;
        // The database's own folder differs from export to export.
        exported.bytesOrError = e.what();
        const std::string folder = dir.path().string();
        if (const std::size_t at = exported.bytesOrError.find(folder); at != std::string::npos)
            exported.bytesOrError.replace(at, folder.size(), "DIR");
    }
    return exported;
}

void expectSameAsGeneralPath(const fs::path& table, const engine::OpenOptions& options = {}) {
    for (const Format format : {Format::Csv, Format::Jsonl, Format::Sqlite}) {
        SCOPED_TRACE(format == Format::Csv ? "csv" : format == Format::Jsonl ? "jsonl" : "sqlite");
        const Exported general = exportOf(table, format, kGeneral, options);
        for (const exports::ExportPlan& plan : {kDirectInOrder, kTinyParts, kSmallParts}) {
            const Exported other = exportOf(table, format, plan, options);
            EXPECT_EQ(other.failed, general.failed);
            EXPECT_TRUE(other.bytesOrError == general.bytesOrError)
                << "differs (" << plan.parts.threads << " threads, " << plan.parts.recordsPerPart << " per part)";
            EXPECT_EQ(other.notes, general.notes);
        }
    }
}

}  // namespace

TEST(ExportsInParts, EveryRealDbaseAndParadoxTableGivesTheGeneralPathsExport) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<fs::path> tables = realTableFiles(".dbf");
    for (const fs::path& table : realTableFiles(".db")) tables.push_back(table);
    // Some real tables come without their memo files.
    for (const fs::path& table : tables) {
        SCOPED_TRACE(table.string());
        expectSameAsGeneralPath(table, salvaging());
    }
    EXPECT_GT(tables.size(), 70u);
}

TEST(ExportsInParts, StoredFormsAtTheirEdgesGiveTheGeneralPathsCells) {
    TempDir dir;
    DbfLayout definition;
    definition.languageId = 0xC9;  // windows-1251
    definition.fields = {{"NAME", 'C', 7}, {"SMALL", 'N', 4}, {"WHOLE", 'N', 9}, {"PRICE", 'N', 8, 2},
                         {"WIDE", 'N', 20, 3}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
    // Texts a CSV cell must quote and a JSON string escape, letters of the
    // code page, blanks, blanks before a NUL that ends the text; numbers
    // blank, bare, signed, zeros before the
    // digits or a signed zero, a fraction in a whole field (of zeros or
    // not), too large for the field's kind, more digits than a double
    // holds, in exponent form; dates blank and impossible; every logical.
    const std::vector<std::string> names = {"plain  ", "a,b    ", "\"q\"    ", "\xC0\xDF\xE0\xFF   ", "       ",
                                            "back\\  ", "\x01\x7F     ", "cr\r\nlf ", std::string("ab \0 cd", 7)};
    const std::vector<std::string> small = {"  12", "    ", "-999", "9999", " 1.5", "   -", "0012", "  -0", "-007"};
    const std::vector<std::string> whole = {"123456789", "     -0.5", "        0", "         ", "  1.2e+03",
                                            "-12345678", " -0000042", "   -42.00", "     42.0", "     -0.0"};
    const std::vector<std::string> prices = {"   12.50", "    -.25", "      5.", "        ", " 1,5    ", "99999.99"};
    const std::vector<std::string> wide = {"1234567890123456.789", "                 0.5",
                                           " -00000000000012.500", "                    "};
    const std::vector<std::string> days = {"20240229", "        ", "20240230", "2024ab01", "00010101"};
    const std::vector<std::string> oks = {"T", "f", "Y", "n", "?", " "};
    for (std::size_t i = 0; i < 300; ++i)
        definition.records.push_back(dbfRecord({names[i % names.size()], small[i % small.size()],
                                                whole[i % whole.size()], prices[i % prices.size()],
                                                wide[i % wide.size()], days[i % days.size()], oks[i % oks.size()]},
                                               i % 11 == 5 ? '*' : ' '));
    writeFile(dir / "edges.dbf", buildDbf(definition));
    expectSameAsGeneralPath(dir / "edges.dbf");
    // Deleted records among the live ones or alone: the parts that hold
    // none of them give no rows, the others theirs, in the walk's order.
    for (const engine::DeletedRecords deleted : {engine::DeletedRecords::Marked, engine::DeletedRecords::Only}) {
        engine::OpenOptions options;
        options.deleted = deleted;
        expectSameAsGeneralPath(dir / "edges.dbf", options);
    }

    // An end-of-data mark inside the counted records: the same error,
    // whichever part meets it.
    definition.records[150][0] = '\x1A';
    writeFile(dir / "marked.dbf", buildDbf(definition));
    expectSameAsGeneralPath(dir / "marked.dbf");
    EXPECT_TRUE(exportOf(dir / "marked.dbf", Format::Csv, kTinyParts).failed);
}

TEST(ExportsInParts, BinaryFormsAtTheirEdgesGiveTheGeneralPathsCells) {
    TempDir dir;
    writeFile(dir / "edges.db", paradoxBinaryEdges());
    writeFile(dir / "edges.dbf", foxProBinaryEdges());
    for (const fs::path& table : {dir / "edges.db", dir / "edges.dbf"}) {
        SCOPED_TRACE(table.string());
        EXPECT_FALSE(exportOf(table, Format::Csv, kGeneral).failed);
        expectSameAsGeneralPath(table);
    }
    // Damage is left to read(): the same error, whichever walk meets it.
    for (const std::string& damaged : damagedParadoxTimes()) {
        writeFile(dir / "damaged.db", damaged);
        EXPECT_TRUE(exportOf(dir / "damaged.db", Format::Jsonl, kTinyParts).failed);
        expectSameAsGeneralPath(dir / "damaged.db");
    }
}
