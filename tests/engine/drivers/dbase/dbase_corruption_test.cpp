// Every real dBASE/FoxPro table damaged on purpose: truncated at a spread of
// lengths, given absurd record counts, header lengths, record lengths and
// field sizes, with bytes flipped, and with its memo file cut short. Each
// must give a table that can be walked to its end or an engine error naming
// the file; never a crash, a hang or a huge allocation (the sanitizer build
// runs these too).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "common/utf8.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::putLe16;
using testing_support::putLe32;

// The cast to unsigned char is needed because std::tolower is undefined for a negative char, and a
// byte above 0x7F is negative where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Searches every subdirectory and compares extensions in lower case, so .DBF and .dbf both count.
// The result is sorted because directory iteration has no defined order, and a run should visit
// the tables in the same order each time.
std::vector<fs::path> realDbfTables() {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::realTablesDir()))
        if (entry.is_regular_file() && lower(entry.path().extension().string()) == ".dbf") tables.push_back(entry.path());
    std::sort(tables.begin(), tables.end());
    return tables;
}

// The table's memo file, if it has one beside it.
std::optional<fs::path> memoOf(const fs::path& table) {
    // Extension and stem are both compared in lower case, so ORDERS.DBF finds orders.fpt even
    // where file names are case-sensitive. The first match is returned.
    for (const auto& entry : fs::directory_iterator(table.parent_path())) {
        const std::string ext = lower(entry.path().extension().string());
        if ((ext == ".dbt" || ext == ".fpt") && lower(entry.path().stem().string()) == lower(table.stem().string()))
            return entry.path();
    }
    return std::nullopt;
}

// Opens the table and reads every field of every record, or checks that the
// engine error it gives names the file.
void expectTableOrEngineError(const std::string& path, const std::string& label) {
    // Only Open stands inside the try block. Once a table has opened, an exception from the walk
    // below leaves this function and fails the test, so damage must be reported at opening or be
    // readable to the end.
    SCOPED_TRACE(label);
    engine::TTable table;
    table.SetTableName(path);
    try {
        table.Open();
    } catch (const engine::EDBEngineError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\nTable: " + path), std::string::npos) << message;
        // The first and the last line break being the same one proves that there is exactly one,
        // the break before "Table: ".
        EXPECT_EQ(message.find('\n'), message.rfind('\n')) << "the problem takes one line: " << message;
        return;
    }
    std::uint64_t records = 0;
    for (table.First(); !table.Eof(); table.Next(), ++records) {
        for (int i = 0; i < table.FieldCount(); ++i) {
            // The value is fetched for each field of each type, since fetching is what makes the
            // driver decode the damaged bytes. Only non-null strings have something further to
            // check.
            const engine::Value& v = table.Fields(i).GetValue();
            if (table.Fields(i).DataType() == engine::ftString && !v.isNull()) {
                // Text from any bytes must still be UTF-8, the core's text form.
                EXPECT_TRUE(vel::isUtf8(v.text)) << "field " << i;
            }
        }
    }
    // The walk may deliver fewer records than the hint, as deleted ones are skipped, but not more.
    // Without a hint value_or compares the count with itself, so the check passes.
    EXPECT_LE(records, table.RecordCountHint().value_or(records));
}

// One damaged copy of a table: bytes is the whole file to write, and label goes into the trace so
// that a failure tells which damage caused it.
struct Variant {
    std::string label;
    std::string bytes;
};

// The low three bits of the first byte decide: 0x04 gives 4 and is level 7, 0x83 gives 3 and is
// not. An empty file is ruled out before the byte is read.
bool isDBase7(const std::string& bytes) { return !bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 7) == 4; }

