/*
 * Reads the header of a Paradox table into a TableHeader: sizes, counts, code page, password
 * checksum, and the description and place of each field in the record. readTableHeader calls the
 * helpers in an order that matters, since later steps rely on what earlier ones have proved. The
 * file is recognised and its sizes bounded, then the raw field names are read and the code page
 * chosen, and only then can the password be checked and the names decoded. A failed check ends the
 * read with an error, except that a file cut short of its data blocks can be reduced to the whole
 * blocks it holds when salvaging.
 */
#include "engine/drivers/paradox/paradox_header.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/hex_byte.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/typed_text.h"
#include "engine/drivers/paradox/paradox_code_page.h"
#include "engine/drivers/paradox/paradox_encryption.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/code_pages/text_code_page.h"

namespace engine::paradox {

namespace {

// Fixed part.
constexpr std::size_t kRecordSizeOffset = 0x00;
constexpr std::size_t kHeaderSizeOffset = 0x02;
constexpr std::size_t kFileTypeOffset = 0x04;
constexpr std::size_t kBlockSizeKbOffset = 0x05;
constexpr std::size_t kRecordCountOffset = 0x06;
constexpr std::size_t kFileBlocksOffset = 0x0C;
constexpr std::size_t kFirstBlockOffset = 0x0E;
constexpr std::size_t kFieldCountOffset = 0x21;
constexpr std::size_t kKeyFieldsOffset = 0x23;
constexpr std::size_t kOldEncryptionOffset = 0x25;
constexpr std::size_t kSortOrderOffset = 0x29;
constexpr std::size_t kVersionOffset = 0x39;
// Both the smallest file that recogniseTable accepts and the place where the field descriptors of
// 3.x tables start.
constexpr std::size_t kFixedPartEnd = 0x58;
// Block of level 4.0 and later.
constexpr std::size_t kEncryptionOffset = 0x5C;
constexpr std::size_t kCodePageOffset = 0x6A;
constexpr std::size_t kLevel4PartEnd = 0x78;
// Variable part.
constexpr std::size_t kDescriptorSize = 2;
constexpr std::size_t kPointerSize = 4;
constexpr std::size_t kTableNameSize = 79;
constexpr std::size_t kLevel7TableNameSize = 261;

constexpr std::uint8_t kFileTypeKeyed = 0;
constexpr std::uint8_t kFileTypeUnkeyed = 2;
// Types up to this one are accepted as Paradox files, but only the keyed and unkeyed ones go on as
// tables.
constexpr std::uint8_t kLastIndexFileType = 8;
constexpr std::uint8_t kMaxBlockSizeKb = 32;
constexpr std::uint8_t kFirstVersion = 3;          // 3.0
constexpr std::uint8_t kFirstLevel4Version = 5;    // 4.0
constexpr std::uint8_t kFirstLevel5Version = 10;   // 5.x
constexpr std::uint8_t kLevel7Version = 12;        // 7.x
// Versions 13 to 15 still count as Paradox, so they are refused as too new and not as some other
// kind of file.
constexpr std::uint8_t kLastRecognisedVersion = 15;
constexpr std::uint32_t kEncryptionMovedMarker = 0xFF00FF00;

// The product level that writes file version `version` (3..12).
std::string levelName(std::uint8_t version) {
    // The tests run upwards and the first match wins: 3 is 3.0, 4 is 3.5, 5 to 9 are level 4, 10
    // and 11 are level 5, and 12 is level 7.
    if (version == kFirstVersion) return "Paradox 3.0";
    if (version < kFirstLevel4Version) return "Paradox 3.5";
    if (version < kFirstLevel5Version) return "Paradox 4";
    if (version < kLevel7Version) return "Paradox 5";
    return "Paradox 7";
}

// The checks that tell a Paradox table from any other file; returns the
// file version.
std::uint8_t recogniseTable(Bytes file, const std::string& path) {
    // Must come first: the reads below, up to the version byte at 0x39, rely on this length.
    if (file.size() < kFixedPartEnd)
        throwEngineError(EngineStatus::NotATable, "The file is not a Paradox table.", path);
    const std::uint8_t fileType = file[kFileTypeOffset];
    const std::uint8_t blockSizeKb = file[kBlockSizeKbOffset];
    const std::uint8_t version = file[kVersionOffset];
    // Refusing a record size of 0 here also protects checkBlocks, which divides by it, and a block
    // size of at least 1 KB keeps its subtraction of the block head from wrapping.
    if (readLe16(&file[kRecordSizeOffset]) == 0 || readLe16(&file[kHeaderSizeOffset]) == 0 ||
        fileType > kLastIndexFileType || blockSizeKb == 0 || blockSizeKb > kMaxBlockSizeKb ||
        version < kFirstVersion || version > kLastRecognisedVersion)
        throwEngineError(EngineStatus::NotATable, "The file is not a Paradox table.", path);
    if (fileType != kFileTypeKeyed && fileType != kFileTypeUnkeyed)
        throwEngineError(EngineStatus::NotATable, "The file is a Paradox index, not a table.", path);
    if (version > kLevel7Version)
        throwEngineError(EngineStatus::Unsupported,
                         "The Paradox table has file version " + std::to_string(version) +
                             ", which is newer than the versions this program reads (3.0 to 7.x).",
                         path);
    return version;
}

// 3.x tables keep the password's checksum at 0x25; later levels park a
// marker there and keep it at 0x5C (paradox_encryption.h). A table with one
// opens only with a password whose bytes in the table's code page have that
// checksum; returns it, or 0 for a table that is not encrypted.
std::uint32_t checkPassword(Bytes file, std::uint8_t version, const vel::Secret* password, const CodePage& codePage,
                            const std::string& path) {
    // From version 5 on, the caller must already have made sure that the file reaches
    // kLevel4PartEnd, because the word at 0x5C lies beyond what recogniseTable checks.
    const std::uint32_t oldWord = readLe32(&file[kOldEncryptionOffset]);
    std::uint32_t checksum = oldWord;
    if (version >= kFirstLevel4Version) {
        checksum = readLe32(&file[kEncryptionOffset]);
        // A zero at 0x5C means not encrypted only when the marker is at 0x25. Without the marker
        // the old word decides, as in a 3.x table, and the marker itself is never taken for a
        // checksum here.
        if (checksum == 0 && oldWord != kEncryptionMovedMarker) checksum = oldWord;
    }
    if (checksum == 0) return 0;
    // An empty password is treated like a missing one, so the caller is asked for a password and
    // not told that it is wrong.
    if (password == nullptr || password->empty())
        throwEngineError(EngineStatus::NeedsPassword,
                         "The table needs a password: it is password-protected (encrypted).", path);
    std::optional<std::string> typed = typedTextIn(codePage, password->reveal());
    if (!typed)
        throwEngineError(EngineStatus::WrongPassword,
                         "The password given has a character that the table's code page, " + codePage.name() +
                             ", cannot hold, so it cannot be the table's: it is password-protected (encrypted).",
                         path);
    const bool opens = passwordChecksum(*typed) == checksum;
    // Wiped before the result is acted on, because the throw below would skip any later cleanup of
    // this copy.
    vel::wipe(typed->data(), typed->size());
    if (!opens)
        throwEngineError(EngineStatus::WrongPassword,
                         "The password given does not open the table: it is password-protected (encrypted).", path);
    return checksum;
}

// The name is a view of the header's bytes, still in the table's code page, so it is valid only
// while the file's bytes stay in place.
struct RawField {
    std::uint8_t typeCode;
    std::uint8_t sizeByte;
    std::string_view name;
};

std::string fieldLabel(std::size_t index, std::string_view utf8Name) {
    return "field " + std::to_string(index + 1) + " (" + vel::quoteForMessage(utf8Name) + ")";
}

// The field descriptors and names, as bytes inside the header.
std::vector<RawField> readRawFields(Bytes header, std::uint8_t version, const std::string& path) {
    const std::size_t count = readLe16(&header[kFieldCountOffset]);
    const std::size_t descriptorsStart = version >= kFirstLevel4Version ? kLevel4PartEnd : kFixedPartEnd;
    const std::size_t tableNameSize = version >= kLevel7Version ? kLevel7TableNameSize : kTableNameSize;
    // The descriptors are followed by one pointer per field, one more pointer and the table name,
    // all skipped here. For 3 fields, version 5 gives 120 + 18 + 4 + 79 = 221, version 12 gives
    // 120 + 18 + 4 + 261 = 403, and a 3.x table gives 88 + 18 + 4 + 79 = 189.
    const std::size_t namesStart =
        descriptorsStart + count * (kDescriptorSize + kPointerSize) + kPointerSize + tableNameSize;
    // Also covers the descriptors, which lie before the names, and bounds the count before memory
    // is reserved: at 6 bytes a field, a header of at most 65535 bytes cannot hold 11000 of them.
    if (namesStart > header.size())
        headerDamaged("the list of " + std::to_string(count) + " fields does not fit in a header of " +
                          std::to_string(header.size()) + " bytes",
                      path);
    std::vector<RawField> fields;
    fields.reserve(count);
    std::size_t nameOffset = namesStart;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* descriptor = header.data() + descriptorsStart + i * kDescriptorSize;
        const std::uint8_t* nameStart = header.data() + nameOffset;
        // After a name that ends exactly at the header's end, nameOffset equals the header's size;
        // a further field then has no name to search for and is reported as damaged.
        const auto* nameEnd = nameOffset < header.size()
                                  ? static_cast<const std::uint8_t*>(
                                        std::memchr(nameStart, 0, header.size() - nameOffset))
                                  : nullptr;
        if (nameEnd == nullptr)
            headerDamaged("the name of field " + std::to_string(i + 1) + " runs past the end of the header",
                          path);
        const auto nameLength = static_cast<std::size_t>(nameEnd - nameStart);
        fields.push_back({descriptor[0], descriptor[1],
                          std::string_view(reinterpret_cast<const char*>(nameStart), nameLength)});
        nameOffset += nameLength + 1;
    }
    return fields;
}

// Checks each field's type and size against its type and the record size,
// then lays the fields out in the record.
void layOutFields(const std::vector<RawField>& raw, const CodePage& codePage, TableHeader& table,
                  const std::string& path) {
    std::vector<const FieldType*> types;
    types.reserve(raw.size());
    table.fields.reserve(raw.size());
    std::size_t recordBytesTotal = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawField& field = raw[i];
        // Decoded ahead of the checks so that their messages can quote the name in UTF-8.
        std::string name = codePage.toUtf8(field.name);
        const FieldType* type = findFieldType(field.typeCode);
        if (type == nullptr)
            headerDamaged(fieldLabel(i, name) + " has the unknown type code " + vel::hexByte(field.typeCode), path);
        if (field.sizeByte < type->minSize || field.sizeByte > type->maxSize)
            headerDamaged(fieldLabel(i, name) + " of type " + std::string(type->name) + " has the impossible size " +
                              std::to_string(field.sizeByte),
                          path);
        recordBytesTotal += recordBytes(field.typeCode, field.sizeByte);
        types.push_back(type);
        // A BCD field's size byte gives its decimals; it always takes 17 bytes.
        const bool bcd = field.typeCode == kTypeBcd;
        table.fields.push_back({std::move(name), type->kind, vel::hexByte(field.typeCode),
                                static_cast<int>(recordBytes(field.typeCode, field.sizeByte)), bcd ? field.sizeByte : -1});
    }
    // An exact match is required, which also turns away a table with no fields, since its total of
    // 0 cannot equal a record size that is never 0.
    if (recordBytesTotal != table.recordSize)
        headerDamaged("the fields take " + std::to_string(recordBytesTotal) + " bytes, but the record size is " +
                          std::to_string(table.recordSize),
                      path);
    table.layouts.reserve(raw.size());
    // The 16-bit offset cannot wrap, because the sizes were just shown to add up to the 16-bit
    // record size. A Long, an Alpha of 20 and a BCD with 2 decimals lie at 0, 4 and 24 in a record
    // of 41 bytes.
    std::uint16_t offset = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::uint16_t size = recordBytes(raw[i].typeCode, raw[i].sizeByte);
        const std::uint8_t decimals = raw[i].typeCode == kTypeBcd ? raw[i].sizeByte : std::uint8_t{0};
        table.layouts.push_back({types[i], offset, size, decimals});
        offset = static_cast<std::uint16_t>(offset + size);
    }
}

