// Builds small Paradox tables byte by byte for the driver's tests: a header
// of level 3.x or 4.0 and later, the field list and the data blocks with
// their chain. Values are given as their bytes on disk; the encoders below
// write them the way the format stores them (big-endian, flipped).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support::paradox {

struct FieldSpec {
    std::uint8_t type;  // type code
    std::uint8_t size;  // the descriptor's size byte (BCD: decimals)
    std::string name;   // bytes in the table's code page
};

struct TableSpec {
    std::vector<FieldSpec> fields;
    // The records of each data block, block 1 first; each record is the
    // concatenation of its fields' bytes.
    std::vector<std::vector<std::string>> blocks;
    // Block numbers in chain order; empty: 1, 2, ... in file order. Blocks
    // left out of the chain are written as free blocks: their records stay
    // as stale bytes, their count says empty, the free list starts at the
    // first of them.
    std::vector<std::uint16_t> chain;
    std::uint8_t version = 12;  // 3 = 3.0 ... 12 = 7.x
    std::uint8_t blockSizeKb = 1;
    std::uint16_t codePage = 1252;  // level 4.0 and later only
    std::uint8_t sortOrder = 0;
};

// Header offsets the tests damage on purpose.
namespace at {
constexpr std::size_t kRecordSize = 0x00;
constexpr std::size_t kHeaderSize = 0x02;
constexpr std::size_t kFileType = 0x04;
constexpr std::size_t kBlockSizeKb = 0x05;
constexpr std::size_t kRecordCount = 0x06;
constexpr std::size_t kFileBlocks = 0x0C;
constexpr std::size_t kFirstBlock = 0x0E;
constexpr std::size_t kFieldCount = 0x21;
constexpr std::size_t kOldEncryption = 0x25;
constexpr std::size_t kVersion = 0x39;
constexpr std::size_t kEncryption = 0x5C;
constexpr std::size_t kFirstDescriptor = 0x78;  // level 4.0 and later
// In a data block.
constexpr std::size_t kNextBlock = 0;
constexpr std::size_t kLastRecord = 4;
}  // namespace at

// Where data block 1 starts in a built table.
constexpr std::size_t kBuiltHeaderSize = 0x800;

std::string buildTable(const TableSpec& definition);
// A table of one alpha field Name, 4 wide, whose only record holds `value`.
std::string singleValueTable(std::string_view value);
std::size_t blockOffset(const TableSpec& definition, std::uint16_t block);

// Field bytes.
std::string alpha(std::string_view text, std::size_t size);
std::string flipped16(std::int16_t v);
std::string flipped32(std::int32_t v);
std::string flippedDouble(double v);
// A BCD value from its decimal text ("-12.34"), with `decimals` decimals.
std::string bcd(std::string_view decimalText, std::uint8_t decimals);
// A BLOB field of `size` bytes whose value is `length` bytes long.
std::string blob(std::size_t size, std::uint32_t length);

}  // namespace testing_support::paradox
