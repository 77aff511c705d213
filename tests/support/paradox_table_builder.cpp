#include "support/paradox_table_builder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "support/test_support.h"

namespace testing_support::paradox {

namespace {

constexpr std::uint8_t kTypeBcd = 0x17;
constexpr std::size_t kBcdSize = 17;

std::size_t recordSizeOf(const TableSpec& definition) {
    std::size_t size = 0;
    for (const FieldSpec& f : definition.fields) size += f.type == kTypeBcd ? kBcdSize : f.size;
    return size;
}

std::vector<std::uint16_t> chainOf(const TableSpec& definition) {
    if (!definition.chain.empty()) return definition.chain;
    std::vector<std::uint16_t> chain;
    for (std::size_t b = 1; b <= definition.blocks.size(); ++b) chain.push_back(static_cast<std::uint16_t>(b));
    return chain;
}

void putBytes(std::string& s, std::size_t offset, std::string_view bytes) {
    s.replace(offset, bytes.size(), bytes);
}

std::string buildHeader(const TableSpec& definition, std::size_t recordCount) {
    std::string h(kBuiltHeaderSize, '\0');
    const std::vector<std::uint16_t> chain = chainOf(definition);
    const auto fieldCount = static_cast<std::uint16_t>(definition.fields.size());
    const auto blockCount = static_cast<std::uint16_t>(definition.blocks.size());
    putLe16(h, at::kRecordSize, static_cast<std::uint16_t>(recordSizeOf(definition)));
    putLe16(h, at::kHeaderSize, kBuiltHeaderSize);
    h[at::kFileType] = 2;  // unkeyed table
    h[at::kBlockSizeKb] = static_cast<char>(definition.blockSizeKb);
    putLe32(h, at::kRecordCount, static_cast<std::uint32_t>(recordCount));
    putLe16(h, 0x0A, static_cast<std::uint16_t>(chain.size()));  // blocks in use
    putLe16(h, at::kFileBlocks, blockCount);
    putLe16(h, at::kFirstBlock, chain.empty() ? 0 : chain.front());
    putLe16(h, 0x10, chain.empty() ? 0 : chain.back());
    for (std::uint16_t b = 1; b <= blockCount; ++b)
        if (std::find(chain.begin(), chain.end(), b) == chain.end()) {
            putLe16(h, 0x4D, b);  // the free list starts at the first block left out
            break;
        }
    putLe16(h, at::kFieldCount, fieldCount);
    h[0x29] = static_cast<char>(definition.sortOrder);
    h[at::kVersion] = static_cast<char>(definition.version);
    std::size_t pos = 0x58;
    if (definition.version >= 5) {
        putLe32(h, at::kOldEncryption, 0xFF00FF00);
        putLe16(h, 0x58, static_cast<std::uint16_t>(0x0100 + definition.version));
        putLe16(h, 0x5A, static_cast<std::uint16_t>(0x0100 + definition.version));
        putLe16(h, 0x6A, definition.codePage);
        pos = 0x78;
    }
    for (const FieldSpec& f : definition.fields) {
        h[pos++] = static_cast<char>(f.type);
        h[pos++] = static_cast<char>(f.size);
    }
    pos += 4 + 4 * definition.fields.size();  // in-memory pointers
    putBytes(h, pos, "fixture.db");
    pos += definition.version >= 12 ? 261 : 79;
    for (const FieldSpec& f : definition.fields) {
        putBytes(h, pos, f.name);
        pos += f.name.size() + 1;
    }
    for (std::uint16_t i = 1; i <= fieldCount; ++i, pos += 2) putLe16(h, pos, i);
    putBytes(h, pos, "ascii");
    return h;
}

}  // namespace

std::size_t blockOffset(const TableSpec& definition, std::uint16_t block) {
    return kBuiltHeaderSize + (block - 1u) * definition.blockSizeKb * 1024u;
}

std::string buildTable(const TableSpec& definition) {
    const std::vector<std::uint16_t> chain = chainOf(definition);
    const std::size_t recordSize = recordSizeOf(definition);
    std::size_t recordCount = 0;
    for (std::uint16_t b : chain) recordCount += definition.blocks[b - 1u].size();

    std::string file = buildHeader(definition, recordCount);
    file.resize(kBuiltHeaderSize + definition.blocks.size() * definition.blockSizeKb * 1024u, '\0');
    for (std::size_t b = 1; b <= definition.blocks.size(); ++b) {
        const auto block = static_cast<std::uint16_t>(b);
        const std::size_t start = blockOffset(definition, block);
        const std::vector<std::string>& records = definition.blocks[b - 1];
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (chain[i] != block) continue;
            putLe16(file, start + at::kNextBlock, i + 1 < chain.size() ? chain[i + 1] : 0);
            putLe16(file, start + 2, i > 0 ? chain[i - 1] : 0);
        }
        // A freed block counts no records; what it held stays as stale bytes.
        const bool inUse = std::find(chain.begin(), chain.end(), block) != chain.end();
        const auto lastRecord =
            static_cast<std::int64_t>((inUse ? records.size() : 0) * recordSize) - static_cast<std::int64_t>(recordSize);
        putLe16(file, start + at::kLastRecord, static_cast<std::uint16_t>(lastRecord));
        for (std::size_t r = 0; r < records.size(); ++r) putBytes(file, start + 6 + r * recordSize, records[r]);
    }
    return file;
}

std::string alpha(std::string_view text, std::size_t size) {
    std::string s(text);
    s.resize(size, '\0');
    return s;
}

namespace {
std::string bigEndian(std::uint64_t v, std::size_t bytes) {
    std::string s(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) s[bytes - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
}  // namespace

std::string flipped16(std::int16_t v) {
    return bigEndian(static_cast<std::uint16_t>(v) ^ 0x8000u, 2);
}

std::string flipped32(std::int32_t v) {
    return bigEndian(static_cast<std::uint32_t>(v) ^ 0x80000000u, 4);
}

std::string flippedDouble(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = v >= 0 ? bits | (std::uint64_t{1} << 63) : ~bits;
    return bigEndian(bits, 8);
}

std::string bcd(std::string_view text, std::uint8_t decimals) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    std::string_view integer = text.substr(0, point);
    while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    std::array<std::uint8_t, 32> digits{};
    const std::size_t integerEnd = 32 - decimals;
    for (std::size_t i = 0; i < integer.size(); ++i)
        digits[integerEnd - integer.size() + i] = static_cast<std::uint8_t>(integer[i] - '0');
    for (std::size_t i = 0; i < fraction.size() && i < decimals; ++i)
        digits[integerEnd + i] = static_cast<std::uint8_t>(fraction[i] - '0');
    std::string s(kBcdSize, '\0');
    s[0] = static_cast<char>((negative ? 0x40 : 0xC0) | decimals);
    for (std::size_t i = 0; i < 32; i += 2) {
        auto byte = static_cast<std::uint8_t>((digits[i] << 4) | digits[i + 1]);
        if (negative) byte = static_cast<std::uint8_t>(~byte);
        s[1 + i / 2] = static_cast<char>(byte);
    }
    return s;
}

std::string blob(std::size_t size, std::uint32_t length) {
    std::string s(size, '\0');
    const std::size_t leader = size - 10;
    for (std::size_t i = 0; i < leader && i < length; ++i) s[i] = 'x';
    putLe32(s, leader + 4, length);
    return s;
}

std::string singleValueTable(std::string_view value) {
    TableSpec definition;
    definition.fields = {{0x01, 4, "Name"}};
    definition.blocks = {{alpha(value, 4)}};
    return buildTable(definition);
}

}  // namespace testing_support::paradox