// Builds the damaged copies in four groups: cuts, absurd header numbers, altered field descriptors
// and random bytes. Each variant starts again from the good bytes, so one damage does not hide
// another.
std::vector<Variant> damagedVariants(const std::string& good) {
    std::vector<Variant> variants;
    const std::size_t size = good.size();
    // Both lengths are stored low byte first, at offsets 8 and 10: the bytes 61 00 give 97. A file
    // shorter than 12 bytes gets 0 for both, which the arithmetic below must bear.
    const std::size_t headerLength = size >= 12 ? static_cast<unsigned char>(good[8]) | (static_cast<unsigned char>(good[9]) << 8) : 0;
    const std::size_t recordLength = size >= 12 ? static_cast<unsigned char>(good[10]) | (static_cast<unsigned char>(good[11]) << 8) : 0;

    // The cuts cluster around places where a reader changes what it expects: the fixed header, the
    // first descriptors, the end of the header and the first record. The set drops duplicates.
    // With a header length of 0 the subtraction wraps to the largest size_t, which the cut < size
    // test then discards.
    std::set<std::size_t> cuts = {0, 1, 4, 31, 32, 33, 64, 67, 68, 69, 520, 521, headerLength - 1, headerLength,
                                  headerLength + 1, headerLength + recordLength / 2, headerLength + recordLength,
                                  size - 1};
    // Fifteen more cuts spread evenly over the file: 1600 bytes are cut at 100, 200 and so on up
    // to 1500.
    for (std::size_t k = 1; k < 16; ++k) cuts.insert(size * k / 16);
    for (std::size_t cut : cuts)
        if (cut < size) variants.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

    // Copies the good bytes, lets the callback change the copy and keeps the result under the
    // label.
    auto patched = [&](const std::string& label, auto patch) {
        std::string bytes = good;
        patch(bytes);
        variants.push_back({label, bytes});
    };
    for (std::uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u})
        patched("record count " + std::to_string(count), [&](std::string& b) { putLe32(b, 4, count); });
    // The casts make every element an int, because a braced list in a range-based for needs a
    // single type. The loop variable then keeps the low 16 bits, so a header length of 0 less one
    // becomes 65535.
    for (std::uint16_t length : {0, 1, 32, 33, 0xFFFF, static_cast<int>(headerLength) - 1, static_cast<int>(headerLength) + 1})
        patched("header length " + std::to_string(length), [&](std::string& b) { putLe16(b, 8, length); });
    // A record length that is off by one shifts each record one byte further than the one before
    // it, so the flags and fields are soon read from the wrong places.
    for (std::uint16_t length : {0, 1, 2, 0xFFFF, static_cast<int>(recordLength) - 1, static_cast<int>(recordLength) + 1})
        patched("record length " + std::to_string(length), [&](std::string& b) { putLe16(b, 10, length); });

    const bool level7 = isDBase7(good);
    // Level 7 descriptors start at byte 68 and take 48 bytes each, the others start at byte 32 and
    // take 32. The offsets below are counted from the start of a descriptor, so the second type
    // byte is at 68 + 48 + 32 = 148 for level 7 and at 32 + 32 + 11 = 75 otherwise.
    const std::size_t first = level7 ? 68 : 32, step = level7 ? 48 : 32;
    const std::size_t lengthAt = level7 ? 33 : 16, decimalsAt = level7 ? 34 : 17, typeAt = level7 ? 32 : 11;
    for (std::size_t field = 0; field < 4; ++field) {
        const std::size_t d = first + field * step;
        // Only the file's size is checked here, not the number of fields. In a table with fewer
        // than four fields the later patches land in the terminator or the records, which is
        // damage just as well.
        if (d + step > size) break;
        for (unsigned char value : {0, 1, 255}) {
            patched("field " + std::to_string(field) + " length " + std::to_string(value),
                    [&](std::string& b) { b[d + lengthAt] = static_cast<char>(value); });
            patched("field " + std::to_string(field) + " decimals " + std::to_string(value),
                    [&](std::string& b) { b[d + decimalsAt] = static_cast<char>(value); });
        }
        for (char type : {'C', 'M', 'T', 'V', '0', '@', 'B'})
            patched("field " + std::to_string(field) + " type " + type, [&](std::string& b) { b[d + typeAt] = type; });
    }

    // Random damage to the header and the first records, reproducible.
    std::mt19937 random(12345);
    // With a header of 97 bytes and records of 14 the span is 97 + 56 + 64 = 217 bytes, or the
    // whole file if that is shorter. Damage further on would mostly change plain field text.
    const std::size_t span = std::min<std::size_t>(size, headerLength + 4 * recordLength + 64);
    // The test for a span of 0 keeps the remainder below from dividing by zero when the file is
    // empty.
    for (int i = 0; i < 40 && span > 0; ++i) {
        std::string bytes = good;
        std::string label = "flipped";
        for (int k = 0; k < 3; ++k) {
            // Position and new byte are drawn in separate statements so that their order is fixed
            // and the fixed seed gives the same damage on each run. Two draws may hit the same
            // position, so a variant changes at most three bytes.
            const std::size_t at = random() % span;
            bytes[at] = static_cast<char>(random() & 0xFF);
            label += " " + std::to_string(at);
        }
        variants.push_back({label, bytes});
    }
    return variants;
}

