// Salvage: opened to salvage, the dBASE, Paradox and XML drivers step around
// a damaged tail, a broken block chain, a count the records contradict or
// what is no row, hand out exactly the intact records and note what they
// left out or added; opened without, the same damage still fails the
// opening (or the walk) with the same problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/value_description.h"

namespace {

namespace fs = std::filesystem;
namespace px = testing_support::paradox;
using testing_support::putLe16;
using testing_support::putLe32;

// The text of field 0 in every record the driver walks.
std::vector<std::string> firstFieldTexts(engine::TableDriver& driver) {
    // Walks from first() until first() or next() returns false, so an empty table gives an empty
    // vector. Damage met only during the walk leaves here as an exception, which checkSalvage
    // counts on.
    std::vector<std::string> texts;
    engine::Value value;
    for (bool more = driver.first(); more; more = driver.next()) {
        driver.read(0, value);
        texts.emplace_back(value.text);
    }
    return texts;
}

// One way to damage a table and what must come of it. Each case starts from a fresh copy of the
// intact bytes, so it states its whole damage.
struct Case {
    const char* label;
    std::function<void(std::string& file)> damage;
    std::vector<std::string> kept;   // field 0 of the records salvage publishes
    std::vector<std::string> notes;  // the first is also the error without salvage
};

// The damaged copies are opened as any table is: the file name's extension
// and the bytes choose the driver.
void checkSalvage(const std::string& intact, const char* fileName, const std::vector<Case>& cases) {
    testing_support::TempDir dir;
    const fs::path path = dir / fileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = intact;
        c.damage(file);
        // All cases share one path, so the copy of the last case goes first. On the first pass
        // nothing is there, and fs::remove then just returns false.
        fs::remove(path);
        testing_support::writeFile(path, file);

        const auto driver = testing_support::openTableDriver(path.string(), testing_support::salvaging());
        // The walk has to come before the notes are read: the driver can meet damage, and note it,
        // while it goes from record to record.
        EXPECT_EQ(firstFieldTexts(*driver), c.kept);
        EXPECT_EQ(driver->salvageNotes().lines(), c.notes);

        // The walk belongs inside the try, because some damage fails only then. The temporary
        // driver lives until the whole expression ends, so the reference passed on stays valid.
        try {
            firstFieldTexts(*testing_support::openTableDriver(path.string()));
            ADD_FAILURE() << "read without salvage";
        } catch (const engine::EDBEngineError& e) {
            const std::string message = e.what();
            // Guards the front() below, which is undefined on an empty vector. Being fatal, it
            // leaves checkSalvage, and the cases after this one do not run.
            ASSERT_FALSE(c.notes.empty());
            // rfind with position 0 tests for a prefix. The first line of the error is the bare
            // problem, while the note goes on with what was published: "... but the file has only
            // 3 blocks." against "... but the file has only 3 blocks. Published the records of the
            // 2 blocks before it ...".
            EXPECT_EQ(c.notes.front().rfind(message.substr(0, message.find('\n')), 0), 0u) << message;
            EXPECT_NE(message.find("\nTable: " + path.string()), std::string::npos) << message;
        }
    }
}

// Every record of the table at `path`, each value described.
// Every record of the table at `path`, opened with `options`, and what
// salvage noted.
std::vector<std::vector<std::string>> describeAllRecords(const fs::path& path, const engine::OpenOptions& options = {},
                                                         std::vector<std::string>* notes = nullptr) {
    engine::TTable table;
    table.SetOpenOptions(options);
    table.SetTableName(path.string());
    table.Open();
    std::vector<std::vector<std::string>> records = testing_support::describeRecords(table);
    // Read after the walk in describeRecords, so what the walk noted is included; with a null
    // `notes` the caller gets just the records.
    if (notes) *notes = table.SalvageNotes();
    return records;
}

}  // namespace

