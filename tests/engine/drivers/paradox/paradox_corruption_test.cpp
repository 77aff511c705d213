// Damaged Paradox tables: each real table cut short at many lengths and
// with bytes overwritten at random, and built tables with absurd header
// counts, broken block chains and impossible fields. Every one must give an
// engine error naming the file (or, for harmless damage, a table), never a
// crash, a hang or a huge allocation; the sanitizer build runs them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace px = testing_support::paradox;
using engine::EngineStatus;

// Pushes damaged table files through the table driver and judges how reading them ends. Each test
// makes its damage in a string, puts it on disk and has readWholeTable open and walk the copy, so
// a fault may surface at opening, while stepping or while reading a field. The tests on real
// tables know only roughly what a given damage breaks, so they check the kind of error or just the
// line naming the file. The tests on built tables know the layout to the byte and compare whole
// messages. Only engine errors are caught; another exception escapes and fails the test.
std::vector<fs::path> realParadoxTables() { return testing_support::realTableFiles(".db"); }

// Writes `bytes` as a new file: rewriting one in place makes ext4 flush it
// to disk on every close, which slows thousands of copies to a crawl.
void writeFresh(const fs::path& path, std::string_view bytes) {
    // Removing a file that does not exist is no error for fs::remove, so the first copy in a fresh
    // directory needs no special case.
    fs::remove(path);
    testing_support::writeFile(path, bytes);
}

// Opens the table and reads every field of every record. Returns the
// number of records read; throws what the driver throws. A walk longer than
// the file has bytes would be endless.
std::size_t readWholeTable(const fs::path& path) {
    // The driver is local, so it is gone on return and on a throw alike, before the caller
    // replaces the file for its next case.
    auto driver = testing_support::openTableDriver(path.string());
    // Taken from the damaged file itself and not from its header, whose record count may be the
    // very thing that was overwritten.
    const std::size_t limit = fs::file_size(path);
    std::size_t records = 0;
    engine::Value value;
    for (bool more = driver->first(); more; more = driver->next()) {
        // This is not an engine error, so the tests' catch clauses let it through and an endless
        // walk counts as a failure, even where damage may end in an error.
        if (++records > limit) throw std::runtime_error("the walk does not end");
        // The values are dropped; reading them matters because it makes the driver decode every
        // field of damaged records too.
        for (std::size_t i = 0; i < driver->fields().size(); ++i) driver->read(i, value);
    }
    return records;
}

// Low byte first: the bytes 00 08 give 2048. The casts to unsigned char matter where char is
// signed, since a byte of 0x80 or more would otherwise widen to a huge size. The caller must make
// sure that offset + 1 lies inside the file.
std::size_t le16At(const std::string& file, std::size_t offset) {
    return static_cast<unsigned char>(file[offset]) | (static_cast<std::size_t>(static_cast<unsigned char>(file[offset + 1])) << 8);
}
std::size_t headerSizeOf(const std::string& file) { return le16At(file, px::at::kHeaderSize); }
// The header keeps the size in units of 1024 bytes, so a stored 1 means 1024. A stored 0 would
// give 0, which the overwriting test divides by, so this is meant for intact tables.
std::size_t blockSizeOf(const std::string& file) { return static_cast<unsigned char>(file[px::at::kBlockSizeKb]) * 1024u; }

// The lengths a table is cut to: every length in the fixed header, the
// edges of the header and of the first and last blocks, and an even spread
// over the rest.
std::set<std::size_t> truncationLengths(const std::string& file) {
    // A set, because the groups below overlap, for instance when a spread length falls inside the
    // first 256 bytes; each length is then tried once, in rising order.
    std::set<std::size_t> lengths;
    const std::size_t size = file.size();
    for (std::size_t n = 0; n < std::min<std::size_t>(size, 0x100); ++n) lengths.insert(n);
    const std::size_t headerSize = headerSizeOf(file);
    const std::size_t blockSize = blockSizeOf(file);
    // A cut exactly on a block edge leaves no torn block, so only the header's counts can give it
    // away; one byte to either side tears a block. The arithmetic is unsigned: with a block size
    // above the file size, the last edge wraps to a huge number and edge < size drops it, while
    // edge > 0 keeps edge - 1 from wrapping.
    for (std::size_t edge : {headerSize, headerSize + blockSize, headerSize + 2 * blockSize, size - blockSize})
        for (std::size_t n : {edge - 1, edge, edge + 1})
            if (edge > 0 && edge < size && n < size) lengths.insert(n);
    // Stops at 47/48 of the file, so the full length, which would read without error, is not among
    // the cuts.
    for (std::size_t i = 1; i < 48; ++i) lengths.insert(size * i / 48);
    return lengths;
}

