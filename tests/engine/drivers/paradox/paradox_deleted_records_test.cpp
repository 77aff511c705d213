// The deleted records a Paradox table still holds, asked for with
// --deleted: the slots past a block's used ones and those of free blocks
// that pass for records, and those left as zeros, copies, older versions
// or junk; a table pxlib deleted records from, the real tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/drivers/paradox/paradox_deleted_records.h"
#include "engine/drivers/paradox/paradox_encryption.h"
#include "engine/drivers/paradox/paradox_header.h"
#include "engine/engine_error.h"
#include "support/encrypted_paradox_table.h"
#include "support/paradox_table_builder.h"
#include "support/pxlib_deletions.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace px = testing_support::paradox;
using engine::DeletedRecords;
using testing_support::TempDir;

// Name and whether deleted, of each record the walk visits.
using Visited = std::vector<std::pair<std::string, bool>>;

engine::OpenOptions asking(DeletedRecords deleted) {
    engine::OpenOptions options;
    options.deleted = deleted;
    return options;
}

Visited visited(const fs::path& path, engine::OpenOptions options) {
    auto driver = testing_support::openTableDriver(path.string(), options);
    const std::size_t flag = driver->fields().size() - 1;
    Visited out;
    engine::Value value;
    for (bool more = driver->first(); more; more = driver->next()) {
        driver->read(0, value);
        std::string name(value.text);
        driver->read(flag, value);
        out.emplace_back(name, value.integer == 1);
    }
    return out;
}

// Name A8, Day D, Flag L, Price N, Amount # (2 decimals): 38 bytes.
const std::vector<px::FieldSpec> kFields = {
    {0x01, 8, "Name"}, {0x02, 4, "Day"}, {0x09, 1, "Flag"}, {0x06, 8, "Price"}, {0x17, 2, "Amount"}};
constexpr std::size_t kRecordSize = 38;

std::string record(std::string_view name, std::int32_t day = 730120, char flag = '\x81', double price = 1.5,
                   const std::string& amount = px::bcd("12.34", 2)) {
    return px::alpha(name, 8) + px::flipped32(day) + std::string(1, flag) + px::flippedDouble(price) + amount;
}

// The table `definition` makes, its block 1 using only its first `live`
// records as a deletion from its end leaves it: the others stay past the
// used slots.
std::string withUsedSlots(const px::TableSpec& definition, std::size_t live) {
    std::string table = px::buildTable(definition);
    const std::size_t block = px::blockOffset(definition, 1);
    const auto lastRecord = static_cast<std::int16_t>((static_cast<int>(live) - 1) * static_cast<int>(kRecordSize));
    testing_support::putLe16(table, block + px::at::kLastRecord, static_cast<std::uint16_t>(lastRecord));
    testing_support::putLe32(table, px::at::kRecordCount, static_cast<std::uint32_t>(live));
    return table;
}

px::TableSpec slotsOfEveryKind() {
    px::TableSpec definition;
    definition.fields = kFields;
    definition.blocks = {
        {record("alpha"), record("beta"),
         // Past the used slots: taken, or left and why.
         record("gamma"),                               // a deleted record
         std::string(kRecordSize, '\0'),                // never written
         record("alpha"),                               // a live record's copy, moved up
         record("delta", 730120, '\x42'),               // no logical byte a writer makes
         record("eps", 7304850),                        // a date in year 20000
         record("ze\x01ta"),                            // a control character in text
         record("eta").replace(13, 8, std::string("\xFF\xF8\0\0\0\0\0\0", 8)),  // no number (NaN)
         record("theta", 730120, '\x81', 1.5, px::bcd("1.5", 3)),  // another scale than the field's
         record("gamma"),                               // the deleted one again
         px::alpha("iota", 8) + std::string(kRecordSize - 8, '\0')},  // a deleted record of blanks
        // Off the chain, a free block: a deleted record and a live one's copy.
        {record("kappa"), record("beta")}};
    definition.chain = {1};
    return definition;
}

