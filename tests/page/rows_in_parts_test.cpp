// Walking a table in parts on several threads must build the page a walk
// from the first record to the last builds, byte for byte, and fail with the
// error that walk meets first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "page/page_generator.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace px = testing_support::paradox;

namespace {

// One worker, so the records are taken from first to last; this plan gives the page the others are
// held against.
const page::PartPlan kInOrder{1, 4096, 0};
// Parts of one unit (a record, a block) on more threads than the machine
// may have: every seam between parts is crossed.
const page::PartPlan kTinyParts{3, 1, 0};
// Seven divides neither 60 nor 3000, so parts cut at every seventh unit leave a shorter one at the
// end of such a table.
const page::PartPlan kSmallParts{2, 7, 0};

// The page of a table, or the message of the error that stopped it.
struct Built {
    bool failed = false;
    std::string bytesOrError;
    // Stays 0 when the build fails, so two failures match here and are told apart by their
    // messages alone.
    std::size_t lines = 0;
};

// Opens the table afresh for each call, so no walk inherits state from an earlier one. An error
// from opening and one from walking both land in the result as text. The salvage notes are copied
// only after a page is built; on failure the caller's vector keeps what it held.
Built build(const fs::path& path, const page::PartPlan& plan,
            const page::ProgressFn& progress = {}, const engine::OpenOptions& options = {},
            std::vector<std::string>* salvageNotes = nullptr) {
    engine::TTable table;
    table.SetOpenOptions(options);
    table.SetTableName(path.string());
    Built built;
    try {
        table.Open();
        const page::PageLines lines = page::buildPage(table, page::RegionalSettings::fallback(), progress, plan);
        // The bytes belong to `lines`, which ends with the try block, so they are copied out here.
        built.bytesOrError = std::string(lines.bytes());
        built.lines = lines.lineCount();
        if (salvageNotes) *salvageNotes = table.SalvageNotes();
    } catch (const std::exception& e) {
        built.failed = true;
        built.bytesOrError = e.what();
    }
    return built;
}

// A table that cannot be read is a valid subject too: both walks must then fail with the same
// message. The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both whole
// pages on a mismatch.
void expectSameAsInOrder(const fs::path& path, const page::PartPlan& plan) {
    const Built inOrder = build(path, kInOrder);
    const Built inParts = build(path, plan);
    EXPECT_EQ(inParts.failed, inOrder.failed);
    EXPECT_TRUE(inParts.bytesOrError == inOrder.bytesOrError) << "page or error differs";
    EXPECT_EQ(inParts.lines, inOrder.lines);
}

// Counts the row tags and takes off the header, so 21 tags mean 20 records. The page must have its
// header row: the count is unsigned and would wrap around with no tag at all.
std::size_t rowsOf(const std::string& page) {
    std::size_t rows = 0;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows;
    return rows - 1;  // the header row
}

}  // namespace

TEST(RowsInParts, EveryRealTableGivesThePageOfTheWalkInOrder) {
    SKIP_WITHOUT_REAL_TABLES();
    std::size_t tables = 0;
    for (const auto& entry : fs::recursive_directory_iterator(realTablesDir())) {
        std::string ext = entry.path().extension().string();
        // The parameter is unsigned char because tolower is undefined for negative values, which a
        // plain char above 0x7F can have.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!entry.is_regular_file() || (ext != ".dbf" && ext != ".db")) continue;
        SCOPED_TRACE(entry.path().string());
        expectSameAsInOrder(entry.path(), kTinyParts);
        expectSameAsInOrder(entry.path(), kSmallParts);
        ++tables;
    }
    // Without this, a directory where the extension filter matches nothing would pass with no
    // table compared.
    EXPECT_GT(tables, 70u);
}