// The data blocks the header counts must lie inside the file, each must
// hold at least one record, and the claimed record count must fit in them.
// A file cut short of its blocks keeps, when salvaging, the whole blocks it
// still holds; the chain walk then stops where it leaves them.
void checkBlocks(TableHeader& table, std::size_t fileSize, const std::string& path, SalvageLog* salvage) {
    // Once this passes, a block holds at least one record, so the division below never yields 0.
    if (table.recordSize > table.blockSize - kBlockHeadSize)
        headerDamaged("records of " + std::to_string(table.recordSize) + " bytes do not fit in blocks of " +
                          std::to_string(table.blockSize) + " bytes",
                      path);
    // Widened to 64 bits before multiplying. With 10 blocks of 20 records each the room is 200, so
    // a claim of 201 is refused. The block count used is the header's own, before salvaging lowers
    // it.
    const std::uint64_t room =
        std::uint64_t{table.fileBlocks} * ((table.blockSize - kBlockHeadSize) / table.recordSize);
    if (table.recordCount > room)
        headerDamaged("it claims " + std::to_string(table.recordCount) + " records, but its data blocks hold at most " +
                          std::to_string(room),
                      path);
    const std::uint64_t blocksSize = std::uint64_t{table.fileBlocks} * table.blockSize;
    if (!fitsIn(table.headerSize, blocksSize, fileSize)) {
        // The header is known to fit in the file, so the subtraction cannot wrap, and the quotient
        // is below the 16-bit block count that did not fit. With a header of 2048 bytes, blocks of
        // 4096 and a file of 12000, 2 blocks remain and the loss runs from 10240 to 12000.
        const auto wholeBlocks = static_cast<std::uint16_t>((fileSize - table.headerSize) / table.blockSize);
        damagedButSalvageable(salvage, EngineStatus::DamagedHeader,
                              headerDamageText("it counts " + std::to_string(table.fileBlocks) + " data blocks of " +
                                               std::to_string(table.blockSize) + " bytes, but the file ends after " +
                                               std::to_string(fileSize) + " bytes"),
                              "Published the records of the " + std::to_string(wholeBlocks) +
                                  " whole blocks that are there.",
                              path, Loss{0, false, {{table.headerSize + std::uint64_t{wholeBlocks} * table.blockSize,
                                                     fileSize}}});
        // Only the block count is lowered; recordCount keeps the figure the header claims, which
        // may now exceed what the remaining blocks hold.
        table.fileBlocks = wholeBlocks;
    }
}

}  // namespace