// Big tables are cut down to their first records (a sound table still) so
// that the many damaged copies stay small.
std::string shrunk(const std::string& table) {
    constexpr std::size_t kMaxSize = 64 * 1024;
    // The size is tested first, so the first byte is read only from a table known to be larger
    // than 64 KiB. A table starting with 0x02 is returned whole, before its bytes 8 to 11 are
    // taken for lengths.
    if (table.size() <= kMaxSize || table[0] == 0x02) return table;
    const std::size_t headerLength = static_cast<unsigned char>(table[8]) | (static_cast<unsigned char>(table[9]) << 8);
    const std::size_t recordLength = static_cast<unsigned char>(table[10]) | (static_cast<unsigned char>(table[11]) << 8);
    // A record length of 0 would divide by zero below, and a header of 64 KiB or more would leave
    // no room for records or make the unsigned subtraction wrap.
    if (recordLength == 0 || headerLength >= kMaxSize) return table;
    // With a header of 97 bytes and records of 14 this gives (65536 - 97) / 14 = 4674 records. At
    // least one is kept, even if that record alone takes the copy past the limit.
    const std::size_t records = std::max<std::size_t>(1, (kMaxSize - headerLength) / recordLength);
    std::string small = table.substr(0, headerLength + records * recordLength) + '\x1A';
    // The count must be lowered with the records and the end mark put back after them. Otherwise
    // the shortened table would be damaged before any variant is made from it.
    putLe32(small, testing_support::kDbfRecordCountOffset, static_cast<std::uint32_t>(records));
    return small;
}

TEST(DbaseCorruption, DamagedRealTablesOpenOrFailCleanly) {
    SKIP_WITHOUT_REAL_TABLES();
    const auto tables = realDbfTables();
    // Guards against a sample directory that is present but nearly empty, where the loop below
    // would pass without having tested much.
    ASSERT_GE(tables.size(), 45u);
    for (const fs::path& table : tables) {
        SCOPED_TRACE(fs::relative(table, testing_support::realTablesDir()).generic_string());
        testing_support::TempDir dir;
        const fs::path copy = dir / table.filename().string();
        // The memo file is copied once, undamaged, and stays beside the table for all its
        // variants, so here only the table's own bytes vary.
        if (const auto memo = memoOf(table)) fs::copy_file(*memo, dir / memo->filename().string());
        for (const Variant& v : damagedVariants(shrunk(testing_support::readFile(table)))) {
            // A fresh file each time: rewriting one in place makes some file
            // systems flush it to disk on every close.
            fs::remove(copy);
            testing_support::writeFile(copy, v.bytes);
            expectTableOrEngineError(copy.string(), v.label);
        }
    }
}

// The table is left intact and only its memo file is cut, so opening must succeed whatever the
// cut. The walk asks for values, not for memo contents, and an exception from it would fail the
// test.
TEST(DbaseCorruption, TruncatedMemoFilesNeverStopTheWalk) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const fs::path& table : realDbfTables()) {
        const auto memo = memoOf(table);
        if (!memo) continue;
        SCOPED_TRACE(fs::relative(table, testing_support::realTablesDir()).generic_string());
        testing_support::TempDir dir;
        const fs::path copy = dir / table.filename().string();
        fs::copy_file(table, copy);
        const std::string memoBytes = testing_support::readFile(*memo);
        // Cuts before, at and just after the first 512 bytes, then in the middle and one byte
        // short of the end.
        for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{511}, std::size_t{512}, std::size_t{520},
                                memoBytes.size() / 2, memoBytes.size() - 1}) {
            // Skips cuts that would remove nothing. It also catches an empty memo file, whose size
            // less one wraps to the largest size_t.
            if (cut >= memoBytes.size()) continue;
            testing_support::writeFile(dir / memo->filename().string(), memoBytes.substr(0, cut));
            engine::TTable t;
            t.SetTableName(copy.string());
            ASSERT_NO_THROW(t.Open()) << "memo cut at " << cut;
            for (t.First(); !t.Eof(); t.Next())
                for (int i = 0; i < t.FieldCount(); ++i) t.Fields(i).GetValue();
        }
    }
}