TEST(ParadoxDeletedRecords, SlotsPastTheUsedOnesAndFreeBlocksThatHoldRecords) {
    TempDir dir;
    const fs::path path = dir / "t.db";
    testing_support::writeFile(path, withUsedSlots(slotsOfEveryKind(), 2));
    EXPECT_EQ(visited(path, asking(DeletedRecords::Marked)),
              (Visited{{"alpha", false}, {"beta", false}, {"gamma", true}, {"iota", true}, {"kappa", true}}));
    EXPECT_EQ(visited(path, asking(DeletedRecords::Only)), (Visited{{"gamma", true}, {"iota", true}, {"kappa", true}}));
    // Without them the table is as it always was read.
    auto plain = testing_support::openTableDriver(path.string());
    std::size_t records = 0;
    for (bool more = plain->first(); more; more = plain->next()) ++records;
    EXPECT_EQ(records, 2u);
    EXPECT_EQ(plain->recordCountHint(), 2u);
    EXPECT_EQ(testing_support::openTableDriver(path.string(), asking(DeletedRecords::Marked))->recordCountHint(), 5u);
}

TEST(ParadoxDeletedRecords, WalkInPartsVisitsWhatTheWholeWalkVisits) {
    TempDir dir;
    const fs::path path = dir / "t.db";
    testing_support::writeFile(path, withUsedSlots(slotsOfEveryKind(), 2));
    for (const DeletedRecords deleted : {DeletedRecords::Marked, DeletedRecords::Only}) {
        auto driver = testing_support::openTableDriver(path.string(), asking(deleted));
        ASSERT_EQ(driver->partUnits(), 2u);  // the chain's block, then the free one
        Visited parts;
        engine::Value value;
        for (std::uint64_t unit = 0; unit < driver->partUnits(); ++unit) {
            auto part = driver->partCursor(unit, unit + 1);
            for (bool more = part->first(); more; more = part->next()) {
                part->read(0, value);
                parts.emplace_back(std::string(value.text), part->atDeletedRecord());
            }
        }
        EXPECT_EQ(parts, visited(path, asking(deleted)));
    }
}

TEST(ParadoxDeletedRecords, KeyedTableLeavesOlderVersionsOfLiveRecords) {
    px::TableSpec definition;
    definition.fields = kFields;
    definition.blocks = {{record("alpha", 730120, '\x81', 1.0), record("beta"),
                          record("alpha", 730120, '\x81', 2.0),  // the key of a live record
                          record("omega")}};
    std::string table = withUsedSlots(definition, 2);
    table[px::at::kFileType] = 0;                     // keyed
    testing_support::putLe16(table, 0x23, 1);         // by its first field
    TempDir dir;
    testing_support::writeFile(dir / "keyed.db", table);
    EXPECT_EQ(visited(dir / "keyed.db", asking(DeletedRecords::Only)), (Visited{{"omega", true}}));
}

TEST(ParadoxDeletedRecords, EncryptedTableGivesTheSameDeletedRecords) {
    TempDir dir;
    const fs::path path = dir / "locked.db";
    testing_support::writeFile(path, withUsedSlots(slotsOfEveryKind(), 2));
    testing_support::encryptTable(path, "geheim");
    engine::OpenOptions options = asking(DeletedRecords::Marked);
    options.password = std::make_shared<const vel::Secret>("geheim");
    EXPECT_EQ(visited(path, options),
              (Visited{{"alpha", false}, {"beta", false}, {"gamma", true}, {"iota", true}, {"kappa", true}}));
}

