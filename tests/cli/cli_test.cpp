// The command-line tool as a user runs it: exit codes, messages on stderr,
// and pages written where asked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/dbf_builder.h"
#include "support/page_over_table.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

TEST(Cli, MissingTableFailsWithTheEngineMessageAndWritesNothing) {
    TempDir dir;
    const std::string table = (dir / "nosuch.dbf").string();
    const ToolRun r = callTool({table, dir / "p.html"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "veltrano-publish: " + table + ": The table file does not exist.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));
}

TEST(Cli, RefusesAPageThatIsTheTableOrAFileOfItAndChangesNothing) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const PageOverTableCase& c : pageOverTableCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeTablesWithCompanions(dir.path());
        const auto before = folderBytes(dir.path());
        const std::string page = (dir / c.page).string();
        const ToolRun r = callTool({dir / c.table, page});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "veltrano-publish: " + page + ": " +
                             (c.otherReason ? c.otherReason
                                            : "The file holds the data of a table; an output never replaces it.") +
                             "\n");
        EXPECT_EQ(filesChangedSince(before, dir.path()), std::vector<std::string>());
    }
}

TEST(Cli, APageBesideItsTableUnderTheTablesNameIsReplaced) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    writeTablesWithCompanions(dir.path());
    for (const char* table : {"t.dbf", "memotest.dbf", "tv.txt", "goods.db"}) {
        SCOPED_TRACE(table);
        const std::filesystem::path page = (dir / table).replace_extension(".html");
        writeFile(page, "old page");
        const ToolRun r = callTool({dir / table, page});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(readFile(page).starts_with("<!DOCTYPE HTML PUBLIC"));
    }
}