TEST(RowsInParts, TextTablesGiveThePageOfTheWalkInOrder) {
    TempDir dir;
    // The last number of each field is its offset, the sum of the widths before it: 12, then 12 +
    // 6 = 18, then 18 + 10 = 28. fixedLine pads its columns to these widths, so the two must
    // change together.
    const std::string fixedSchema =
        "[T]\r\nFILETYPE=FIXED\r\nCHARSET=ancyrr\r\nField1=NAME,CHAR,12,00,00\r\nField2=QTY,NUMBER,06,00,12\r\n"
        "Field3=PRICE,FLOAT,10,02,18\r\nField4=ARRIVED,DATE,10,00,28\r\n";
    const std::string varyingSchema =
        "[T]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=NAME,CHAR,12,00,00\nField2=QTY,NUMBER,06,00,00\n"
        "Field3=WHEN,TIMESTAMP,19,00,00\n";
    // For i = 7 the columns hold "item \xC0" and 7, then 7, 7.17 and 8/8/1999. Each value must fit
    // its column, since the padding lengths are unsigned subtractions. The name has six bytes
    // before the number, so the six digits of 200000 just fill its 12. Every fifth line has no
    // date and stops after the price.
    const auto fixedLine = [](int i) {
        std::string name = "item \xC0" + std::to_string(i);
        name.resize(12, ' ');
        std::string qty = std::to_string(i % 30000);
        std::string price = std::to_string(i % 977) + "." + std::to_string(i % 90 + 10);
        return name + std::string(6 - qty.size(), ' ') + qty + std::string(10 - price.size(), ' ') + price +
               (i % 5 == 0 ? "" : std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/1999");
    };
    // The name carries a separator and further delimiters inside its own delimiters, so a line
    // cannot be split at its commas alone. For i = 7 the line is "a, "7"",7,1/2/2001 10:00:17; for
    // i = 12 both the number and the time are empty.
    const auto varyingLine = [](int i) {
        return "\"a, \"" + std::to_string(i) + "\"\"," + (i % 4 == 0 ? "" : std::to_string(i % 1000)) + "," +
               (i % 3 == 0 ? "" : "1/2/2001 10:00:" + std::to_string(i % 50 + 10));
    };
    struct Case {
        const char* name;
        std::string schema;
        std::string data;
    };
    // The order matters: the loop below fills the data by index, and the damaged table must come
    // last because its files are read again after the cases have run.
    std::vector<Case> cases{{"fixed, CR LF, empty lines, no end to the last", fixedSchema, {}},
                            {"varying, LF, end-of-file mark", varyingSchema, {}},
                            {"damaged in line 2500", varyingSchema, {}}};
    for (int i = 1; i <= 3000; ++i) {
        // An empty line follows every 97th record, so lines and records are not the same count.
        // 3000 is no multiple of 97, so the last record does end without a line break.
        cases[0].data += fixedLine(i) + (i % 97 == 0 ? "\r\n\r\n" : i == 3000 ? "" : "\r\n");
        cases[1].data += varyingLine(i) + "\n";
        cases[2].data += (i == 2500 ? "\"x\",1.5" : varyingLine(i)) + "\n";
    }
    cases[1].data += "\x1A";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "t.txt", c.data);
        writeFile(dir / "t.sch", c.schema);
        expectSameAsInOrder(dir / "t.txt", kTinyParts);
        expectSameAsInOrder(dir / "t.txt", kSmallParts);
    }
    // The files are still those of the last case. The line number must count from the top of the
    // table, not from the start of the part that met the bad value.
    EXPECT_EQ(build(dir / "t.txt", kSmallParts).bytesOrError,
              "Line 2500 of the table gives field QTY the value \"1.5\", which is not a whole "
              "number.\nTable: " +
                  (dir / "t.txt").string());

    // A large table, in parts of the size the tool takes.
    std::string large;
    for (int i = 1; i <= 200000; ++i) large += fixedLine(i) + "\r\n";
    writeFile(dir / "t.txt", large);
    writeFile(dir / "t.sch", fixedSchema);
    expectSameAsInOrder(dir / "t.txt", page::PartPlan{2, 4096, 0});
}