TEST(ParadoxCorruption, EveryRealTableCutShortIsAnEngineError) {
    SKIP_WITHOUT_REAL_TABLES();
    // The real tables end exactly after their last counted block, so every
    // shorter copy lacks part of the header or of a block.
    testing_support::TempDir dir;
    const fs::path cut = dir / "cut.db";
    for (const fs::path& table : realParadoxTables()) {
        const std::string file = testing_support::readFile(table);
        for (std::size_t length : truncationLengths(file)) {
            SCOPED_TRACE(table.string() + " cut to " + std::to_string(length) + " bytes");
            writeFresh(cut, std::string_view(file).substr(0, length));
            try {
                readWholeTable(cut);
                // Records the failure without leaving the test, so the remaining lengths and
                // tables are still tried.
                ADD_FAILURE() << "read without error";
            } catch (const engine::EDBEngineError& e) {
                // DamagedData is left out on purpose: a cut table has to be refused for its header
                // or its size, not found out later through a broken block.
                EXPECT_TRUE(e.status() == EngineStatus::NotATable || e.status() == EngineStatus::DamagedHeader ||
                            e.status() == EngineStatus::NeedsPassword)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("\nTable: " + cut.string()), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ParadoxCorruption, RealTablesWithBytesOverwrittenGiveATableOrAnEngineError) {
    SKIP_WITHOUT_REAL_TABLES();
    // Damage aims at the header and at the block heads, where counts and
    // pointers live, and now and then at the records.
    testing_support::TempDir dir;
    const fs::path damaged = dir / "damaged.db";
    // One generator with a fixed seed runs through all tables, so the damage of a round depends on
    // the tables and rounds before it; a single round cannot be repeated on its own.
    std::mt19937 random(20261215);
    for (const fs::path& table : realParadoxTables()) {
        const std::string original = testing_support::readFile(table);
        const std::size_t headerSize = headerSizeOf(original);
        const std::size_t blockSize = blockSizeOf(original);
        // Whole blocks only: the division drops a partial tail, so an offset in the head of a
        // counted block stays inside the file. The comparison keeps the unsigned subtraction from
        // wrapping when the header claims more than the file has.
        const std::size_t blockCount = original.size() > headerSize ? (original.size() - headerSize) / blockSize : 0;
        for (int round = 0; round < 60; ++round) {
            std::string file = original;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int c = 0; c < changes; ++c) {
                std::size_t offset;
                const unsigned where = random() % 4;
                // Half of the changes hit the header, a quarter the first six bytes of a block, a
                // quarter any byte. Without a whole block everything goes to the header, which
                // also avoids a remainder by zero.
                if (where <= 1 || blockCount == 0)
                    offset = random() % std::min(original.size(), headerSize);
                else if (where == 2)
                    offset = headerSize + (random() % blockCount) * blockSize + random() % 6;
                else
                    offset = random() % original.size();
                // Every second change on average writes 0xFF, which turns counts and pointers into
                // extreme values; a plain random byte would do that only once in 256 times. The
                // random byte may equal the old one, so a round can leave the table intact.
                file[offset] = static_cast<char>(random() % 2 ? 0xFF : random() % 256);
            }
            writeFresh(damaged, file);
            SCOPED_TRACE(table.string() + " round " + std::to_string(round));
            try {
                // Reading without an error is accepted here, because a changed byte may just be
                // record data.
                readWholeTable(damaged);
            } catch (const engine::EDBEngineError& e) {
                EXPECT_NE(std::string(e.what()).find("\nTable: " + damaged.string()), std::string::npos) << e.what();
            }
        }
    }
}

// Three blocks of two records each, chained 1 -> 2 -> 3.
px::TableSpec threeBlockTable() {
    px::TableSpec definition;
    // Type, size and name: a Long of 4 bytes and an Alpha of 6 make records of 10 bytes. The
    // expected messages in damageCases are worked out from these sizes, so a change here changes
    // them too.
    definition.fields = {{0x04, 4, "Key"}, {0x01, 6, "Name"}};
    // Block b holds the keys 2b and 2b + 1, so the keys run from 0 to 5 along the chain.
    for (int b = 0; b < 3; ++b)
        definition.blocks.push_back({px::flipped32(2 * b) + px::alpha("a", 6), px::flipped32(2 * b + 1) + px::alpha("b", 6)});
    return definition;
}

// One way to break the built table and the error it must give. The damage function edits a copy of
// the file's bytes in place and gets the definition as well, because blockOffset needs it to find
// a block; blocks are numbered from 1.
struct DamageCase {
    const char* label;
    std::function<void(std::string& file, const px::TableSpec& definition)> damage;
    EngineStatus status;
    std::string problem;  // the message's first line
};

// The offsets and messages hold for the table of threeBlockTable only: a header of 2048 bytes and
// three blocks of 1024 make the 5120 bytes quoted. Most cases change a single header or block
// value, so that the intended check is the one that answers. kFirstName likewise counts six bytes
// for each of exactly two fields.
const std::vector<DamageCase>& damageCases() {
    using testing_support::putLe16;
    using testing_support::putLe32;
    namespace at = px::at;
    // Where the first field name starts: descriptors, pointers, 7.x name area.
    constexpr std::size_t kFirstName = at::kFirstDescriptor + 2 * 6 + 4 + 261;
    // A block has 1018 bytes after its 6-byte head, room for 101 records of 10, hence 303 in three
    // blocks. Record counts of 5 and 7 pass that limit and only fail against the 6 records found.
    // For the last record's offset, 10 is right with two records: 1010 is a multiple of 10 but
    // ends at 1020, past the room; 0xFFEC is -20 as a signed number; 5 falls inside a record.
    static const std::vector<DamageCase> cases = {
        {"record count beyond the blocks' room", [](std::string& f, auto&) { putLe32(f, at::kRecordCount, 0xFFFFFFFF); },
         EngineStatus::DamagedHeader,
         "The table header is damaged: it claims 4294967295 records, but its data blocks hold at most 303."},
        {"more blocks than the file holds", [](std::string& f, auto&) { putLe16(f, at::kFileBlocks, 0xFFFF); },
         EngineStatus::DamagedHeader,
         "The table header is damaged: it counts 65535 data blocks of 1024 bytes, but the file ends after 5120 bytes."},
        {"header beyond the file", [](std::string& f, auto&) { putLe16(f, at::kHeaderSize, 0xFFFF); },
         EngineStatus::DamagedHeader, "The table header is damaged: it claims 65535 bytes, but the file has only 5120."},
        {"header smaller than its fixed part", [](std::string& f, auto&) { putLe16(f, at::kHeaderSize, 0x40); },
         EngineStatus::DamagedHeader, "The table header is damaged: it claims only 64 bytes."},
        {"field list beyond the header", [](std::string& f, auto&) { putLe16(f, at::kFieldCount, 0xFFFF); },
         EngineStatus::DamagedHeader,
         "The table header is damaged: the list of 65535 fields does not fit in a header of 2048 bytes."},
        {"field sizes do not add up", [](std::string& f, auto&) { putLe16(f, at::kRecordSize, 11); },
         EngineStatus::DamagedHeader, "The table header is damaged: the fields take 10 bytes, but the record size is 11."},
        {"unknown field type", [](std::string& f, auto&) { f[at::kFirstDescriptor] = 0x07; }, EngineStatus::DamagedHeader,
         "The table header is damaged: field 1 (\"Key\") has the unknown type code 0x07."},
        {"impossible field size", [](std::string& f, auto&) { f[at::kFirstDescriptor + 1] = 5; },
         EngineStatus::DamagedHeader, "The table header is damaged: field 1 (\"Key\") of type Long has the impossible size 5."},
        {"alpha of size 0", [](std::string& f, auto&) { f[at::kFirstDescriptor + 3] = 0; }, EngineStatus::DamagedHeader,
         "The table header is damaged: field 2 (\"Name\") of type Alpha has the impossible size 0."},
        {"field name without its end",
         [](std::string& f, auto&) { std::fill(f.begin() + kFirstName, f.begin() + px::kBuiltHeaderSize, 'x'); },
         EngineStatus::DamagedHeader, "The table header is damaged: the name of field 1 runs past the end of the header."},
        {"header ending where the names begin", [](std::string& f, auto&) { putLe16(f, at::kHeaderSize, kFirstName); },
         EngineStatus::DamagedHeader, "The table header is damaged: the name of field 1 runs past the end of the header."},
        {"block size 0", [](std::string& f, auto&) { f[at::kBlockSizeKb] = 0; }, EngineStatus::NotATable,
         "The file is not a Paradox table."},
        {"block size 33 KB", [](std::string& f, auto&) { f[at::kBlockSizeKb] = 33; }, EngineStatus::NotATable,
         "The file is not a Paradox table."},
        {"version 2", [](std::string& f, auto&) { f[at::kVersion] = 2; }, EngineStatus::NotATable,
         "The file is not a Paradox table."},
        {"file type 9", [](std::string& f, auto&) { f[at::kFileType] = 9; }, EngineStatus::NotATable,
         "The file is not a Paradox table."},
        {"record size 0", [](std::string& f, auto&) { putLe16(f, at::kRecordSize, 0); }, EngineStatus::NotATable,
         "The file is not a Paradox table."},
        {"chain points past the last block",
         [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 1) + at::kNextBlock, 9); },
         EngineStatus::DamagedData, "The table is damaged: the block chain points to block 9, but the file has only 3 blocks."},
        {"first block past the last", [](std::string& f, auto&) { putLe16(f, at::kFirstBlock, 4); },
         EngineStatus::DamagedData, "The table is damaged: the block chain points to block 4, but the file has only 3 blocks."},
        {"chain loops", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 3) + at::kNextBlock, 1); },
         EngineStatus::DamagedData, "The table is damaged: the block chain comes back to block 1."},
        {"block chained to itself", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 2) + at::kNextBlock, 2); },
         EngineStatus::DamagedData, "The table is damaged: the block chain comes back to block 2."},
        {"last record beyond the block", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 2) + at::kLastRecord, 1010); },
         EngineStatus::DamagedData, "The table is damaged: block 2 claims records beyond its end."},
        {"last record offset negative", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 2) + at::kLastRecord, 0xFFEC); },
         EngineStatus::DamagedData, "The table is damaged: block 2 claims records beyond its end."},
        {"last record between two records", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 2) + at::kLastRecord, 5); },
         EngineStatus::DamagedData, "The table is damaged: block 2 claims records beyond its end."},
        {"chain cut after block 1", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 1) + at::kNextBlock, 0); },
         EngineStatus::DamagedData, "The table is damaged: 2 data blocks in use are not reached by the block chain (blocks 2-3)."},
        {"chain cut before block 3", [](std::string& f, auto& s) { putLe16(f, px::blockOffset(s, 2) + at::kNextBlock, 0); },
         EngineStatus::DamagedData, "The table is damaged: 1 data block in use is not reached by the block chain (block 3)."},
        {"first block pointer zeroed", [](std::string& f, auto&) { putLe16(f, at::kFirstBlock, 0); },
         EngineStatus::DamagedData, "The table is damaged: 3 data blocks in use are not reached by the block chain (blocks 1-3)."},
        {"chain starting at block 2", [](std::string& f, auto&) { putLe16(f, at::kFirstBlock, 2); },
         EngineStatus::DamagedData, "The table is damaged: 1 data block in use is not reached by the block chain (block 1)."},
        {"record count smaller than the blocks hold", [](std::string& f, auto&) { putLe32(f, at::kRecordCount, 5); },
         EngineStatus::DamagedData, "The table is damaged: its header counts 5 records, but its data blocks hold 6."},
        {"record count larger than the blocks hold", [](std::string& f, auto&) { putLe32(f, at::kRecordCount, 7); },
         EngineStatus::DamagedData, "The table is damaged: its header counts 7 records, but its data blocks hold 6."},
    };
    // The list is static, so it is built on the first call and the returned reference stays valid.
    return cases;
}

