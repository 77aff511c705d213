// The Paradox driver on small tables built in the test: every field type
// and its blank form, the header layouts of each level, the code page, the
// order of the block walk, and the files it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "support/paradox_table_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

// Every heap allocation of this test program is counted, so a test can show
// that walking a table allocates nothing per record.
namespace {
// Never reset: a test reads it before and after the stretch it measures and compares the
// difference. Array new is counted as well, since the standard library's default operator new[]
// calls the replaced operator new below.
std::size_t g_allocationCount = 0;
}  // namespace

// Kept out of line: inlined into a new-expression's clean-up, they would
// show GCC a pointer from operator new going to free() and fail the build
// (position-dependent code lets it inline them).
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Counted before the memory is asked for, so a request that then fails counts as well.
    ++g_allocationCount;
    // malloc(0) may return null, while operator new must return a usable pointer even for size 0,
    // so an empty request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    // Operator new reports failure by throwing; a null from here would be taken for a valid
    // object.
    throw std::bad_alloc();
}
// Memory that came from malloc above has to go back through free, so delete is replaced along with
// new. Deleting null is fine, since free ignores it.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form when it knows the object's type. The size goes unused
// because free needs only the pointer.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
namespace px = testing_support::paradox;
using engine::TFieldType;
using engine::Value;

// Writes `definition` as a table file in `dir` and opens it.
std::unique_ptr<engine::TableDriver> openBuilt(const testing_support::TempDir& dir, const px::TableSpec& definition) {
    // The name is the same on each call, so a loop over cases replaces the previous case's table,
    // and the tests that check error messages can spell out the path.
    const fs::path path = dir / "built.db";
    testing_support::writeFile(path, px::buildTable(definition));
    return testing_support::openTableDriver(path.string());
}

// All the records go into one block. The record consists of the field alone, so each string is at
// once the field's raw bytes and the whole record.
px::TableSpec oneFieldTable(px::FieldSpec field, std::vector<std::string> records) {
    px::TableSpec definition;
    definition.fields = {std::move(field)};
    definition.blocks = {std::move(records)};
    return definition;
}

// A default-constructed Value is null, which is what a blank field must read as.
Value nullValue() { return {}; }
// These helpers build the expected values through the setters, which set the state as well as the
// payload; expectSameValue compares the state first.
Value integerValue(std::int64_t v) { Value x; x.setInteger(v); return x; }
Value numberValue(double v) { Value x; x.setNumber(v); return x; }
// The callers pass string literals, so the text outlives the value whether setText copies it or
// only refers to it.
Value textValue(std::string_view t) { Value x; x.setText(t); return x; }
// Month and day come in as int so that the cases can use plain numbers; the casts are needed
// because narrowing an int variable inside braces does not compile.
Value dateValue(std::int32_t y, int m, int d) {
    Value x;
    x.setDate({y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)});
    return x;
}
// Milliseconds since midnight, so noon is 43200000.
Value timeValue(std::int32_t ms) { Value x; x.setTime(ms); return x; }
Value dateTimeValue(std::int32_t y, int m, int d, std::int32_t ms) {
    Value x;
    x.setDateTime({y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)}, ms);
    return x;
}
// For byte and BLOB fields read() tells only that there is content; the bytes themselves are
// fetched separately, as the BlobContents test does.
Value contentValue() { Value x; x.setHasContent(true); return x; }
// A BCD number too large for the 64-bit integer is a state of its own, neither null nor a clipped
// number.
Value overflowValue() { Value x; x.setBcdOverflow(); return x; }

// Compares the state first, then only the members that matter for `kind`, since the others carry
// no meaning for it. A failed ASSERT leaves this helper but not the calling test, so a loop over
// cases goes on to the next one.
void expectSameValue(TFieldType kind, const Value& actual, const Value& expected) {
    ASSERT_EQ(actual.state, expected.state);
    // A null or an overflow has no payload to compare.
    if (expected.state != Value::State::Present) return;
    switch (kind) {
    case engine::ftString: EXPECT_EQ(actual.text, expected.text); break;
    // Exact comparison is right here: the expected doubles, such as -1.0 and 12.5, have exact
    // binary forms, and decoding only undoes changes to their bits.
    case engine::ftFloat:
    case engine::ftCurrency: EXPECT_EQ(actual.number, expected.number); break;
    // A timestamp is a time and a date: the time is checked here and the fall-through checks the
    // date.
    case engine::ftDateTime: EXPECT_EQ(actual.msOfDay, expected.msOfDay); [[fallthrough]];
    case engine::ftDate:
        EXPECT_EQ(actual.date.year, expected.date.year);
        EXPECT_EQ(actual.date.month, expected.date.month);
        EXPECT_EQ(actual.date.day, expected.date.day);
        break;
    case engine::ftTime: EXPECT_EQ(actual.msOfDay, expected.msOfDay); break;
    case engine::ftSmallint:
    case engine::ftInteger:
    case engine::ftAutoInc:
    case engine::ftBoolean:
    // BCD arrives as a count of ten-thousandths, so -12.34 is expected as -123400.
    case engine::ftBCD: EXPECT_EQ(actual.integer, expected.integer); break;
    default: break;  // byte and BLOB kinds: Present is all there is
    }
}