// Two steps are pinned down: the chain is followed up to a link or block that cannot be used, then
// the blocks in use it did not reach are added in file order. With the link of block 2 broken, a1
// to b2 come from the chain and c1, c2 from block 3 as a lost block.
TEST(Salvage, ParadoxKeepsTheChainUpToItsFirstDamagedLinkAndTheBlocksInUseItLost) {
    // Three blocks of two records each, chained 1 -> 2 -> 3.
    px::TableSpec definition;
    definition.fields = {{0x01, 4, "Name"}};
    definition.blocks = {{px::alpha("a1", 4), px::alpha("a2", 4)},
                   {px::alpha("b1", 4), px::alpha("b2", 4)},
                   {px::alpha("c1", 4), px::alpha("c2", 4)}};
    const std::string intact = px::buildTable(definition);
    const std::size_t block1 = px::blockOffset(definition, 1), block2 = px::blockOffset(definition, 2),
                      block3 = px::blockOffset(definition, 3);
    const std::vector<std::string> all = {"a1", "a2", "b1", "b2", "c1", "c2"};
    const std::string chainEnd = " blocks before it; skipped the rest of the chain.";
    const std::string notReached = " not reached by the block chain (";
    // A link of 0 ends the chain with no problem of its own, so those cases note only the blocks
    // not reached. A link to 9 or back to 2 is a problem itself and is noted first. After the loop
    // no second note follows, as all 3 blocks were already read.
    const std::vector<Case> cases = {
        {"cut inside block 3", [&](std::string& f) { f.resize(block3 + 100); }, {"a1", "a2", "b1", "b2"},
         {"The table header is damaged: it counts 3 data blocks of 1024 bytes, but the file ends after " +
              std::to_string(block3 + 100) + " bytes. Published the records of the 2 whole blocks that are there.",
          "The table is damaged: the block chain points to block 3, but the file has only 2 blocks. "
          "Published the records of the 2" + chainEnd}},
        {"chain points past the last block", [&](std::string& f) { putLe16(f, block2 + px::at::kNextBlock, 9); }, all,
         {"The table is damaged: the block chain points to block 9, but the file has only 3 blocks. "
          "Published the records of the 2" + chainEnd,
          "The table is damaged: 1 data block in use is" + notReached +
              "block 3). Published their 2 records after those of the chain."}},
        {"chain loops back", [&](std::string& f) { putLe16(f, block3 + px::at::kNextBlock, 2); }, all,
         {"The table is damaged: the block chain comes back to block 2. Published the records of the 3" + chainEnd}},
        {"block 2 claims records beyond its end",
         [&](std::string& f) { putLe16(f, block2 + px::at::kLastRecord, 1010); }, {"a1", "a2", "c1", "c2"},
         {"The table is damaged: block 2 claims records beyond its end. Published the records of the 1" + chainEnd,
          "The table is damaged: 1 data block in use is" + notReached +
              "block 3). Published their 2 records after those of the chain."}},
        {"chain cut after block 1", [&](std::string& f) { putLe16(f, block1 + px::at::kNextBlock, 0); }, all,
         {"The table is damaged: 2 data blocks in use are" + notReached +
          "blocks 2-3). Published their 4 records after those of the chain."}},
        {"first block pointer zeroed", [&](std::string& f) { putLe16(f, px::at::kFirstBlock, 0); }, all,
         {"The table is damaged: 3 data blocks in use are" + notReached +
          "blocks 1-3). Published their 6 records after those of the chain."}},
        {"chain order first, then the lost blocks in file order",
         [&](std::string& f) {
             // The chain now runs from block 3 to block 1 and ends, which gives the c and a
             // records; block 2 is left over and comes last, although it lies between the two in
             // the file.
             putLe16(f, px::at::kFirstBlock, 3);
             putLe16(f, block3 + px::at::kNextBlock, 1);
             putLe16(f, block1 + px::at::kNextBlock, 0);
         },
         {"c1", "c2", "a1", "a2", "b1", "b2"},
         {"The table is damaged: 1 data block in use is" + notReached +
          "block 2). Published their 2 records after those of the chain."}},
        {"a lost block whose record count does not fit",
         [&](std::string& f) {
             // Cutting after block 1 loses blocks 2 and 3, and block 2 then cannot be read either.
             // The note still counts 2 blocks in use, but only the 2 records of block 3 are added.
             putLe16(f, block1 + px::at::kNextBlock, 0);
             putLe16(f, block2 + px::at::kLastRecord, 1010);
         },
         {"a1", "a2", "c1", "c2"},
         {"The table is damaged: 2 data blocks in use are" + notReached +
          "blocks 2-3). Published the 2 records of the others after those of the chain; skipped block 2, whose "
          "record counts do not fit in the block."}},
        {"record count smaller than the blocks hold", [&](std::string& f) { putLe32(f, px::at::kRecordCount, 4); }, all,
         {"The table is damaged: its header counts 4 records, but its data blocks hold 6. "
          "Published the 6 records of the blocks."}},
    };
    checkSalvage(intact, "damaged.db", cases);
}