TableHeader readTableHeader(Bytes file, const std::string& path, const TextCodePageRequest& request,
                            const vel::Secret* password, std::vector<std::string>& notes, SalvageLog* salvage) {
    const std::uint8_t version = recogniseTable(file, path);
    TableHeader table;
    table.recordSize = readLe16(&file[kRecordSizeOffset]);
    table.headerSize = readLe16(&file[kHeaderSizeOffset]);
    table.blockSize = std::uint32_t{file[kBlockSizeKbOffset]} * 1024;
    table.recordCount = readLe32(&file[kRecordCountOffset]);
    table.fileBlocks = readLe16(&file[kFileBlocksOffset]);
    table.firstBlock = readLe16(&file[kFirstBlockOffset]);
    // Needed before the header is cut out of the file below and before checkBlocks subtracts its
    // size from the file's.
    if (table.headerSize > file.size())
        headerDamaged("it claims " + std::to_string(table.headerSize) + " bytes, but the file has only " +
                          std::to_string(file.size()),
                      path);
    // Makes the level 4 words at 0x5C and 0x6A readable; recogniseTable has only proved 0x58
    // bytes.
    const std::size_t fixedEnd = version >= kFirstLevel4Version ? kLevel4PartEnd : kFixedPartEnd;
    if (table.headerSize < fixedEnd)
        headerDamaged("it claims only " + std::to_string(table.headerSize) + " bytes", path);
    // A 3.x table has no such word, as its descriptors already start at 0x58, so 0 is passed and
    // the sort order byte is the only evidence from the file.
    const std::uint16_t codePageWord = version >= kFirstLevel4Version ? readLe16(&file[kCodePageOffset]) : 0;
    const int label = tableCodePage(codePageWord, file[kSortOrderOffset]);
    // Field parsing gets only the header's bytes, so a name without its ending zero cannot run on
    // into the data blocks.
    const Bytes header = file.first(table.headerSize);
    const std::vector<RawField> rawFields = readRawFields(header, version, path);
    // The field names are the evidence a guess has here (the records are
    // not walked yet); a label always exists, the DOS default at least.
    CodePageSource source = CodePageSource::Unknown;
    table.codePage = &chooseTextCodePage(
        request, notes, label, label,
        [&](CodePageGuess& guess) {
            for (const RawField& field : rawFields) guess.add(field.name);
        },
        path, &source);
    table.facts.format = levelName(version);
    describeCodePage(table.facts, *table.codePage, source);
    // Has to follow the choice of code page, because the checksum is taken over the password's
    // bytes in that page. Data blocks are not touched here; the checksum is kept for unscrambling
    // them.
    table.passwordChecksum = checkPassword(file, version, password, *table.codePage, path);
    layOutFields(rawFields, *table.codePage, table, path);
    // A key count above the number of fields is lowered to it without an error, so keyFields never
    // reaches past the field list.
    table.keyFields = std::min<std::size_t>(readLe16(&file[kKeyFieldsOffset]), table.fields.size());
    checkBlocks(table, file.size(), path, salvage);
    return table;
}

}  // namespace engine::paradox