// Takes ints so that cases can list bytes above 0x7F and zeros as they stand in the file; a plain
// string literal converted to a string would end at its first zero.
std::string withBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// A timestamp is a count of milliseconds on the same day scale as dates, where day 1 is 1 January
// of year 1 and day 730120 is 1 January 2000. Year 0 exists and is a leap year of 366 days, so day
// 0 is its last day and day -366 is 31 December of year -1.
constexpr double kMsPerDay = 86400000.0;
// With four decimals kept, the largest BCD value that fits is 922337203685477.5807, which is this
// number of ten-thousandths.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// One row of the table below: the field as the header declares it, its raw bytes in the record,
// and the type and value the driver must give for them.
struct ValueCase {
    const char* label;
    px::FieldSpec field;
    std::string bytes;
    TFieldType kind;
    Value expected;
};

// Numbers are stored big-endian with the sign bit flipped, so that they sort as bytes. Short 0 is
// 80 00 and -1 (FF FF) becomes 7F FF; noon, 0x02932E00 milliseconds, becomes 82 93 2E 00. A
// positive double flips only its top bit: 12.5 starts 40 29 and is stored as C0 29. A negative one
// inverts every bit: -1.0 starts BF F0 and is stored as 40 0F FF and so on.
const std::vector<ValueCase>& valueCases() {
    // Numeric fields of all zero bytes are blank, which is why a real 0 has cases of its own.
    // Alpha is blank when its first byte is NUL, whatever follows, while a bytes field must be
    // zero throughout. A BCD value takes 17 bytes whatever its field size, which gives the number
    // of decimals. It is rounded before its range is checked: 922337203685477.58074 rounds to
    // .5807 and fits, .58075 rounds to .5808 and overflows. The negative -922337203685477.5808
    // counts as overflow too, although a 64-bit integer could hold it.
    static const std::vector<ValueCase> cases = {
        {"alpha ends at its first NUL", {0x01, 8, "A"}, std::string("Ab\0garb\x01", 8), engine::ftString, textValue("Ab")},
        {"alpha filling its field", {0x01, 3, "A"}, "xyz", engine::ftString, textValue("xyz")},
        {"alpha keeps its blanks", {0x01, 4, "A"}, px::alpha("  ", 4), engine::ftString, textValue("  ")},
        {"alpha from the table code page", {0x01, 5, "A"}, px::alpha("Gr\xFC\xDF", 5), engine::ftString,
         textValue("Gr\xC3\xBC\xC3\x9F")},
        {"alpha blank", {0x01, 4, "A"}, std::string("\0abc", 4), engine::ftString, nullValue()},
        {"date", {0x02, 4, "D"}, px::flipped32(730120), engine::ftDate, dateValue(2000, 1, 1)},
        {"date before year 1", {0x02, 4, "D"}, px::flipped32(-366), engine::ftDate, dateValue(-1, 12, 31)},
        {"date blank", {0x02, 4, "D"}, std::string(4, '\0'), engine::ftDate, nullValue()},
        {"short -1", {0x03, 2, "S"}, withBytes({0x7F, 0xFF}), engine::ftSmallint, integerValue(-1)},
        {"short 0 is no blank", {0x03, 2, "S"}, withBytes({0x80, 0x00}), engine::ftSmallint, integerValue(0)},
        {"short maximum", {0x03, 2, "S"}, px::flipped16(32767), engine::ftSmallint, integerValue(32767)},
        {"short blank", {0x03, 2, "S"}, std::string(2, '\0'), engine::ftSmallint, nullValue()},
        {"long", {0x04, 4, "I"}, px::flipped32(2147483647), engine::ftInteger, integerValue(2147483647)},
        {"long -2", {0x04, 4, "I"}, px::flipped32(-2), engine::ftInteger, integerValue(-2)},
        {"long blank", {0x04, 4, "I"}, std::string(4, '\0'), engine::ftInteger, nullValue()},
        {"money -1", {0x05, 8, "M"}, withBytes({0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), engine::ftCurrency,
         numberValue(-1.0)},
        {"number 12.5", {0x06, 8, "N"}, withBytes({0xC0, 0x29, 0, 0, 0, 0, 0, 0}), engine::ftFloat, numberValue(12.5)},
        {"number 0 is no blank", {0x06, 8, "N"}, px::flippedDouble(0.0), engine::ftFloat, numberValue(0.0)},
        {"number blank", {0x06, 8, "N"}, std::string(8, '\0'), engine::ftFloat, nullValue()},
        {"logical false", {0x09, 1, "L"}, "\x80", engine::ftBoolean, integerValue(0)},
        {"logical true", {0x09, 1, "L"}, "\x81", engine::ftBoolean, integerValue(1)},
        {"logical any other byte is true", {0x09, 1, "L"}, "\x05", engine::ftBoolean, integerValue(1)},
        {"logical blank", {0x09, 1, "L"}, std::string(1, '\0'), engine::ftBoolean, nullValue()},
        {"memo inside its leader", {0x0C, 11, "M"}, px::blob(11, 1), engine::ftMemo, contentValue()},
        {"memo empty", {0x0C, 11, "M"}, px::blob(11, 0), engine::ftMemo, nullValue()},
        {"binary in the missing .MB", {0x0D, 10, "B"}, px::blob(10, 300), engine::ftBlob, contentValue()},
        {"binary empty", {0x0D, 10, "B"}, px::blob(10, 0), engine::ftBlob, nullValue()},
        {"formatted memo", {0x0E, 20, "F"}, px::blob(20, 4000), engine::ftFmtMemo, contentValue()},
        {"OLE", {0x0F, 10, "O"}, px::blob(10, 12), engine::ftParadoxOle, contentValue()},
        {"graphic", {0x10, 10, "G"}, px::blob(10, 38000), engine::ftGraphic, contentValue()},
        {"graphic empty", {0x10, 10, "G"}, px::blob(10, 0), engine::ftGraphic, nullValue()},
        {"time noon", {0x14, 4, "T"}, withBytes({0x82, 0x93, 0x2E, 0x00}), engine::ftTime, timeValue(43200000)},
        {"time midnight is no blank", {0x14, 4, "T"}, px::flipped32(0), engine::ftTime, timeValue(0)},
        {"time blank", {0x14, 4, "T"}, std::string(4, '\0'), engine::ftTime, nullValue()},
        {"timestamp", {0x15, 8, "@"}, px::flippedDouble(730120 * kMsPerDay + 43200500), engine::ftDateTime,
         dateTimeValue(2000, 1, 1, 43200500)},
        {"timestamp before year 1", {0x15, 8, "@"}, px::flippedDouble(-366 * kMsPerDay + 3600000),
         engine::ftDateTime, dateTimeValue(-1, 12, 31, 3600000)},
        {"timestamp blank", {0x15, 8, "@"}, std::string(8, '\0'), engine::ftDateTime, nullValue()},
        {"autoincrement", {0x16, 4, "+"}, px::flipped32(7), engine::ftAutoInc, integerValue(7)},
        {"BCD", {0x17, 2, "#"}, px::bcd("-12.34", 2), engine::ftBCD, integerValue(-123400)},
        {"BCD zero", {0x17, 2, "#"}, px::bcd("0", 2), engine::ftBCD, integerValue(0)},
        {"BCD rounded to 4 decimals", {0x17, 6, "#"}, px::bcd("13.123457", 6), engine::ftBCD, integerValue(131235)},
        {"BCD half rounds up", {0x17, 5, "#"}, px::bcd("0.00005", 5), engine::ftBCD, integerValue(1)},
        {"BCD negative half rounds away from 0", {0x17, 5, "#"}, px::bcd("-0.00005", 5), engine::ftBCD,
         integerValue(-1)},
        {"BCD below half rounds down", {0x17, 5, "#"}, px::bcd("0.00004", 5), engine::ftBCD, integerValue(0)},
        {"BCD rounding carries into the integer", {0x17, 32, "#"}, px::bcd("0.99995", 32), engine::ftBCD,
         integerValue(10000)},
        {"BCD largest fixed-point value", {0x17, 4, "#"}, px::bcd("922337203685477.5807", 4), engine::ftBCD,
         integerValue(kInt64Max)},
        {"BCD just beyond it", {0x17, 4, "#"}, px::bcd("922337203685477.5808", 4), engine::ftBCD, overflowValue()},
        {"BCD negative beyond it", {0x17, 4, "#"}, px::bcd("-922337203685477.5808", 4), engine::ftBCD,
         overflowValue()},
        {"BCD rounding down stays in range", {0x17, 5, "#"}, px::bcd("922337203685477.58074", 5), engine::ftBCD,
         integerValue(kInt64Max)},
        {"BCD rounding up overflows", {0x17, 5, "#"}, px::bcd("922337203685477.58075", 5), engine::ftBCD,
         overflowValue()},
        {"BCD of 32 integer digits", {0x17, 0, "#"}, px::bcd("99999999999999999999999999999999", 0), engine::ftBCD,
         overflowValue()},
        {"BCD blank", {0x17, 2, "#"}, std::string(17, '\0'), engine::ftBCD, nullValue()},
        {"BCD blank holding its scale", {0x17, 6, "#"}, "\x06" + std::string(16, '\0'), engine::ftBCD, nullValue()},
        {"bytes", {0x18, 2, "Y"}, std::string("\x01\0", 2), engine::ftBytes, contentValue()},
        {"bytes with a zero first byte", {0x18, 2, "Y"}, std::string("\0\x01", 2), engine::ftBytes, contentValue()},
        {"bytes blank", {0x18, 2, "Y"}, std::string(2, '\0'), engine::ftBytes, nullValue()},
    };
    return cases;
}

TEST(ParadoxDriver, EveryFieldTypeGivesItsKindAndValue) {
    testing_support::TempDir dir;
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.label);
        // Each case gets a table of its own with a single record, which is why next() must return
        // false after it.
        auto driver = openBuilt(dir, oneFieldTable(c.field, {c.bytes}));
        ASSERT_EQ(driver->fields().size(), 1u);
        EXPECT_EQ(driver->fields()[0].type, c.kind);
        EXPECT_EQ(driver->fields()[0].name, c.field.name);
        ASSERT_TRUE(driver->first());
        Value value;
        driver->read(0, value);
        expectSameValue(c.kind, value, c.expected);
        EXPECT_FALSE(driver->next());
    }
}