TEST(Salvage, ParadoxPublishesEveryRecordOfARealTableWhoseChainWasCut) {
    SKIP_WITHOUT_REAL_TABLES();
    // 224 records in 8 blocks of 28, chained in file order: before the chain
    // was checked against the blocks in use, a cut chain published 28 or none.
    const fs::path source = testing_support::realTablesDir() / "paradoxdriver" / "db" / "ORDERS.DB";
    const std::string intact = testing_support::readFile(source);
    const std::size_t headerSize = 2048;
    testing_support::TempDir dir;
    const fs::path path = dir / "ORDERS.DB";
    testing_support::writeFile(path, intact);
    // What the undamaged copy gives is the yardstick for both cuts. Its size is asserted first, 8
    // * 28 = 224, so that two equally short lists could not pass as equal.
    const std::vector<std::vector<std::string>> records = describeAllRecords(path);
    ASSERT_EQ(records.size(), 224u);

    struct Cut {
        const char* label;
        std::size_t offset;
        std::string problem;
        // What salvage adds behind the problem: 7 lost blocks of 28 records make 196, all 8 make
        // 224.
        std::string kept;
    };
    const Cut cuts[] = {
        {"link of block 1 zeroed", headerSize + px::at::kNextBlock,
         "The table is damaged: 7 data blocks in use are not reached by the block chain (blocks 2-8).",
         " Published their 196 records after those of the chain."},
        {"first block pointer zeroed", px::at::kFirstBlock,
         "The table is damaged: 8 data blocks in use are not reached by the block chain (blocks 1-8).",
         " Published their 224 records after those of the chain."},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.label);
        std::string file = intact;
        putLe16(file, cut.offset, 0);
        fs::remove(path);
        testing_support::writeFile(path, file);
        try {
            testing_support::openTableDriver(path.string());
            ADD_FAILURE() << "opened without salvage";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(std::string(e.what()), cut.problem + "\nTable: " + path.string());
        }
        std::vector<std::string> notes;
        // Order counts in this comparison. It holds because lost blocks are added in file order,
        // which is also the order of the intact chain.
        EXPECT_EQ(describeAllRecords(path, testing_support::salvaging(), &notes), records);
        EXPECT_EQ(notes, std::vector<std::string>{cut.problem + cut.kept});
    }
}

// A record takes 5 bytes, the deletion flag and 4 characters, and one byte follows the last
// record: 4 * 5 + 1 = 21. Cutting 8 leaves 13, which hold records 1 and 2 and 3 bytes of the
// third. A count in the header that is too high gives way to the whole records present, and so
// does one that is too low.
TEST(Salvage, DBaseKeepsTheWholeRecordsTheFileHoldsAndThoseItsCountLeavesOut) {
    testing_support::DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}};
    for (const char* name : {"r1  ", "r2  ", "r3  ", "r4  "}) definition.records.push_back(testing_support::dbfRecord({name}));
    const std::string intact = testing_support::buildDbf(definition);
    // The end-marker case finds the flag of record 2 by counting back from the end of the file: 1
    // byte behind the records, then 3 records of 5 bytes.
    const std::vector<Case> cases = {
        {"cut inside record 3", [](std::string& f) { f.resize(f.size() - 8); }, {"r1", "r2"},
         {"The table is truncated: its header counts 4 records, but the file holds only 2. "
          "Published the 2 whole records; skipped 2."}},
        {"record count far beyond the file", [](std::string& f) { putLe32(f, testing_support::kDbfRecordCountOffset, 1u << 30); },
         {"r1", "r2", "r3", "r4"},
         {"The table is truncated: its header counts 1073741824 records, but the file holds only 4. "
          "Published the 4 whole records; skipped 1073741820."}},
        {"record count short of the records", [](std::string& f) { putLe32(f, testing_support::kDbfRecordCountOffset, 2); },
         {"r1", "r2", "r3", "r4"},
         {"The table is damaged: its header counts 2 records, but the file holds 4. Published all 4."}},
        {"record count short, then bytes of no record",
         [](std::string& f) {
             // With the count at 3, record 4 is uncounted but still found. The last byte of the
             // file, overwritten with '?', is then no part of a record and earns a second note,
             // for 1 byte.
             putLe32(f, testing_support::kDbfRecordCountOffset, 3);
             f.back() = '?';
         },
         {"r1", "r2", "r3", "r4"},
         {"The table is damaged: its header counts 3 records, but the file holds 4. Published all 4.",
          "The table is damaged: the bytes after its last record (1, from byte " + std::to_string(intact.size() - 1) +
              " on) belong to no record. Skipped them."}},
        {"end marker in place of the flag of record 2", [&](std::string& f) { f[intact.size() - 1 - 3 * 5] = '\x1A'; },
         {"r1"},
         {"The table is damaged: record 2 of 4 holds the end-of-data mark (0x1A) in place of its deletion flag. "
          "Published the records before it; skipped records 2-4."}},
    };
    checkSalvage(intact, "damaged.dbf", cases);
}