// Whatever goes wrong, the tool ends with a message and status 1, never
// with an abort. (Running out of memory is tried under caps of every size
// by the failing-table tests.)
TEST(Cli, EveryFailureEndsInAMessage) {
    TempDir dir;
    const std::filesystem::path gone = dir / "gone";
    struct Case {
        const char* name;
        std::string before, arguments;
        std::string err;
    };
    const Case cases[] = {
        {"empty table name", "", "'' " + quoted(dir / "p.html"), "veltrano-publish: Table1: Missing TableName property\n"},
        {"working folder deleted", "mkdir " + quoted(gone) + " && cd " + quoted(gone) + " && rmdir " + quoted(gone),
         "t.dbf p.html", "veltrano-publish: t.dbf: The working folder cannot be found: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.arguments, c.before);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Cli, ATableNameThatIsNotUtf8IsInTheHeadingByteForByte) {
    TempDir dir;
    // "При.dbf" as a windows-1251 system names it.
    const std::string table = (dir / "\xCF\xF0\xE8.dbf").string();
    writeFile(table, singleValueDbf("A1"));
    const ToolRun r = callTool({table, dir / "p.html"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(readFile(dir / "p.html").find("\xE4\xE0\xED\xED\xFB\xF5 " + table + "</Center></H1>\r\n"),
              std::string::npos);
}

namespace {

// Three records "A1".."A3" in one character field, as a writer leaves them.
std::string threeRecordTable() {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}};
    definition.records = {dbfRecord({"A1  "}), dbfRecord({"A2  "}), dbfRecord({"A3  "})};
    return buildDbf(definition);
}

bool hasCell(const std::string& page, const std::string& text) {
    return page.find("<td>" + text + "</td>") != std::string::npos;
}

}  // namespace

TEST(CliSalvage, PublishesTheIntactRecordsOfADamagedTableAndSaysWhatWasSkipped) {
    const std::string intact = threeRecordTable();
    std::string countTooLarge = intact;
    putLe32(countTooLarge, kDbfRecordCountOffset, 0xFFFFFFFF);
    struct Case {
        const char* name;
        std::string bytes;
        std::string report;  // after "veltrano-publish: TABLE: "
        std::vector<std::string> published;
    };
    const Case cases[] = {
        {"cut inside the last record", intact.substr(0, intact.size() - 3),
         "The table is truncated: its header counts 3 records, but the file holds only 2. "
         "Published the 2 whole records; skipped 1.",
         {"A1", "A2"}},
        {"record count beyond the file", countTooLarge,
         "The table is truncated: its header counts 4294967295 records, but the file holds only 3. "
         "Published the 3 whole records; skipped 4294967292.",
         {"A1", "A2", "A3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string table = (dir / "damaged.dbf").string();
        writeFile(table, c.bytes);

        const ToolRun failed = callTool({table, dir / "plain.html"});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err.rfind("veltrano-publish: " + table + ": The table is truncated:", 0), 0u) << failed.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "plain.html"));

        const ToolRun salvaged = callTool({"--salvage", table, dir / "salvaged.html"});
        EXPECT_EQ(salvaged.exitCode, 2);
        EXPECT_EQ(salvaged.err, "veltrano-publish: " + table + ": " + c.report + "\n");
        const std::string page = readFile(dir / "salvaged.html");
        for (const char* name : {"A1", "A2", "A3"}) {
            const bool expected = std::find(c.published.begin(), c.published.end(), name) != c.published.end();
            EXPECT_EQ(hasCell(page, name), expected) << name;
        }
        EXPECT_NE(page.find("</HTML>\r\n"), std::string::npos);
    }
}

TEST(CliSalvage, AParadoxTableWhoseChainWasCutFailsOrPublishesEveryRecord) {
    SKIP_WITHOUT_REAL_TABLES();
    // 224 records in 8 blocks chained in file order; block 1's link zeroed
    // left a chain of its 28 records, published with exit 0.
    TempDir dir;
    const std::string table = (dir / "ORDERS.DB").string();
    std::string bytes = readFile(realTablesDir() / "paradoxdriver" / "db" / "ORDERS.DB");
    writeFile(table, bytes);
    ASSERT_EQ(callTool({table, dir / "intact.html"}).exitCode, 0);
    putLe16(bytes, 2048 + paradox::at::kNextBlock, 0);
    std::filesystem::remove(table);
    writeFile(table, bytes);
    const std::string problem =
        "The table is damaged: 7 data blocks in use are not reached by the block chain (blocks 2-8).";

    writeFile(dir / "old.html", "old page");
    const ToolRun failed = callTool({table, dir / "old.html"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "veltrano-publish: " + table + ": " + problem + "\n");
    EXPECT_EQ(readFile(dir / "old.html"), "old page");

    const ToolRun salvaged = callTool({"--salvage", table, dir / "salvaged.html"});
    EXPECT_EQ(salvaged.exitCode, 2);
    EXPECT_EQ(salvaged.err,
              "veltrano-publish: " + table + ": " + problem + " Published their 196 records after those of the chain.\n");
    EXPECT_EQ(readFile(dir / "salvaged.html"), readFile(dir / "intact.html")) << "the chain and the lost blocks lie in file order";
}

TEST(CliSalvage, AnIntactTablePublishesAsWithoutIt) {
    TempDir dir;
    const std::string table = (dir / "intact.dbf").string();
    writeFile(table, threeRecordTable());
    const ToolRun plain = callTool({table, dir / "plain.html"});
    const ToolRun salvaged = callTool({"--salvage", table, dir / "salvaged.html"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(salvaged.exitCode, 0);
    EXPECT_EQ(salvaged.err, "");
    EXPECT_EQ(readFile(dir / "salvaged.html"), readFile(dir / "plain.html"));
}

// A memo file gone loses a value in every record: stderr and the report
// count them on one line for the field, and the report by field.
TEST(CliSalvage, ValuesLostToAMissingMemoFileAreCountedOnOneLine) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::string table = (dir / "dbase_83.dbf").string();
    std::filesystem::copy_file(realTablesDir() / "rubydbf" / "dbase_83.dbf", table);
    const std::string line = table + ": The memo file \"" + (dir / "dbase_83.DBT").string() +
                             "\" is missing or cannot be read, so the value's contents are not there (67 values of "
                             "field \"DESC\", the first in record 1). Published those values as null.";
    const ToolRun run =
        callTool({"--salvage", "--format=jsonl", "--report", dir / "report.json", table, dir / "out.jsonl"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "veltrano-publish: " + line + "\n");
    const nlohmann::json report = nlohmann::json::parse(readFile(dir / "report.json"));
    ASSERT_EQ(report.size(), 1U);
    EXPECT_EQ(report[0]["status"], "salvaged");
    EXPECT_EQ(report[0]["records"], 67);
    EXPECT_EQ(report[0]["salvage"]["problems"], nlohmann::json::array({line.substr(table.size() + 2)}));
    EXPECT_EQ(report[0]["salvage"]["values_lost"], nlohmann::json({{"DESC", 67}}));
    EXPECT_EQ(report[0]["salvage"]["lines_skipped"], 0);
    EXPECT_EQ(report[0]["salvage"]["records_recovered"], 67);
    EXPECT_EQ(report[0]["salvage"]["records_lost"], 0);
    EXPECT_EQ(report[0]["salvage"]["bytes_skipped"], nlohmann::json::array());
    EXPECT_NE(readFile(dir / "out.jsonl").find("\"DESC\":null"), std::string::npos);
}

// Records the table counts but the file no longer holds are counted lost,
// and the bytes left unread given as ranges; a packet cut short counts no
// rows, so what it lost is not known.
TEST(CliSalvage, TheReportCountsTheRecordsLostAndTheBytesSkipped) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::string dbf = threeRecordTable();
    const std::string xml = readFile(realTablesDir() / "xml" / "country.xml");
    struct Case {
        const char* name;
        std::string bytes;
        nlohmann::json recovered, lost;  // recovered: null when not known here
        std::uint64_t skippedFrom;       // to the end of the file; 0 when not known here
    };
    const std::size_t dataStart = dbf.size() - 1 - 3 * 5;  // three records of five bytes, then the end mark
    for (const Case& c : {Case{"cut.dbf", dbf.substr(0, dbf.size() - 3), 2, 1, dataStart + 2 * 5},
                          Case{"cut.xml", xml.substr(0, xml.size() / 2), nullptr, nullptr, 0}}) {
        SCOPED_TRACE(c.name);
        writeFile(dir / c.name, c.bytes);
        const ToolRun run = callTool({"--salvage", "--format=jsonl", "--report", dir / "report.json", dir / c.name,
                                      dir / "out.jsonl"});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        const nlohmann::json entry = nlohmann::json::parse(readFile(dir / "report.json"))[0];
        const nlohmann::json& salvage = entry["salvage"];
        EXPECT_EQ(salvage["records_recovered"], entry["records"]);
        if (!c.recovered.is_null()) {
            EXPECT_EQ(entry["records"], c.recovered);
        }
        EXPECT_EQ(salvage["records_lost"], c.lost);
        ASSERT_EQ(salvage["bytes_skipped"].size(), 1u) << salvage.dump();
        EXPECT_EQ(salvage["bytes_skipped"][0]["to"], c.bytes.size());
        if (c.skippedFrom != 0) {
            EXPECT_EQ(salvage["bytes_skipped"][0]["from"], c.skippedFrom);
        } else {
            EXPECT_GT(salvage["bytes_skipped"][0]["from"], 0u);
        }
    }
}

TEST(CliSalvage, DamageThatLeavesNothingToTrustStillFails) {
    TempDir dir;
    std::string bytes = threeRecordTable();
    putLe16(bytes, kDbfHeaderLengthOffset, 0xFFFF);
    const std::string table = (dir / "header.dbf").string();
    writeFile(table, bytes);
    const ToolRun r = callTool({"--salvage", table, dir / "p.html"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("veltrano-publish: " + table + ": The table header is truncated:", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));
}

TEST(CliSalvage, ManyTablesExitWithTheWorstOutcome) {
    TempDir dir;
    const std::string intact = threeRecordTable();
    writeFile(dir / "good.dbf", intact);
    writeFile(dir / "cut.dbf", intact.substr(0, intact.size() - 3));
    const std::string out = (dir / "out").string();
    std::filesystem::create_directory(out);
    const std::string good = (dir / "good.dbf").string(), cut = (dir / "cut.dbf").string();
    EXPECT_EQ(callTool({"--salvage", "-d", out, good, cut}).exitCode, 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "cut.html"));
    EXPECT_EQ(callTool({"--salvage", "-d", out, cut, dir / "missing.dbf", good}).exitCode,
              1);
    EXPECT_EQ(callTool({"-d", out, good, cut}).exitCode, 1);
}

namespace {

// A Paradox table of `records` rows (a 60-letter text and a time) whose
// page is several megabytes; the time of record `badRecord` (from 1) is one
// no writer makes, 0 for none.
std::string largeParadoxTable(int records, int badRecord) {
    namespace px = testing_support::paradox;
    px::TableSpec definition;
    definition.fields = {{0x01, 60, "Text"}, {0x14, 4, "When"}};
    for (int r = 1; r <= records; ++r) {
        if ((r - 1) % 15 == 0) definition.blocks.emplace_back();
        definition.blocks.back().push_back(px::alpha("record " + std::to_string(r) + " " + std::string(45, 'x'), 60) +
                                     px::flipped32(r == badRecord ? 86400000 : r % 86400000));
    }
    return px::buildTable(definition);
}

}  // namespace

TEST(Cli, LargePageGoesToItsFileWholeAndOnlyWhenComplete) {
    TempDir dir;
    const std::string good = (dir / "good.db").string(), bad = (dir / "bad.db").string();
    const std::string page = (dir / "page.html").string();
    writeFile(good, largeParadoxTable(80000, 0));
    writeFile(bad, largeParadoxTable(80000, 70000));

    // The page written while the walk runs is the page built in memory.
    ASSERT_EQ(callTool({good, page}).exitCode, 0);
    engine::TTable table;
    table.SetTableName(good);
    table.Open();
    const page::PageLines inMemory = page::buildPage(table, page::RegionalSettings::fallback());
    ASSERT_GT(inMemory.bytes().size(), 5u << 20) << "the page must be written in more than one piece";
    EXPECT_TRUE(readFile(page) == inMemory.bytes());

    // A walk that fails after megabytes of page keeps the old page whole.
    const std::string before = readFile(page);
    const ToolRun failed = callTool({bad, page});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("of record 70000 holds a time of day outside 0:00 to 24:00."), std::string::npos)
        << failed.err;
    EXPECT_TRUE(readFile(page) == before);
    EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"bad.db", "good.db", "page.html"}));
}