// read() must throw for such bytes instead of handing on a wrong value, and the message must say
// where they are. `problem` is only the part of the message that differs from case to case.
TEST(ParadoxDriver, ValuesNoWriterProducesAreReportedWithFieldAndRecord) {
    struct BadValue {
        const char* label;
        px::FieldSpec field;
        std::string bytes;
        const char* problem;
    };
    // The time limit is exclusive: 86400000 ms is the first value refused. The NaN bytes FF F8
    // turn into 7F F8 once the sign bit is flipped back. In the BCD case the lead byte gives a
    // positive number with 2 decimals, and the low half of the last byte, A, is no decimal digit.
    const std::vector<BadValue> cases = {
        {"time of 24 hours", {0x14, 4, "When"}, px::flipped32(86400000), "a time of day outside 0:00 to 24:00"},
        {"negative time", {0x14, 4, "When"}, px::flipped32(-1), "a time of day outside 0:00 to 24:00"},
        {"timestamp NaN", {0x15, 8, "When"}, withBytes({0xFF, 0xF8, 0, 0, 0, 0, 0, 0}), "a timestamp that is no date"},
        {"timestamp far beyond any calendar", {0x15, 8, "When"}, px::flippedDouble(1e300), "a timestamp that is no date"},
        {"BCD nibble above 9", {0x17, 2, "Sum"}, "\xC2" + std::string(15, '\0') + "\x1A", "a BCD digit that is not decimal"},
    };
    testing_support::TempDir dir;
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.label);
        // A blank record comes first, so the bad value is in record 2. That shows that the message
        // gives the record actually read, and that opening the table and reading its neighbour
        // raise no error.
        auto driver = openBuilt(dir, oneFieldTable(c.field, {std::string(c.bytes.size(), '\0'), c.bytes}));
        ASSERT_TRUE(driver->first());
        Value value;
        driver->read(0, value);
        EXPECT_TRUE(value.isNull());
        ASSERT_TRUE(driver->next());
        try {
            driver->read(0, value);
            // Reached only if read() did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData);
            // Field and record are counted from 1 in the message, although read() takes field 0.
            const std::string expected = "The table is damaged: field 1 (\"" + c.field.name + "\") of record 2 holds " +
                                         c.problem + ".\nTable: " + (dir / "built.db").string();
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST(ParadoxDriver, EachLevelPlacesItsFieldNames) {
    // 3.x tables lack the 4.0 block at 0x58; 7.x tables have a 261-byte
    // table name area instead of 79 bytes. Wrong guesses shift every name.
    testing_support::TempDir dir;
    // 12 is the highest version the driver accepts; a test below checks that 13 is refused.
    for (std::uint8_t version : {3, 4, 5, 9, 10, 11, 12}) {
        SCOPED_TRACE(static_cast<int>(version));
        px::TableSpec definition;
        definition.version = version;
        definition.fields = {{0x01, 4, "Code"}, {0x04, 4, "Amount"}, {0x06, 8, "Rate"}};
        // The values lie at offsets 0, 4 and 8 of a 16-byte record, so reading the second and
        // third also checks that the field sizes were found in the right place, not only the
        // names.
        definition.blocks = {{px::alpha("AB", 4) + px::flipped32(12) + px::flippedDouble(0.5)}};
        auto driver = openBuilt(dir, definition);
        ASSERT_EQ(driver->fields().size(), 3u);
        EXPECT_EQ(driver->fields()[0].name, "Code");
        EXPECT_EQ(driver->fields()[1].name, "Amount");
        EXPECT_EQ(driver->fields()[2].name, "Rate");
        ASSERT_TRUE(driver->first());
        Value value;
        driver->read(1, value);
        EXPECT_EQ(value.integer, 12);
        driver->read(2, value);
        EXPECT_EQ(value.number, 0.5);
    }
}

TEST(ParadoxDriver, TextComesFromTheHeaderCodePageOrElseTheSortOrder) {
    // Byte 0x9B is used because the code pages tested give it different characters, so a wrong
    // choice shows in the text. A code page named in the header wins; where it is 0 the sort order
    // decides, and an unknown sort order falls back to 437.
    struct CodePageCase {
        const char* label;
        std::uint8_t version;
        std::uint16_t codePage;
        std::uint8_t sortOrder;
        const char* utf8Of9B;  // byte 0x9B in that code page
    };
    const std::vector<CodePageCase> cases = {
        {"header names 866", 11, 866, 0x00, "\xD0\xAB"},             // Ы
        {"header names 1251", 12, 1251, 0x00, "\xE2\x80\xBA"},      // ›
        {"code page 0, sort order cyrr", 9, 0, 0xC0, "\xD0\xAB"},    // Ы
        {"3.0, sort order cyrr", 3, 0, 0xC0, "\xD0\xAB"},            // Ы
        {"3.5, sort order ascii", 4, 0, 0x00, "\xC2\xA2"},           // ¢, 437
        {"3.5, sort order intl850", 4, 0, 0x54, "\xC3\xB8"},         // ø, 850
        {"4.x, sort order ROMAN8", 9, 0, 0x14, "\xC2\x9B"},           // a control in HP Roman-8
        {"3.5, unknown sort order", 4, 0, 0x33, "\xC2\xA2"},         // ¢, 437
    };
    testing_support::TempDir dir;
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The byte stands both in the field's name and in its value, since both have to be
        // converted with the same code page.
        px::TableSpec definition = oneFieldTable({0x01, 2, "N\x9B"}, {"\x9B"});
        definition.version = c.version;
        definition.codePage = c.codePage;
        definition.sortOrder = c.sortOrder;
        auto driver = openBuilt(dir, definition);
        EXPECT_EQ(driver->fields()[0].name, std::string("N") + c.utf8Of9B);
        ASSERT_TRUE(driver->first());
        Value value;
        driver->read(0, value);
        EXPECT_EQ(value.text, c.utf8Of9B);
    }
}