// A mark stops the walk in order, so records beyond it must leave no trace in the page, the error
// or the notes, even if another thread has already read them.
TEST(RowsInParts, DbaseEndOfDataMarkInsideTheCountFailsOrEndsTheSalvagedPageInWhicheverPartItLies) {
    TempDir dir;
    DbfLayout definition;
    definition.fields = {{"N", 'N', 4}, {"NAME", 'C', 6}};
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        // Records 3, 10, 17 and so on, counted from 0, are flagged deleted, which makes the number
        // of rows differ from the number of records.
        definition.records.push_back(
            dbfRecord({std::string(4 - n.size(), ' ') + n, ("row" + n + "   ").substr(0, 6)}, i % 7 == 3 ? '*' : ' '));
    }
    // This record lies behind both marks. The walk in order never gets to it, but a part that
    // starts after the mark can, and whatever it finds there must not reach the result.
    definition.records[40] = std::string(definition.records[40].size(), '\xFF');
    struct Mark {
        std::size_t record;  // from 0
        std::size_t rows;    // the live records before it
    };
    // An end mark in record 24, as a pack that stopped half way leaves it
    // (what follows is left-over bytes), and one in record 1, which opening
    // the table meets already.
    for (const Mark mark : {Mark{23, 23 - 3}, Mark{0, 0}}) {
        const std::string number = std::to_string(mark.record + 1);
        SCOPED_TRACE("end mark in record " + number);
        DbfLayout marked = definition;
        marked.records[mark.record][0] = '\x1A';
        const fs::path path = dir / ("marked" + number + ".dbf");
        writeFile(path, buildDbf(marked));
        const std::string problem = "The table is damaged: record " + number +
                                    " of 60 holds the end-of-data mark (0x1A) in place of its deletion flag.";

        const auto salvage = [&](const page::PartPlan& plan) {
            std::vector<std::string> notes;
            const Built salvaged = build(path, plan, {}, salvaging(), &notes);
            // The whole list is compared, so the damage must be noted exactly once, however many
            // parts run into it. For record 23 the note names records 24-60, as messages count
            // from 1.
            EXPECT_EQ(notes, std::vector<std::string>{problem + " Published the records before it; skipped records " +
                                                      number + "-60."});
            return salvaged;
        };
        const Built salvagedInOrder = salvage(kInOrder);
        ASSERT_FALSE(salvagedInOrder.failed) << salvagedInOrder.bytesOrError;
        EXPECT_EQ(rowsOf(salvagedInOrder.bytesOrError), mark.rows);
        for (const page::PartPlan& plan : {kInOrder, kTinyParts, kSmallParts}) {
            const Built failed = build(path, plan);
            EXPECT_TRUE(failed.failed);
            EXPECT_EQ(failed.bytesOrError, problem + "\nTable: " + path.string());
            const Built salvaged = salvage(plan);
            EXPECT_FALSE(salvaged.failed);
            EXPECT_TRUE(salvaged.bytesOrError == salvagedInOrder.bytesOrError) << "the page differs from the walk in order";
        }
    }
}

TEST(RowsInParts, DamagedRecordsFailWithTheFirstOneInWalkOrder) {
    // Six blocks of 20 records; bad times in record 40 (block 2) and record
    // 90 (block 5). Whichever thread meets block 5 first, the walk in order
    // meets record 40 first, and so must the walk in parts.
    px::TableSpec definition;
    definition.fields = {{0x14, 4, "When"}};
    int record = 0;
    for (int b = 0; b < 6; ++b) {
        definition.blocks.emplace_back();
        for (int r = 0; r < 20; ++r) {
            ++record;
            const bool bad = record == 40 || record == 90;
            // 86400000 is 24 * 60 * 60 * 1000, the first millisecond past the day, and so the
            // smallest value refused. The others run from one second to two minutes after
            // midnight.
            definition.blocks.back().push_back(px::flipped32(bad ? 86400000 : record * 1000));
        }
    }
    TempDir dir;
    writeFile(dir / "times.db", px::buildTable(definition));
    for (const page::PartPlan& plan : {kTinyParts, kSmallParts}) {
        const Built inParts = build(dir / "times.db", plan);
        ASSERT_TRUE(inParts.failed);
        EXPECT_EQ(inParts.bytesOrError, "The table is damaged: field 1 (\"When\") of record 40 holds a time of day "
                                         "outside 0:00 to 24:00.\nTable: " +
                                             (dir / "times.db").string());
    }
}

TEST(RowsInParts, ProgressRisesToTheRecordsDone) {
    TempDir dir;
    DbfLayout definition;
    definition.fields = {{"F", 'C', 1}};
    const std::size_t records = 200000;
    definition.records.assign(records, dbfRecord({"x"}));
    writeFile(dir / "many.dbf", buildDbf(definition));
    // The callback appends without a lock, so the test relies on reports coming one at a time even
    // though two threads do the work.
    std::vector<std::uint64_t> reports;
    const Built inParts =
        build(dir / "many.dbf", page::PartPlan{2, 4096, 0}, [&](std::uint64_t done) { reports.push_back(done); });
    ASSERT_FALSE(inParts.failed) << inParts.bytesOrError;
    EXPECT_EQ(rowsOf(inParts.bytesOrError), records);
    // One report as each step of records is passed, then the exact total.
    ASSERT_EQ(reports.size(), records / page::kProgressStep + 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // Report i must lie from i + 1 steps up to, but not including, i + 2. A report may overshoot
    // its step, but no step is skipped or reported twice. The closing total is left out, as it
    // need not fall in such a range.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_GE(reports[i], (i + 1) * page::kProgressStep);
        EXPECT_LT(reports[i], (i + 2) * page::kProgressStep);
    }
    EXPECT_EQ(reports.back(), records);
}

