#include "support/binary_edge_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"

namespace testing_support {

namespace {

// Bytes of an integer, little-endian.
std::string littleEndian(std::uint64_t value, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i, value >>= 8) bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A double as Paradox stores it, from its bits: the sign bit set on a
// value without it, every bit inverted on one with it (so that -0.0 and
// the NaNs keep their own bytes).
std::string flippedBits(std::uint64_t bits) {
    bits = (bits >> 63) == 0 ? bits | (std::uint64_t{1} << 63) : ~bits;
    std::string bytes = littleEndian(bits, 8);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// A Paradox table of `fields` whose records are cut into blocks that fit.
std::string paradoxTable(const std::vector<paradox::FieldSpec>& fields, const std::vector<std::string>& records) {
    paradox::TableSpec definition;
    definition.fields = fields;
    definition.codePage = 1251;
    constexpr std::size_t kPerBlock = 16;
    for (std::size_t i = 0; i < records.size(); i += kPerBlock)
        definition.blocks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                                       records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), i + kPerBlock)));
    return paradox::buildTable(definition);
}

}  // namespace

std::string paradoxBinaryEdges() {
    using Limits32 = std::numeric_limits<std::int32_t>;
    const std::vector<std::string> shorts = {std::string(2, '\0'), paradox::flipped16(0), paradox::flipped16(-1),
                                             paradox::flipped16(32767), paradox::flipped16(-32767),
                                             paradox::flipped16(-32768)};
    const std::vector<std::string> longs = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(-1),
                                            paradox::flipped32(Limits32::max()), paradox::flipped32(Limits32::min() + 1),
                                            paradox::flipped32(Limits32::min())};
    const std::vector<double> doubleValues = {0.0, -0.0, 0.1, -1234.5, 1e15, 999999999999999.0, 1e-5, 0.0001,
                                              std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN(), 1.0 / 3.0, -2e-300};
    std::vector<std::string> doubles = {std::string(8, '\0')};
    for (const double v : doubleValues) doubles.push_back(flippedBits(bitsOf(v)));
    // Days: null, day 0 and before (years 0 and below), the first and last
    // of years 1-9999, past them, the extremes of the stored long.
    const std::vector<std::string> days = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(-800000),
                                           paradox::flipped32(1), paradox::flipped32(738946), paradox::flipped32(3652059),
                                           paradox::flipped32(3652060), paradox::flipped32(Limits32::max()),
                                           paradox::flipped32(Limits32::min() + 1)};
    const std::vector<std::string> times = {std::string(4, '\0'), paradox::flipped32(0), paradox::flipped32(1),
                                            paradox::flipped32(43200000), paradox::flipped32(86399999)};
    const double msPerDay = 86400000.0;
    const std::vector<std::string> stamps = {std::string(8, '\0'), flippedBits(bitsOf(0.0)), flippedBits(bitsOf(-0.0)),
                                             paradox::flippedDouble(738946 * msPerDay),
                                             paradox::flippedDouble(738946 * msPerDay + 45296789.0),
                                             paradox::flippedDouble(738946 * msPerDay + 0.5),
                                             paradox::flippedDouble(-msPerDay - 1.0),
                                             paradox::flippedDouble(3652060 * msPerDay), paradox::flippedDouble(4.5e18)};
    const std::vector<std::string> logicals = {std::string(1, '\0'), "\x80", "\x81", "\x01", "\xFF"};
    // Text that ends at its first NUL, the blanks before it kept, or
    // fills the field, its blanks at the end kept too.
    const std::vector<std::string> alphas = {std::string(6, '\0'), std::string("ab \0cd", 6),
                                             std::string("\0xyz  ", 6), "tail  ", "&<\xC0\xFF\">"};
    const std::vector<paradox::FieldSpec> fields = {{0x03, 2, "Short"}, {0x04, 4, "Long"},   {0x16, 4, "Auto"},
                                                    {0x06, 8, "Number"}, {0x05, 8, "Money"}, {0x02, 4, "Day"},
                                                    {0x14, 4, "Time"},   {0x15, 8, "Stamp"}, {0x09, 1, "Flag"},
                                                    {0x01, 6, "Text"}};
    const std::size_t rows = std::max({shorts.size(), longs.size(), doubles.size(), days.size(), times.size(),
                                       stamps.size(), logicals.size(), alphas.size()});
    std::vector<std::string> records;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto pick = [i](const std::vector<std::string>& values) { return values[i % values.size()]; };
        records.push_back(pick(shorts) + pick(longs) + pick(longs) + pick(doubles) + pick(doubles) + pick(days) +
                          pick(times) + pick(stamps) + pick(logicals) + pick(alphas));
    }
    return paradoxTable(fields, records);
}