// Meant for integer fields that hold no blanks: it collects value.integer without looking at the
// state. It begins with first(), so calling it again on the same driver repeats the walk from the
// start.
std::vector<std::int64_t> walkFirstField(engine::TableDriver& driver) {
    std::vector<std::int64_t> seen;
    Value value;
    for (bool more = driver.first(); more; more = driver.next()) {
        driver.read(0, value);
        seen.push_back(value.integer);
    }
    return seen;
}

TEST(ParadoxDriver, RecordsComeInBlockChainOrder) {
    // A keyed table's order is its chain: here block 3 comes first, block 2
    // is empty but chained, and block 4 is a freed block full of stale
    // records that must not show.
    px::TableSpec definition;
    definition.fields = {{0x04, 4, "Key"}};
    // Blocks are numbered from 1 in the order they are listed here, which is their order in the
    // file.
    definition.blocks = {{px::flipped32(4), px::flipped32(5)},
                   {},
                   {px::flipped32(1), px::flipped32(2), px::flipped32(3)},
                   {px::flipped32(99)}};
    // Following 3, 2, 1 gives keys 1, 2, 3, then nothing from the empty block, then 4 and 5.
    // Reading in file order would start with 4, and stopping at the empty block would lose 4 and
    // 5. Block 4 is named nowhere in the chain, so 99 must not appear.
    definition.chain = {3, 2, 1};
    testing_support::TempDir dir;
    auto driver = openBuilt(dir, definition);
    EXPECT_EQ(walkFirstField(*driver), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // 3 + 0 + 2 records; the freed block's record is not counted.
    EXPECT_EQ(driver->recordCountHint(), 5u);
    EXPECT_EQ(walkFirstField(*driver), (std::vector<std::int64_t>{1, 2, 3, 4, 5})) << "first() starts again";
}

TEST(ParadoxDriver, WalkingAllocatesNothingPerRecord) {
    px::TableSpec definition;
    // The mix covers text with accented letters, which grows when converted to UTF-8, as well as
    // numbers, a date, a timestamp, BCD and a memo, so that an allocation in any of these
    // conversions would show.
    definition.fields = {{0x01, 40, "Name"}, {0x04, 4, "Count"}, {0x06, 8, "Price"}, {0x02, 4, "Day"},
                   {0x15, 8, "Stamp"}, {0x17, 2, "Sum"}, {0x0C, 11, "Notes"}};
    // Twenty blocks of ten records make the walk change blocks many times, so an allocation per
    // block would be caught too.
    for (int b = 0; b < 20; ++b) {
        definition.blocks.emplace_back();
        for (int r = 0; r < 10; ++r)
            definition.blocks.back().push_back(px::alpha("Caf\xE9 cr\xE8" "me br\xFBl\xE9 " + std::to_string(r), 40) +
                                         px::flipped32(r) + px::flippedDouble(r * 1.5) + px::flipped32(730000 + r) +
                                         px::flippedDouble(730000 * 86400000.0) + px::bcd("12.34", 2) +
                                         px::blob(11, 1));
    }
    testing_support::TempDir dir;
    auto driver = openBuilt(dir, definition);
    const std::size_t fieldCount = driver->fields().size();
    // One Value serves the whole walk, and it is made before the count is read.
    Value value;
    std::size_t records = 0;
    // Read after the table is open, so the allocations of opening are left out, while those of
    // first() and of loading blocks are included.
    const std::size_t before = g_allocationCount;
    for (bool more = driver->first(); more; more = driver->next(), ++records)
        for (std::size_t i = 0; i < fieldCount; ++i) driver->read(i, value);
    // The difference is taken before the checks below, which might allocate on their own account.
    const std::size_t allocations = g_allocationCount - before;
    // Without this, a walk that ended at once would also show zero allocations and pass.
    EXPECT_EQ(records, 200u);
    EXPECT_EQ(allocations, 0u);
}

TEST(ParadoxDriver, TableWithoutRecords) {
    px::TableSpec definition;
    // No blocks are given, so the file is a header alone: the fields must still be known, and
    // first() must report the end without looking for a block.
    definition.fields = {{0x04, 4, "Key"}, {0x0C, 11, "Notes"}};
    testing_support::TempDir dir;
    auto driver = openBuilt(dir, definition);
    EXPECT_EQ(driver->fields().size(), 2u);
    EXPECT_FALSE(driver->first());
    EXPECT_EQ(driver->recordCountHint(), 0u);
}

TEST(ParadoxDriver, BlobFieldsNeedNoMbFile) {
    SKIP_WITHOUT_REAL_TABLES();
    // A real table whose memos live in its .MB, copied without the .MB.
    const fs::path source = testing_support::realTablesDir() / "paradoxdriver" / "fields" / "memo.db";
    testing_support::TempDir dir;
    fs::copy_file(source, dir / "memo.db");
    // Goes through TTable instead of the bare driver, so it also shows that Open() succeeds when
    // the BLOB file is absent.
    engine::TTable table;
    table.SetTableName((dir / "memo.db").string());
    table.Open();
    ASSERT_EQ(table.Fields(1).DataType(), engine::ftMemo);
    int withContent = 0;
    // Whether a memo is null follows from the length kept in the record itself, so it can be told
    // without the .MB; only fetching the contents would need that file.
    for (table.First(); !table.Eof(); table.Next()) withContent += table.Fields(1).GetValue().isNull() ? 0 : 1;
    EXPECT_EQ(withContent, 2);
}

// A BLOB field's bytes: the leader, then pointer, length and modification number.
std::string blobField(std::size_t size, std::string_view leader, std::uint32_t pointer, std::uint32_t length) {
    std::string field(leader);
    // Pads a short leader with zeros, or cuts a long one, to what the field has left after the ten
    // bytes at its end. A memo of size 14 keeps 4 bytes; a graphic of size 10 keeps none.
    field.resize(size - 10, '\0');
    field.resize(size, '\0');
    // The pointer joins a block offset and an entry number. Its low byte is the entry, or 0xFF for
    // a BLOB with a block of its own, and the rest is the offset: 0x10FF means the block at
    // 0x1000, 0x203D means entry 0x3D of the block at 0x2000. The last two bytes, the modification
    // number, stay zero.
    testing_support::putLe32(field, size - 10, pointer);
    testing_support::putLe32(field, size - 6, length);
    return field;
}

// A .MB file: its header block, a block holding one BLOB at 0x1000 and a
// block of shared BLOBs at 0x2000 (entry 0x3F: 5 bytes at 0x150, entry
// 0x3D: a graphic of 11 bytes at 0x160; entry 0x3E deleted).
std::string mbFile() {
    std::string mb(3 * 4096, '\0');
    // Type 2 marks a block holding a single BLOB. Then come its size in 4096-byte units, here 1,
    // at +1 and the BLOB's length at +3; the data starts at +9.
    mb[0x1000] = 0x02;
    testing_support::putLe16(mb, 0x1001, 1);
    testing_support::putLe32(mb, 0x1003, 20);
    mb.replace(0x1009, 20, "twenty bytes of \xE9t\xE9!");
    // Type 3 marks a block of shared BLOBs: a table of 5-byte entries from +12, then the data. The
    // 64 entries end at 12 + 64 * 5 = 0x14C, just before the first data at 0x150.
    mb[0x2000] = 0x03;
    // An entry gives its data's offset in units of 16 bytes, so 0x15 means 0x150, and its length
    // as a number of 16-byte pieces plus the bytes used in the last one. Length 11 is 1 piece with
    // 11 used; a length of 16 would be 1 piece with 16 used, not 0. Entry 0x3E is not written, and
    // its zeros are what marks it as deleted.
    const auto entry = [&](int index, std::uint8_t offset16, std::uint8_t length) {
        const std::size_t at = 0x2000 + 12 + 5 * static_cast<std::size_t>(index);
        mb[at] = static_cast<char>(offset16);
        mb[at + 1] = static_cast<char>((length + 15) / 16);
        mb[at + 4] = static_cast<char>(length % 16 == 0 ? 16 : length % 16);
    };
    entry(0x3F, 0x15, 5);
    mb.replace(0x2150, 5, "short");
    entry(0x3D, 0x16, 11);
    // A graphic starts with an 8-byte header whose last four bytes give the size of the picture,
    // 3. The length covers both, 8 + 3 = 11, but the contents a reader gets must be "pic" alone.
    // The explicit 11 keeps the zeros inside the literal.
    mb.replace(0x2160, 11, std::string("\x01\x00\x00\x01\x03\x00\x00\x00pic", 11));
    return mb;
}

// Contents of memo (text) and graphic (bytes) fields: from the leader when
// the value fits it, else from either kind of .MB block; damage and a
// missing .MB name the file, the record and the field, and salvage
// publishes the value as null.
TEST(ParadoxDriver, BlobContents) {
    // One record of the table. An empty optional means GetContents must return false for that
    // field; when `problem` is set, memoText is not looked at.
    struct Case {
        const char* label;
        std::string memo;     // the memo field's bytes (size 14: a leader of 4)
        std::string graphic;  // the graphic field's bytes (size 10: no leader)
        std::optional<std::string> memoText, picture;
        std::string problem;  // the memo's damage; empty: none
    };
    const std::string noGraphic = blobField(10, "", 0, 0);
    // The order matters: the end of this test goes back to record 1, whose memo fits its leader,
    // and to record 3, whose memo does not. The damaged memos come last, in records 5 to 8. Their
    // messages give the pointer's block offset in decimal, so 0x90FF is reported as 36864, past
    // the 12288 bytes of the file.
    const Case cases[] = {
        {"in the leader", blobField(14, "ab\xE9", 0, 3), noGraphic, "ab\xC3\xA9", std::nullopt, ""},
        {"empty", blobField(14, "", 0, 0), noGraphic, std::nullopt, std::nullopt, ""},
        {"a block of its own", blobField(14, "twen", 0x10FF, 20), blobField(10, "", 0x203D, 11),
         "twenty bytes of \xC3\xA9t\xC3\xA9!", "pic", ""},
        {"a shared block", blobField(14, "shor", 0x203F, 5), noGraphic, "short", std::nullopt, ""},
        {"length disagrees", blobField(14, "twen", 0x10FF, 21), noGraphic, std::nullopt, std::nullopt,
         "the BLOB at offset 4096 is 20 bytes long, but its record says 21"},
        {"deleted entry", blobField(14, "shor", 0x203E, 5), noGraphic, std::nullopt, std::nullopt,
         "the BLOB at offset 8192 names entry 62, which is deleted"},
        {"beyond the file", blobField(14, "shor", 0x90FF, 5), noGraphic, std::nullopt, std::nullopt,
         "the BLOB at offset 36864 lies beyond the end of the BLOB file"},
        {"wrong block type", blobField(14, "shor", 0x003F, 5), noGraphic, std::nullopt, std::nullopt,
         "the BLOB at offset 0 is in a block that holds no shared BLOBs"},
    };
    px::TableSpec definition;
    definition.fields = {{0x0C, 14, "Memo"}, {0x10, 10, "Pic"}};
    std::vector<std::string> records;
    for (const Case& c : cases) records.push_back(c.memo + c.graphic);
    definition.blocks = {records};
    testing_support::TempDir dir;
    const fs::path table = dir / "t.db";
    testing_support::writeFile(table, px::buildTable(definition));
    testing_support::writeFile(dir / "t.mb", mbFile());

    // Two tables are open on the same file: `t` must throw at a damaged memo, `salvaged` must
    // return false and take a note.
    engine::TTable t, salvaged;
    t.SetTableName(table.string());
    t.Open();
    // Set before Open(), so that the table is opened with salvage on.
    salvaged.SetOpenOptions(testing_support::salvaging());
    salvaged.SetTableName(table.string());
    salvaged.Open();
    salvaged.First();
    std::size_t record = 0, noted = 0, firstRecord = 0;
    std::string firstDamage;
    // Both tables move on in the same step, so `record` is the position of each of them and the
    // index of its case. The `continue` below still runs this step.
    for (t.First(); !t.Eof(); t.Next(), salvaged.Next(), ++record) {
        const Case& c = cases[record];
        SCOPED_TRACE(c.label);
        std::string out;
        // The picture is checked for every case, so a damaged memo must not spoil the other field
        // of its record.
        EXPECT_EQ(t.Fields(1).GetContents(out) ? std::optional(out) : std::nullopt, c.picture);
        if (c.problem.empty()) {
            EXPECT_EQ(t.Fields(0).GetContents(out) ? std::optional(out) : std::nullopt, c.memoText);
            continue;
        }
        const std::string damage = "The BLOB file " + vel::quoteForMessage((dir / "t.mb").string()) +
                                   " is damaged: " + c.problem;
        const std::string problem = damage + " (record " + std::to_string(record + 1) + ", field \"Memo\").";
        try {
            t.Fields(0).GetContents(out);
            ADD_FAILURE() << "no error";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(std::string(e.what()), problem + "\nTable: " + table.string());
        }
        EXPECT_FALSE(salvaged.Fields(0).GetContents(out));
        // The values the field lost are counted on one line, which tells
        // the first.
        const std::vector<std::string> notes = salvaged.SalvageNotes();
        // The notes gather over the walk, but the losses of one field share a line that is
        // rewritten each time. After record 7 it tells of 3 values, the first in record 5, and
        // still gives the damage of record 5.
        ASSERT_EQ(notes.size(), 1u);
        if (++noted == 1) {
            firstDamage = damage;
            firstRecord = record + 1;
        }
        EXPECT_EQ(notes[0], noted == 1 ? problem + " Published that value as null."
                                       : firstDamage + " (" + std::to_string(noted) +
                                             " values of field \"Memo\", the first in record " +
                                             std::to_string(firstRecord) + "). Published those values as null.");
    }
    // Makes sure that the counted form of the note was checked with growing numbers, not only the
    // form for a single value.
    EXPECT_GE(noted, 3u);
    // Shows that the walk reached every case; one that ended early would otherwise pass.
    EXPECT_EQ(record, std::size(cases));

    // Without the .MB file only values in their leaders can be read.
    t.Close();
    fs::remove(dir / "t.mb");
    t.Open();
    std::string out;
    EXPECT_TRUE(t.Fields(0).GetContents(out));
    // Two steps from record 1 lead to record 3, whose leader holds only 4 of the memo's 20 bytes,
    // so the value cannot be given without the .MB.
    t.Next();
    t.Next();
    try {
        t.Fields(0).GetContents(out);
        ADD_FAILURE() << "no error";
    } catch (const engine::EDBEngineError& e) {
        // With no file to be found, the message gives the name with the extension .MB in capitals,
        // although the one removed was t.mb.
        EXPECT_EQ(std::string(e.what()), "The BLOB file " + vel::quoteForMessage((dir / "t.MB").string()) +
                                             " is missing or cannot be read, so the value's contents are not there "
                                             "(record 3, field \"Memo\").\nTable: " + table.string());
    }
}

// What opening `path` with the Paradox driver throws: the door offers the
// file to the Paradox format alone, whatever its name or bytes.
engine::EDBEngineError openingError(const fs::path& path) {
    const engine::TableFormats& formats = engine::tableFormats();
    const auto paradox = std::find_if(formats.begin(), formats.end(), [](const engine::TableFormat& format) {
        return format.kind == engine::TableKind::Paradox;
    });
    try {
        // Either call may throw, on opening the file or on making the driver, and both are caught
        // here. The options are the default ones, so no password is given.
        engine::TableFile::open(path.string(), {*paradox})->openDriver({});
    } catch (const engine::EDBEngineError& e) {
        return e;
    }
    // Opening without an error fails the test. The error returned after it only satisfies the
    // return type; its empty text makes the caller's check of the message fail as well.
    ADD_FAILURE() << path << " opened";
    return engine::EDBEngineError(engine::EngineStatus::NotATable, "");
}

TEST(ParadoxDriver, OtherFilesAreNoParadoxTables) {
    SKIP_WITHOUT_REAL_TABLES();
    // The driver also gets the files of every extension no other driver
    // claims (.xml and .mdb among them), and .db files that are no tables.
    const fs::path real = testing_support::realTablesDir();
    testing_support::TempDir dir;
    // A file of no bytes and one that ends inside the header: both must be refused as no table,
    // not reported as damaged ones.
    testing_support::writeFile(dir / "empty.db", "");
    testing_support::writeFile(dir / "short.db", std::string(40, '\x01'));
    testing_support::writeFile(dir / "notes", "plain text, long enough to pass the fixed header size of 88 bytes....");
    // Has the extension of a Paradox table but the contents of a dBASE one, so the refusal has to
    // come from the bytes.
    fs::copy_file(real / "dbfread" / "memotest.dbf", dir / "dbase.db");
    const std::vector<fs::path> files = {
        real / "xml" / "country.xml", real / "mdb" / "nwind.mdb", dir / "dbase.db",
        dir / "empty.db", dir / "short.db", dir / "notes",
    };
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // A missing file would raise an error of another kind and hide the cause, so the test
        // stops here instead.
        ASSERT_TRUE(fs::exists(file));
        const engine::EDBEngineError e = openingError(file);
        EXPECT_EQ(e.status(), engine::EngineStatus::NotATable);
        EXPECT_EQ(std::string(e.what()), "The file is not a Paradox table.\nTable: " + file.string());
    }
}