TEST(CliEncoding, TheGuessIsNamedOnStderrAndTheOverrideWinsOverLabelAndGuess) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::string big5 = (realTablesDir() / "dbffile/dbase_not_latin1.dbf").string();
    const ToolRun guessed = callTool({big5, dir / "guessed.html"});
    EXPECT_EQ(guessed.exitCode, 0);
    // One line, naming the table as the tool names it (its clean full path).
    const std::string line = "dbase_not_latin1.dbf: text read as Big5 (950), guessed from its bytes: the table "
                             "names no code page\n";
    EXPECT_EQ(guessed.err.rfind("veltrano-publish: /", 0), 0u) << guessed.err;
    EXPECT_TRUE(guessed.err.ends_with(line)) << guessed.err;
    EXPECT_EQ(std::count(guessed.err.begin(), guessed.err.end(), '\n'), 1);

    // A label the text fits is followed without a word, unless a guess is asked for.
    const std::string russian = (realTablesDir() / "rubydbf/cp1251.dbf").string();
    const ToolRun labelled = callTool({russian, dir / "labelled.html"});
    EXPECT_EQ(labelled.err, "");
    const ToolRun contradicted = callTool({realTablesDir() / "dbasers/cp850.dbf", dir / "cp850.html"});
    EXPECT_NE(contradicted.err.find("text read as cp850, guessed from its bytes: the table names windows-1252, "
                                    "which leaves bytes of its text undefined"),
              std::string::npos)
        << contradicted.err;
    const ToolRun automatic = callTool({"--encoding", "auto", russian, dir / "auto.html"});
    EXPECT_EQ(automatic.err, "");
    EXPECT_EQ(readFile(dir / "auto.html"), readFile(dir / "labelled.html"));

    // Forced: the Big5 table read as windows-1251 is no longer Chinese.
    const ToolRun forced = callTool({"--encoding=windows-1251", big5, dir / "forced.html"});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_EQ(forced.err, "");
    EXPECT_NE(readFile(dir / "forced.html"), readFile(dir / "guessed.html"));
    // Tables published side by side in a folder follow it too.
    ASSERT_EQ(callTool({"--encoding=windows-1251", "-j", "2", "-d", dir / "out", big5, russian}).exitCode, 0);
    EXPECT_EQ(readFile(dir / "out" / "dbase_not_latin1.html"), readFile(dir / "forced.html"));

    // A Paradox table's text too, field names included.
    const std::string roman8 = (realTablesDir() / "paradoxdriver/db/ROMAN8.db").string();
    ASSERT_EQ(callTool({roman8, dir / "roman8.html"}).exitCode, 0);
    ASSERT_EQ(callTool({"--encoding", "cp437", roman8, dir / "roman8-437.html"}).exitCode, 0);
    EXPECT_NE(readFile(dir / "roman8.html"), readFile(dir / "roman8-437.html"));

    const ToolRun unknown = callTool({"--encoding", "no-such-page", big5, dir / "x.html"});
    EXPECT_EQ(unknown.exitCode, 64);
    EXPECT_NE(unknown.err.find("no code page is called \"no-such-page\"\n"), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.html"));
    // A name of any length is cut, as every quoted value is.
    const ToolRun overlong = callTool({"--encoding", std::string(100000, 'x'), big5, dir / "x.html"});
    EXPECT_EQ(overlong.exitCode, 64);
    EXPECT_NE(overlong.err.find("no code page is called \"" + std::string(60, 'x') + "...\"\n"), std::string::npos)
        << overlong.err.size();
    EXPECT_LT(overlong.err.size(), 300u);
}