std::vector<std::string> damagedParadoxTimes() {
    const std::vector<std::pair<std::uint8_t, std::string>> damaged = {
        {0x14, paradox::flipped32(86400000)},
        {0x14, paradox::flipped32(-1)},
        {0x15, flippedBits(bitsOf(std::numeric_limits<double>::quiet_NaN()))},
        {0x15, paradox::flippedDouble(-std::numeric_limits<double>::infinity())},
        {0x15, paradox::flippedDouble(4.7e18)}};
    std::vector<std::string> tables;
    for (const auto& [type, bytes] : damaged) {
        const auto size = static_cast<std::uint8_t>(bytes.size());
        tables.push_back(paradoxTable({{0x04, 4, "Long"}, {type, size, "When"}},
                                      {paradox::flipped32(1) + std::string(size, '\0'), paradox::flipped32(2) + bytes}));
    }
    return tables;
}

std::string foxProBinaryEdges() {
    const std::vector<std::string> longs = {littleEndian(0, 4), littleEndian(0x80000000u, 4), littleEndian(0x7FFFFFFFu, 4),
                                            littleEndian(0xFFFFFFFFu, 4), std::string(4, ' ')};
    std::vector<std::string> doubles;
    for (const double v : {0.0, -0.0, 2.5, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 123456789012345678.0})
        doubles.push_back(littleEndian(bitsOf(v), 8));
    const std::vector<std::string> money = {littleEndian(0, 8), littleEndian(0x8000000000000000u, 8),
                                            littleEndian(0x7FFFFFFFFFFFFFFFu, 8), littleEndian(~std::uint64_t{0}, 8),
                                            littleEndian(12345678, 8), littleEndian(10000000000000000000u, 8)};
    const auto stamp = [](std::uint32_t julianDay, std::uint32_t ms) {
        return littleEndian(julianDay, 4) + littleEndian(ms, 4);
    };
    const std::vector<std::string> stamps = {std::string(8, '\0'), std::string(8, ' '), std::string("  \0\0 \0 \0", 8),
                                             stamp(2460000, 0), stamp(2460000, 45296789), stamp(2460000, 45296999),
                                             stamp(2460000, 86399999), stamp(2460000, 86400000), stamp(0, 1000),
                                             stamp(1721425, 0), stamp(1721426, 0), stamp(5373484, 86399999),
                                             stamp(5373485, 0), stamp(0xFFFFFFFFu, 0), stamp(2451544, 86399999)};
    DbfLayout definition;
    definition.version = 0x30;
    definition.languageId = 0xC9;
    definition.fields = {{"I", 'I', 4}, {"B", 'B', 8}, {"Y", 'Y', 8, 4}, {"T", 'T', 8}};
    const std::size_t rows = std::max({longs.size(), doubles.size(), money.size(), stamps.size()});
    for (std::size_t i = 0; i < rows; ++i)
        definition.records.push_back(dbfRecord({longs[i % longs.size()], doubles[i % doubles.size()],
                                                money[i % money.size()], stamps[i % stamps.size()]}));
    return buildDbf(definition);
}

}  // namespace testing_support