TEST(ParadoxDriver, IndexFilesAndNewerVersionsAreRefused) {
    SKIP_WITHOUT_REAL_TABLES();
    // An index has the same status as any other file that is no table, but a message of its own
    // that says what the file is.
    const fs::path index = testing_support::realTablesDir() / "paradoxdriver" / "db" / "CUSTOMER.PX";
    const engine::EDBEngineError indexError = openingError(index);
    EXPECT_EQ(indexError.status(), engine::EngineStatus::NotATable);
    EXPECT_EQ(std::string(indexError.what()), "The file is a Paradox index, not a table.\nTable: " + index.string());

    px::TableSpec definition = oneFieldTable({0x04, 4, "Key"}, {px::flipped32(1)});
    // A well-formed table in all but its version, so the version alone causes the refusal. The
    // status is Unsupported and not NotATable: the file is recognised, only not readable.
    definition.version = 13;
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "new.db", px::buildTable(definition));
    const engine::EDBEngineError versionError = openingError(dir / "new.db");
    EXPECT_EQ(versionError.status(), engine::EngineStatus::Unsupported);
    // Only the part that names the version is compared, so the rest of the wording may change.
    EXPECT_NE(std::string(versionError.what()).find("file version 13"), std::string::npos) << versionError.what();
}

TEST(ParadoxDriver, EncryptedTablesOfEachLevelNeedAPassword) {
    struct EncryptedCase {
        std::uint8_t version;
        std::size_t keyOffset;
    };
    testing_support::TempDir dir;
    // The key's place in the header depends on the level and does not simply move once: versions 4
    // and 12 keep it at the old offset, version 11 at the other. Looking in the wrong place would
    // find no key and open the table as a plain one.
    for (const EncryptedCase& c : {EncryptedCase{4, px::at::kOldEncryption}, EncryptedCase{11, px::at::kEncryption},
                                   EncryptedCase{12, px::at::kOldEncryption}}) {
        SCOPED_TRACE(static_cast<int>(c.version));
        px::TableSpec definition = oneFieldTable({0x04, 4, "Key"}, {px::flipped32(1)});
        definition.version = c.version;
        std::string file = px::buildTable(definition);
        // Only the header gets a key and the record stays as it was, so the error must come from
        // the header, before any record is decoded.
        testing_support::putLe32(file, c.keyOffset, 0x0A25E09A);
        testing_support::writeFile(dir / "secret.db", file);
        const engine::EDBEngineError e = openingError(dir / "secret.db");
        EXPECT_EQ(e.status(), engine::EngineStatus::NeedsPassword);
        EXPECT_EQ(std::string(e.what()), "The table needs a password: it is password-protected (encrypted).\nTable: " +
                                             (dir / "secret.db").string());
    }
}

}  // namespace