TEST(DbaseCorruption, AbsurdCountsNeverAllocateOrLoop) {
    // A header claiming four billion records over a file of three is damaged
    // at once, and a huge memo block number reads nothing (the pointer alone
    // says the memo has content).
    testing_support::DbfLayout definition;
    // Ten digits can name a block that 32 bits cannot: 9999999999 is more than 4294967295. The
    // memo file written below holds only its first 512 bytes, so no memo is there to be found.
    definition.fields = {{"MEMO", 'M', 10}};
    definition.records = {testing_support::dbfRecord({"9999999999"})};
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "t.dbt", std::string(512, '\0'));
    std::string bytes = testing_support::buildDbf(definition);
    testing_support::writeFile(dir / "t.dbf", bytes);
    engine::TTable t;
    t.SetTableName((dir / "t.dbf").string());
    t.Open();
    EXPECT_FALSE(t.Fields(0).GetValue().isNull());
    t.Close();
    putLe32(bytes, testing_support::kDbfRecordCountOffset, 0xFFFFFFFFu);
    testing_support::writeFile(dir / "t.dbf", bytes);
    // The same table object is opened again under the name it was given before Close, now with a
    // header that counts 4294967295 records over a file that holds one.
    EXPECT_THROW(t.Open(), engine::EDBEngineError);
}

TEST(DbaseCorruption, RecordsOrBytesTheCountLeavesOutAreDamage) {
    // Four records "r1".."r4" of five bytes each, then the end marker.
    testing_support::DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}};
    for (const char* name : {"r1  ", "r2  ", "r3  ", "r4  "}) definition.records.push_back(testing_support::dbfRecord({name}));
    const std::string intact = testing_support::buildDbf(definition);
    // Counted back from the end: one byte of end mark and four records of five bytes, a flag and
    // four characters each. With a header of 32 + 32 + 1 = 65 bytes the records start at byte 65
    // and end at 85, which the messages name.
    const std::size_t dataStart = intact.size() - 1 - 4 * 5;
    const std::string end = std::to_string(dataStart + 4 * 5);
    struct Case {
        const char* label;
        std::function<void(std::string&)> damage;
        std::string problem;  // the message's first line; empty: the four records, no error
    };
    // The byte counts in the messages include the end mark: the three bytes " r5" and the mark
    // make 4, and the five bytes starting with a NUL make 6. That last string needs its explicit
    // length, as a plain literal would end at the NUL.
    const Case cases[] = {
        {"stale bytes after the end marker", [](std::string& f) { f += "stale r5  "; }, ""},
        {"count one short", [](std::string& f) { putLe32(f, testing_support::kDbfRecordCountOffset, 3); },
         "The table is damaged: its header counts 3 records, but the file holds 4."},
        {"count 0", [](std::string& f) { putLe32(f, testing_support::kDbfRecordCountOffset, 0); },
         "The table is damaged: its header counts 0 records, but the file holds 4."},
        {"end marker overwritten", [](std::string& f) { f.back() = 'x'; },
         "The table is damaged: the bytes after its last record (1, from byte " + end + " on) belong to no record."},
        {"part of a record after the last", [](std::string& f) { f.insert(f.size() - 1, " r5"); },
         "The table is damaged: the bytes after its last record (4, from byte " + end + " on) belong to no record."},
        {"a record without a deletion flag after the last",
         [](std::string& f) { f.insert(f.size() - 1, std::string("\0r5  ", 5)); },
         "The table is damaged: the bytes after its last record (6, from byte " + end + " on) belong to no record."},
        {"end marker in place of the flag of record 3", [&](std::string& f) { f[dataStart + 2 * 5] = '\x1A'; },
         "The table is damaged: record 3 of 4 holds the end-of-data mark (0x1A) in place of its deletion flag."},
        {"end marker in place of the flag of the last record", [&](std::string& f) { f[dataStart + 3 * 5] = '\x1A'; },
         "The table is damaged: record 4 of 4 holds the end-of-data mark (0x1A) in place of its deletion flag."},
    };
    testing_support::TempDir dir;
    const fs::path path = dir / "t.dbf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case damages its own copy, so the cases do not depend on their order.
        std::string file = intact;
        c.damage(file);
        fs::remove(path);
        testing_support::writeFile(path, file);
        engine::TTable table;
        table.SetTableName(path.string());
        try {
            table.Open();
            std::size_t records = 0;
            for (table.First(); !table.Eof(); table.Next()) ++records;
            // Reached only when nothing was thrown, so a case that expects a problem fails here.
            EXPECT_EQ(c.problem, "") << "no error";
            EXPECT_EQ(records, 4u);
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData);
            EXPECT_EQ(std::string(e.what()), c.problem + "\nTable: " + path.string());
        }
    }
}