// pxlib deletes as the format does: the records after a deleted one move up
// a slot, so a record deleted inside a block is gone and the last slot keeps
// a copy; one deleted from the block's end stays past the used slots.
TEST(ParadoxDeletedRecords, RecordsPxlibDeletedFromTheEndOfABlock) {
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i) names.push_back("Row " + std::to_string(i));
    TempDir dir;
    const fs::path path = dir / "pxlib.db";
    // Row 4 from inside the block, then the last two: Row 25 and Row 24.
    testing_support::writeTableThenDelete(path, names, {3, 23, 22});
    Visited expected;
    for (int i = 1; i <= 23; ++i)
        if (i != 4) expected.emplace_back("Row " + std::to_string(i), false);
    expected.emplace_back("Row 24", true);
    expected.emplace_back("Row 25", true);
    EXPECT_EQ(visited(path, asking(DeletedRecords::Marked)), expected);
    EXPECT_EQ(visited(path, asking(DeletedRecords::Only)), (Visited{{"Row 24", true}, {"Row 25", true}}));
}

// The test a slot must pass to count as a record turns away no record of the
// real tables (those of the encrypted ones unscrambled: their password is
// 123), so it can only turn away junk.
TEST(ParadoxDeletedRecords, EveryLiveRecordOfTheRealTablesHoldsWrittenValues) {
    SKIP_WITHOUT_REAL_TABLES();
    const vel::Secret password("123");
    std::size_t records = 0;
    for (const fs::path& path : testing_support::realTableFiles(".db")) {
        SCOPED_TRACE(path.string());
        std::string file = testing_support::readFile(path);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
        std::vector<std::string> notes;
        const engine::paradox::TableHeader header =
            engine::paradox::readTableHeader({bytes, file.size()}, path.string(), {}, &password, notes, nullptr);
        for (std::size_t block = 1; block <= header.fileBlocks; ++block) {
            std::string plain = file.substr(header.headerSize + (block - 1) * header.blockSize, header.blockSize);
            auto* start = reinterpret_cast<std::uint8_t*>(plain.data());
            if (header.passwordChecksum != 0)
                engine::paradox::unscrambleDataBlock(start, plain.size(), static_cast<std::uint32_t>(block),
                                                     header.passwordChecksum);
            const auto lastRecord = static_cast<std::int16_t>(engine::readLe16(start + 4));
            for (int at = 0; at <= lastRecord; at += header.recordSize, ++records)
                EXPECT_TRUE(engine::paradox::holdsWrittenValues(start + engine::paradox::kBlockHeadSize + at, header))
                    << "block " << block << ", record at " << at;
        }
    }
    EXPECT_GT(records, 5000u);  // the walk reached them
}

TEST(ParadoxDeletedRecords, RealTablesDeletedRecords) {
    SKIP_WITHOUT_REAL_TABLES();
    const fs::path real = testing_support::realTablesDir();
    // biolife.db keeps one deleted record past block 3's used slots; its free
    // block 4 holds only copies of live ones. Its memo and its graphic were
    // freed with it.
    auto biolife = testing_support::openTableDriver((real / "rparadox/biolife.db").string(),
                                                    asking(DeletedRecords::Only));
    ASSERT_TRUE(biolife->first());
    engine::Value value;
    biolife->read(0, value);
    EXPECT_EQ(value.number, 99999);
    biolife->read(1, value);
    EXPECT_EQ(value.text, "Catfish");
    for (const std::size_t blob : {6u, 7u}) {
        biolife->read(blob, value);
        EXPECT_TRUE(value.isNull()) << blob;
        std::string contents;
        EXPECT_FALSE(biolife->readContents(blob, contents)) << blob;
    }
    EXPECT_TRUE(biolife->atDeletedRecord());
    EXPECT_FALSE(biolife->next());
    EXPECT_EQ(biolife->walkNotes(),
              (std::vector<std::string>{
                  "field \"Notes\": the BLOB file no longer holds the value of 1 deleted record, freed with it; "
                  "published as null.",
                  "field \"Graphic\": the BLOB file no longer holds the value of 1 deleted record, freed with it; "
                  "published as null."}));
    // AMOUNT.DB's slots past the used ones hold older versions of live
    // records (their keys) and another table's text out of step: none is
    // taken.
    auto amount = testing_support::openTableDriver((real / "paradoxdriver/mtdemo/AMOUNT.DB").string(),
                                                   asking(DeletedRecords::Only));
    EXPECT_FALSE(amount->first());
}

}  // namespace