TEST(Salvage, XmlLeavesOutWhatNamesNoFieldOrIsNoRow) {
    const std::string intact =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"4\"/>"
        "</FIELDS></METADATA><ROWDATA><ROW S=\"r1\"/><ROW S=\"r2\"/><ROW S=\"r3\"/></ROWDATA></DATAPACKET>";
    // Swaps the first occurrence. `from` must occur in the file, as find would otherwise give npos
    // and replace would throw std::out_of_range.
    const auto replace = [](std::string& f, const std::string& from, const std::string& to) {
        f.replace(f.find(from), from.size(), to);
    };
    const std::vector<Case> cases = {
        {"attributes of no field",
         [&](std::string& f) {
             // Three stray attributes in two rows: the note names the first one met, "T" in row 2,
             // and counts rows, not attributes, hence "in 2 rows". Both rows keep their S.
             replace(f, "S=\"r2\"", "S=\"r2\" T=\"x\" U=\"y\"");
             replace(f, "S=\"r3\"", "S=\"r3\" U=\"z\"");
         },
         {"r1", "r2", "r3"},
         {"The XML table is damaged: row 2 has the attribute \"T\", which names no field. "
          "Left out the values of attributes that name no field, in 2 rows."}},
        {"elements that are not rows",
         [&](std::string& f) { replace(f, "<ROW S=\"r2\"/>", "<row S=\"r2\"/><RECORD/>"); },
         {"r1", "r3"},
         {"The XML table is damaged: among its rows, line 1 holds the element \"row\", which is not a row. "
          "Left out 2 such elements."}},
    };
    checkSalvage(intact, "damaged.xml", cases);
}

// Salvage goes with each table's opening, not with the thread: one table
// salvaged and one not, walked in turn on one thread, each keep to it.
TEST(Salvage, EachTableKeepsToTheOptionsItWasOpenedWith) {
    testing_support::DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}};
    for (const char* name : {"r1  ", "r2  ", "r3  "}) definition.records.push_back(testing_support::dbfRecord({name}));
    std::string cut = testing_support::buildDbf(definition);
    // Three records of 5 bytes and one closing byte make 16; 12 remain, enough for 2 records and 2
    // bytes of the third.
    cut.resize(cut.size() - 4);
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "cut.dbf", cut);
    const auto salvaged = testing_support::openTableDriver((dir / "cut.dbf").string(), testing_support::salvaging());
    EXPECT_THROW(testing_support::openTableDriver((dir / "cut.dbf").string()), engine::EDBEngineError);
    EXPECT_EQ(firstFieldTexts(*salvaged), (std::vector<std::string>{"r1", "r2"}));
    ASSERT_EQ(salvaged->salvageNotes().lines().size(), 1u);
    // A part cursor tells what its own walk met, not what the opening did.
    EXPECT_TRUE(salvaged->partCursor(0, salvaged->partUnits())->salvageNotes().empty());
}

// What the problems cost adds up over the log: the records lost, the byte
// ranges skipped (ranges that touch or overlap joined, in file order, however
// they were met), a loss met twice (the opening's, then the walk's) counted
// once, a quiet loss counted but not told, and damaged lines each a record.
TEST(Salvage, TheLogAddsUpTheRecordsLostAndTheBytesSkipped) {
    using engine::ByteRange;
    using engine::Loss;
    engine::SalvageLog opening;
    opening.note("cut", Loss{3, false, {{900, 1000}}});
    engine::SalvageLog walk;
    walk.note("cut", Loss{3, false, {{900, 1000}}});  // met again by the walk
    walk.quietLoss("blocks", Loss{2, false, {{100, 200}, {300, 400}}});
    walk.skippedLine("line damaged", 4, {200, 250});
    walk.skippedLine("line damaged", 5, {250, 300});
    walk.skippedLine("line damaged", 9, {500, 520});
    engine::SalvageLog all = opening;
    all.append(walk);
    EXPECT_EQ(all.recordsLost(), 3u + 2u + 3u);
    EXPECT_FALSE(all.recordsUncounted());
    // The skipped lines at 200-250 and 250-300 fill the gap between the quiet ranges 100-200 and
    // 300-400, which makes one range of 100-400; 500-520 and 900-1000 touch nothing and stay
    // apart.
    EXPECT_EQ(all.bytesSkipped(), (std::vector<ByteRange>{{100, 400}, {500, 520}, {900, 1000}}));
    EXPECT_EQ(all.lines(), (std::vector<std::string>{
                               "cut", "line damaged Skipped it and 2 more damaged lines (lines 4 to 9)."}));
    // The true flag marks a loss whose records cannot be counted: it adds 0 to the total and turns
    // recordsUncounted on. Its bytes 950-1200 overlap 900-1000 and stretch that range to 900-1200.
    all.note("packet cut", Loss{0, true, {{950, 1200}}});
    EXPECT_TRUE(all.recordsUncounted());
    EXPECT_EQ(all.bytesSkipped(), (std::vector<ByteRange>{{100, 400}, {500, 520}, {900, 1200}}));
}