// A header whose first bytes were written twice over: its lengths no longer
// fit the file and its descriptors start inside the copy. It is refused for
// what disagrees, with or without salvage, as is a table of no fields whose
// records do not fill the file; an intact table of no fields still opens.
TEST(DbaseCorruption, HeaderLengthsThatDisagreeWithTheFileAreNamed) {
    // Each record is a flag and 10 + 3 characters, 14 bytes, and the header is 32 + 2 * 32 + 1 =
    // 97 bytes. Three records therefore end at byte 97 + 42 = 139, and the end mark makes the file
    // 140 bytes long.
    testing_support::DbfLayout definition;
    definition.fields = {{"NAME", 'C', 10}, {"AGE", 'N', 3}};
    for (const char* name : {"Alice      30", "Bob        41", "Carol       7"})
        definition.records.push_back(testing_support::dbfRecord({name}));
    const std::string intact = testing_support::buildDbf(definition);
    // A record of a table without fields is its deletion flag alone. The header takes 33 bytes, so
    // the single record ends at byte 34 and the end mark follows.
    testing_support::DbfLayout noFields;
    noFields.records = {" "};
    const std::string fieldless = testing_support::buildDbf(noFields);
    const std::string lengths = "The table header is damaged: its header length (97), record length (14) and record "
                                "count (3) disagree with the file's size: they end the records at byte 139 of ";
    struct Case {
        const char* label;
        std::string file;
        std::string problem;  // empty: opens
    };
    // Doubling the first 16 or 32 bytes leaves the count and both lengths readable where they
    // were, so the message still quotes 97, 14 and 3. Only the size grows, to 156 or 172, and the
    // descriptors are now read from shifted bytes.
    const Case cases[] = {
        {"first 16 bytes twice", intact.substr(0, 16) + intact,
         lengths + "156, and its field descriptors do not describe its records."},
        {"first 32 bytes twice", intact.substr(0, 32) + intact,
         lengths + "172, and its field descriptors do not describe its records."},
        {"no fields, bytes after the records", fieldless + "garbage",
         "The table header is damaged: its header length (33), record length (1) and record count (1) disagree with "
         "the file's size: they end the records at byte 34 of " + std::to_string(fieldless.size() + 7) +
             ", and it describes no field."},
        {"no fields, intact", fieldless, ""},
    };
    testing_support::TempDir dir;
    const fs::path path = dir / "t.dbf";
    for (const Case& c : cases) {
        // The expected message is the same in both rounds: salvage must not turn a header that
        // contradicts its file into an opened table.
        for (const bool salvage : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (salvage ? " with salvage" : ""));
            testing_support::writeFile(path, c.file);
            engine::TTable table;
            table.SetOpenOptions(salvage ? testing_support::salvaging() : engine::OpenOptions{});
            table.SetTableName(path.string());
            try {
                table.Open();
                // Only the intact table may come this far. It has no fields, and even with salvage
                // on there must be no note, since nothing had to be repaired.
                EXPECT_EQ(c.problem, "") << "opened";
                EXPECT_EQ(table.FieldCount(), 0);
                EXPECT_EQ(table.SalvageNotes(), std::vector<std::string>{});
            } catch (const engine::EDBEngineError& e) {
                EXPECT_EQ(e.status(), engine::EngineStatus::DamagedHeader);
                EXPECT_EQ(std::string(e.what()), c.problem + "\nTable: " + path.string());
            }
        }
    }
}

}  // namespace