// A page streamed to its file hands each large part to the sink as it is,
// after the bytes waiting before it; small parts, and a page held in
// memory, take copies.
TEST(RowsInParts, LargePartsGoToTheStreamedPagesSinkUncopied) {
    std::string part(100000, 'r');
    part += "\r\n";
    page::PageLines built;
    built.appendLines(part, 1);

    // A piece is only valid during the call: its bytes and where they were.
    std::vector<std::pair<std::string, const char*>> pieces;
    page::PageLines streamed;
    // The piece size of 1 MB is far above the 100,008 bytes appended here, so a full buffer cannot
    // be what sends the pieces below; only the large part can.
    streamed.streamTo([&](std::string_view piece) { pieces.emplace_back(piece, piece.data()); }, 1 << 20);
    streamed.appendLines("<tr>\r\n", 1);
    streamed.appendLinesOf(built);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].first, "<tr>\r\n");
    // The same address shows that the sink was given the bytes of `built` themselves. This holds
    // only while `built` is alive and unchanged.
    EXPECT_EQ(pieces[1].second, built.bytes().data());
    EXPECT_TRUE(pieces[1].first == part);
    EXPECT_EQ(streamed.lineCount(), 2u);
    EXPECT_TRUE(streamed.bytes().empty());

    page::PageLines small;
    small.appendLines("<td>1</td>\r\n", 1);
    streamed.appendLinesOf(small);
    // The 12 bytes of the small part wait in the page instead of becoming a third piece.
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(streamed.bytes(), "<td>1</td>\r\n");

    page::PageLines held;
    held.appendLines("<tr>\r\n", 1);
    held.appendLinesOf(built);
    EXPECT_TRUE(held.bytes() == "<tr>\r\n" + part);
    EXPECT_EQ(held.lineCount(), 2u);
}

TEST(RowsInParts, StreamedPageInPartsIsThePageInOrderAndFailuresOnTheWayStopIt) {
    TempDir dir;
    DbfLayout definition;
    definition.fields = {{"N", 'N', 6}, {"TEXT", 'C', 40}};
    const int records = 70000;
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        // Number and letter both change from record to record, so a row lost, doubled or out of
        // place changes the page.
        definition.records.push_back(dbfRecord({std::string(6 - n.size(), ' ') + n, std::string(40, static_cast<char>('a' + i % 26))}));
    }
    const fs::path path = dir / "many.dbf";
    writeFile(path, buildDbf(definition));
    // One open table serves every walk below, so each must start again at the first record,
    // including those that follow a walk stopped by an exception.
    engine::TTable table;
    table.SetTableName(path.string());
    table.Open();
    const page::PartPlan inParts{2, 4096, 0};
    const std::string inOrder(page::buildPage(table, page::RegionalSettings::fallback(), {}, kInOrder).bytes());

    // Streams the page in pieces of 256 KB: the bytes written, or the
    // message of the failure that stopped it. `sinkFailsAt`: the piece
    // whose write fails; `progressFails`: whether the first report does.
    const auto stream = [&](std::size_t sinkFailsAt, bool progressFails) {
        std::string written;
        std::size_t pieces = 0;
        page::PageLines lines;
        lines.streamTo(
            [&](std::string_view piece) {
                // Pieces are counted from 1, so 0 stands for a sink that never fails.
                if (++pieces == sinkFailsAt) throw std::runtime_error("the disk is full");
                written += piece;
            },
            256 << 10);
        try {
            page::appendPage(lines, table, page::RegionalSettings::fallback(),
                             [&](std::uint64_t) {
                                 if (progressFails) throw std::runtime_error("the progress line failed");
                             },
                             inParts);
            // Passes on the bytes still waiting at the end, without which the written page would
            // lack its tail. It stays inside the try because the sink can fail on this last piece
            // too.
            lines.handOn();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return written;
    };
    EXPECT_TRUE(stream(0, false) == inOrder) << "the streamed page differs from the page in order";
    // The page must be long enough to have a fifth piece, or nothing would throw. The TEXT column
    // alone gives 70000 * 40 = 2,800,000 bytes, over ten times the piece size of 262,144.
    for (const std::size_t piece : {1, 2, 5}) EXPECT_EQ(stream(piece, false), "the disk is full") << piece;
    EXPECT_EQ(stream(0, true), "the progress line failed");
}