TEST(ParadoxCorruption, DamagedHeadersAndChainsGiveTheirEngineError) {
    const px::TableSpec definition = threeBlockTable();
    const std::string intact = px::buildTable(definition);
    testing_support::TempDir dir;
    const fs::path path = dir / "damaged.db";
    testing_support::writeFile(path, intact);
    // Shows that the builder's table reads cleanly, three blocks of two records, so an error in
    // the loop comes from the damage and not from the table. As an ASSERT it ends the test, since
    // the cases would mean nothing otherwise.
    ASSERT_EQ(readWholeTable(path), 6u) << "the intact table";
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.label);
        // A new copy for each case, so damage does not add up from one case to the next.
        std::string file = intact;
        c.damage(file, definition);
        writeFresh(path, file);
        try {
            readWholeTable(path);
            ADD_FAILURE() << "read without error";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), c.status);
            // Compares the whole message, so a changed wording, number or extra line in the
            // driver's error fails here and needs the same change in damageCases.
            EXPECT_EQ(std::string(e.what()), c.problem + "\nTable: " + path.string());
        }
    }
}

TEST(ParadoxCorruption, RecordsLargerThanABlockAreRefused) {
    px::TableSpec definition;
    // Four fields of 255 bytes make 1020, which is below 1024 but above the 1018 bytes left after
    // the block's head. A check against the bare block size would let this table pass.
    definition.fields = {{0x01, 255, "A"}, {0x01, 255, "B"}, {0x01, 255, "C"}, {0x01, 255, "D"}};
    definition.blockSizeKb = 1;
    testing_support::TempDir dir;
    // No blocks are added to the definition, so the refusal has to come from the sizes in the
    // header and not from a record that was read.
    testing_support::writeFile(dir / "wide.db", px::buildTable(definition));
    try {
        readWholeTable(dir / "wide.db");
        ADD_FAILURE() << "read without error";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), EngineStatus::DamagedHeader);
        EXPECT_EQ(std::string(e.what()), "The table header is damaged: records of 1020 bytes do not fit in blocks of 1024 "
                                         "bytes.\nTable: " + (dir / "wide.db").string());
    }
}

}  // namespace
