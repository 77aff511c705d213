// Builds small dBASE-family tables in memory for the driver tests: the
// header, descriptors and records laid out as the real writers do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct DbfField {
    std::string name;
    char type = 'C';
    std::uint32_t length = 1;  // C fields above 255 store the high byte as decimals
    std::uint8_t decimals = 0;
    std::uint8_t foxFlags = 0;  // Visual FoxPro: 0x01 system, 0x02 nullable, 0x04 binary
};

struct DbfLayout {
    std::uint8_t version = 0x03;  // 0x04/0x8C: dBASE 7 layout; 0x30-0x32: Visual FoxPro backlink
    std::uint8_t languageId = 0;
    std::string languageName;  // dBASE 7 only
    std::vector<DbfField> fields;
    std::vector<std::string> records;           // whole records, deletion flag first
    std::optional<std::uint32_t> headerCount;   // default: records.size()
    bool endMarker = true;
};

std::string buildDbf(const DbfLayout& definition);

// A table of one character field NAME, 4 wide, whose only record holds
// `value` (padded as a writer pads it).
std::string singleValueDbf(std::string_view value);

// A record from its deletion flag and the bytes of each field.
std::string dbfRecord(std::initializer_list<std::string_view> fields, char flag = ' ');

// Offsets of the header fields the corruption tests overwrite.
constexpr std::size_t kDbfRecordCountOffset = 4;
constexpr std::size_t kDbfHeaderLengthOffset = 8;
constexpr std::size_t kDbfRecordLengthOffset = 10;
constexpr std::size_t kDbfFirstFieldLengthOffset = 32 + 16;

}  // namespace testing_support
