// Reading and checking the header of a dBASE-family table; the layout is
// drawn in dbase_layout.h. Every length and count read here is checked
// against the size of the file before anything relies on it.
#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/drivers/dbase/dbase_layout.h"
#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"

namespace engine::dbase {
namespace {

constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;
constexpr std::size_t kEncryptionFlagOffset = 15;
constexpr std::size_t kLanguageIdOffset = 29;
constexpr std::size_t kMainHeaderSize = 32;

constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kNameSize = 11;
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;
constexpr std::size_t kFoxFlagsOffset = 18;

constexpr std::size_t kDBase7LanguageNameOffset = 32;
constexpr std::size_t kDBase7LanguageNameSize = 32;
constexpr std::size_t kDBase7DescriptorsOffset = 68;
constexpr std::size_t kDBase7DescriptorSize = 48;
constexpr std::size_t kDBase7NameSize = 32;
constexpr std::size_t kDBase7TypeOffset = 32;
constexpr std::size_t kDBase7LengthOffset = 33;
constexpr std::size_t kDBase7DecimalsOffset = 34;

constexpr std::size_t kVfpBacklinkSize = 263;

constexpr std::size_t kIIRecordCountOffset = 1;
constexpr std::size_t kIIRecordLengthOffset = 6;
constexpr std::size_t kIIDescriptorsOffset = 8;
constexpr std::size_t kIIDescriptorSize = 16;
constexpr std::size_t kIIMaxFields = 32;
constexpr std::size_t kIITypeOffset = 11;
constexpr std::size_t kIILengthOffset = 12;
constexpr std::size_t kIIDecimalsOffset = 15;
constexpr std::size_t kIIDataStart = 521;

constexpr std::uint8_t kHeaderEnd = 0x0D;
// Some writers end the descriptors with a line feed instead.
constexpr std::uint8_t kHeaderEndLineFeed = 0x0A;

[[noreturn]] void notATable(const std::string& path) {
    throwEngineError(EngineStatus::NotATable, "The file is not a dBASE or FoxPro table.", path);
}

// Dialect and memo style by version byte; nullopt for bytes no dBASE-family
// program writes.
std::optional<std::pair<Dialect, MemoStyle>> dialectOfVersion(std::uint8_t version) {
    switch (version) {
    case 0x02: case 0x03: case 0x43: case 0x63: case 0xE5:
        return std::pair{Dialect::DBase, MemoStyle::None};
    case 0x04: return std::pair{Dialect::DBase7, MemoStyle::None};
    case 0x30: case 0x31: case 0x32: return std::pair{Dialect::VisualFoxPro, MemoStyle::Fpt};
    case 0x83: return std::pair{Dialect::DBase, MemoStyle::DbtIII};
    case 0x8B: case 0xCB: return std::pair{Dialect::DBase, MemoStyle::DbtIV};
    case 0x8C: return std::pair{Dialect::DBase7, MemoStyle::DbtIV};
    case 0xF5: case 0xFB: return std::pair{Dialect::DBase, MemoStyle::Fpt};
    default: return std::nullopt;
    }
}

std::string asciizName(const std::uint8_t* p, std::size_t size) {
    const auto* end = std::find(p, p + size, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// Character fields of FoxPro and Clipper/Harbour may exceed 255 bytes: their
// decimals byte is then the high byte of the length (a Harbour C(300) field
// taught us this happens in 0x03 tables too). dBASE writes 0 there.
std::uint32_t fieldLength(char type, std::uint8_t length, std::uint8_t decimals) {
    return type == 'C' ? length + 256u * decimals : length;
}

// Places the fields one after another from byte 1 and returns the record
// length they need, deletion flag included.
std::uint64_t placeFields(std::vector<FieldLayout>& fields, const std::string& path) {
    std::uint64_t offset = 1;
    for (FieldLayout& f : fields) {
        if (f.length == 0) headerDamaged("field " + vel::quoteForMessage(f.rawName) + " has length 0", path);
        f.offset = static_cast<std::uint32_t>(offset);
        offset += f.length;
    }
    return offset;
}

bool hasEndMarker(Bytes file) { return !file.empty() && file.back() == kEndOfData; }

// True when `count` records of `length` bytes from `start` fill the file to
// its end, with or without the end marker.
bool recordsFillFile(Bytes file, std::uint64_t start, std::uint64_t count, std::uint64_t length) {
    const std::uint64_t end = start + count * length;
    return end == file.size() || (end + 1 == file.size() && hasEndMarker(file));
}

// The record count of the header against the file. The counted records
// must be there: a file too short for them is damaged (salvage keeps the
// whole records it does hold). After them only the end marker may follow;
// what follows it is not data (rubydbf/dbase_02.dbf, a genuine dBASE II
// table, keeps stale bytes and 0x1A padding there). Records after the
// counted ones (each starting with a valid deletion flag: a writer appended
// them without updating the count) and any other bytes there are damage;
// salvage walks the appended records and skips the rest.
void settleRecordCount(TableLayout& layout, Bytes file, std::uint64_t headerCount, const std::string& path,
                       SalvageLog* salvage) {
    const std::uint64_t available = (file.size() - layout.dataStart) / layout.recordLength;
    if (headerCount > available) {
        damagedButSalvageable(salvage, EngineStatus::DamagedData,
                              "The table is truncated: its header counts " + std::to_string(headerCount) +
                                  " records, but the file holds only " + std::to_string(available) + ".",
                              "Published the " + std::to_string(available) + " whole records; skipped " +
                                  std::to_string(headerCount - available) + ".",
                              path,
                              Loss{headerCount - available, false,
                                   {{layout.dataStart + available * layout.recordLength, file.size()}}});
        layout.recordCount = available;
        return;
    }
    std::uint64_t count = headerCount;
    std::uint64_t position = layout.dataStart + count * layout.recordLength;
    while (count < available && (file[position] == kLiveRecord || file[position] == kDeletedRecord)) {
        ++count;
        position += layout.recordLength;
    }
    if (count > headerCount)
        damagedButSalvageable(salvage, EngineStatus::DamagedData,
                              damageText("its header counts " + std::to_string(headerCount) +
                                         " records, but the file holds " + std::to_string(count)),
                              "Published all " + std::to_string(count) + ".", path);
    layout.recordCount = count;
    if (position == file.size() || file[position] == kEndOfData) return;
    damagedButSalvageable(salvage, EngineStatus::DamagedData,
                          damageText("the bytes after its last record (" + std::to_string(file.size() - position) +
                                     ", from byte " + std::to_string(position) + " on) belong to no record"),
                          "Skipped them.", path, Loss{0, false, {{position, file.size()}}});
}

// dBASE II shares the version byte 0x02 with FoxBASE; it is told apart by its
// 16-byte descriptors adding up to the record length. Its layout comes with
// the fields placed and the records counted; nullopt for a FoxBASE table.
std::optional<TableLayout> readDBaseIILayout(Bytes file, const std::string& path, SalvageLog* salvage) {
    if (file.size() < kIIDataStart) return std::nullopt;
    TableLayout layout;
    layout.version = file[0];
    layout.dialect = Dialect::DBaseII;
    layout.recordLength = readLe16(file.data() + kIIRecordLengthOffset);
    layout.dataStart = kIIDataStart;
    bool ended = false;
    for (std::size_t i = 0; i < kIIMaxFields; ++i) {
        const std::uint8_t* d = file.data() + kIIDescriptorsOffset + i * kIIDescriptorSize;
        if (d[0] == kHeaderEnd) {
            ended = true;
            break;
        }
        FieldLayout f;
        f.rawName = asciizName(d, kNameSize);
        f.type = static_cast<char>(d[kIITypeOffset]);
        f.length = d[kIILengthOffset];
        f.decimals = d[kIIDecimalsOffset];
        if (f.type != 'C' && f.type != 'N' && f.type != 'L') return std::nullopt;
        layout.fields.push_back(std::move(f));
    }
    if (!ended && file[kIIDataStart - 1] != kHeaderEnd) return std::nullopt;
    std::uint64_t need = 1;
    for (const FieldLayout& f : layout.fields) need += f.length;
    if (layout.fields.empty() || need != layout.recordLength) return std::nullopt;
    placeFields(layout.fields, path);
    settleRecordCount(layout, file, readLe16(file.data() + kIIRecordCountOffset), path, salvage);
    return layout;
}

struct DescriptorScan {
    std::vector<FieldLayout> fields;
    std::uint64_t end = 0;  // offset just past the descriptors (at the terminator, if any)
};

bool allZero(const std::uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

// The descriptors up to the terminator. A descriptor whose name is empty
// (its first byte 0) is a field like any other while the fields before it
// leave room in the record (`recordLength`); after them, or when it is
// zeros only, it is padding and ends the list.
DescriptorScan scanDescriptors(Bytes file, Dialect dialect, std::uint64_t headerLength, std::uint64_t recordLength,
                               const std::string& path) {
    const bool level7 = dialect == Dialect::DBase7;
    const std::size_t size = level7 ? kDBase7DescriptorSize : kDescriptorSize;
    DescriptorScan scan;
    std::uint64_t p = level7 ? kDBase7DescriptorsOffset : kMainHeaderSize;
    std::uint64_t filled = 1;  // the deletion flag
    // The terminator may be missing altogether: then the header length ends
    // the list (a real file taught us the data can follow the last descriptor
    // directly).
    while (p < headerLength && file[p] != kHeaderEnd && file[p] != kHeaderEndLineFeed) {
        const bool fits = fitsIn(p, size, headerLength);
        if (file[p] == 0 && (filled >= recordLength || !fits || allZero(file.data() + p, size))) break;
        if (!fits) headerDamaged("the field descriptors run past the header length", path);
        const std::uint8_t* d = file.data() + p;
        FieldLayout f;
        if (level7) {
            f.rawName = asciizName(d, kDBase7NameSize);
            f.type = static_cast<char>(d[kDBase7TypeOffset]);
            f.length = d[kDBase7LengthOffset];
            f.decimals = d[kDBase7DecimalsOffset];
        } else {
            f.rawName = asciizName(d, kNameSize);
            f.type = static_cast<char>(d[kTypeOffset]);
            f.decimals = d[kDecimalsOffset];
            f.length = fieldLength(f.type, d[kLengthOffset], f.decimals);
            if (f.type == 'C') f.decimals = 0;
            if (dialect == Dialect::VisualFoxPro) f.foxFlags = d[kFoxFlagsOffset];
        }
        filled += f.length;
        scan.fields.push_back(std::move(f));
        p += size;
    }
    scan.end = p;
    return scan;
}

// A Visual FoxPro writer was seen storing a header length that leaves out the
// 263-byte backlink (and one byte more) while writing the records after it.
// When the stored length leaves no room for the backlink and the counted
// records end exactly at the end of the file from a later start that holds a
// deletion flag, that later start is where the records are.
std::uint64_t vfpDataStart(Bytes file, std::uint64_t headerLength, std::uint64_t descriptorsEnd,
                           std::uint64_t count, std::uint64_t recordLength) {
    const std::uint64_t backlinkEnd = descriptorsEnd + 1 + kVfpBacklinkSize;
    if (headerLength >= backlinkEnd) return headerLength;
    const std::uint64_t records = count * recordLength;
    const std::uint64_t body = file.size() - (hasEndMarker(file) ? 1 : 0);
    if (records > body) return headerLength;
    const std::uint64_t start = body - records;
    if (start <= headerLength || start > backlinkEnd || start >= file.size()) return headerLength;
    if (file[start] != kLiveRecord && file[start] != kDeletedRecord) return headerLength;
    return start;
}

// The header's stated lengths against the file, and its encryption flag
// (which Visual FoxPro uses for something else).
void checkMainHeader(Bytes file, Dialect dialect, std::uint64_t headerLength, std::uint64_t recordLength,
                     const std::string& path) {
    const std::uint64_t minHeader = (dialect == Dialect::DBase7 ? kDBase7DescriptorsOffset : kMainHeaderSize) + 1;
    if (headerLength < minHeader)
        headerDamaged("its length of " + std::to_string(headerLength) + " bytes is too small", path);
    if (headerLength > file.size())
        throwEngineError(EngineStatus::DamagedHeader,
                         "The table header is truncated: it should be " + std::to_string(headerLength) +
                             " bytes long, but the file has only " + std::to_string(file.size()) + ".",
                         path);
    if (recordLength == 0) headerDamaged("the record length is 0", path);
    if (dialect != Dialect::VisualFoxPro && file[kEncryptionFlagOffset] != 0)
        throwEngineError(EngineStatus::NeedsPassword, "The table is encrypted and needs a password.", path);
}

// Places the fields and returns the length of a record: the stated one, or
// the fields' own where they need more. A real table stores a record length
// one byte short of its fields while its records are written at the full
// length; the fields' length is taken when the records then fill the file
// exactly.
std::uint32_t settleRecordLength(Bytes file, std::vector<FieldLayout>& fields, std::uint64_t stated,
                                 std::uint64_t headerLength, std::uint64_t headerCount, const std::string& path) {
    const std::uint64_t needed = placeFields(fields, path);
    if (needed <= stated) return static_cast<std::uint32_t>(stated);
    if (!recordsFillFile(file, headerLength, headerCount, needed) || needed > UINT32_MAX)
        headerDamaged("the fields need " + std::to_string(needed) + " bytes, but a record holds only " +
                          std::to_string(stated),
                      path);
    return static_cast<std::uint32_t>(needed);
}

// A header whose lengths do not fit the file while its field descriptors do
// not describe its records is no table's header: a file whose first bytes
// were written twice over looked so (its descriptors start inside the
// copy). Nothing in it can be trusted, so salvage does not step round it,
// nor publishes a table of no fields. `descriptors` says what is wrong
// with them.
[[noreturn]] void lengthsDisagree(Bytes file, std::uint64_t start, std::uint64_t recordLength, std::uint64_t count,
                                  const std::string& descriptors, const std::string& path) {
    headerDamaged("its header length (" + std::to_string(start) + "), record length (" + std::to_string(recordLength) +
                      ") and record count (" + std::to_string(count) +
                      ") disagree with the file's size: they end the records at byte " +
                      std::to_string(start + count * recordLength) + " of " + std::to_string(file.size()) + ", and " +
                      descriptors,
                  path);
}

}  // namespace

TableLayout readTableLayout(Bytes file, const std::string& path, SalvageLog* salvage) {
    if (file.size() < kMainHeaderSize) notATable(path);
    const auto dialect = dialectOfVersion(file[0]);
    if (!dialect) notATable(path);
    if (file[0] == 0x02)
        if (std::optional<TableLayout> layout = readDBaseIILayout(file, path, salvage)) return std::move(*layout);

    TableLayout layout;
    layout.version = file[0];
    layout.dialect = dialect->first;
    layout.memoStyle = dialect->second;
    layout.languageId = file[kLanguageIdOffset];
    const std::uint64_t headerCount = readLe32(file.data() + kRecordCountOffset);
    const std::uint64_t headerLength = readLe16(file.data() + kHeaderLengthOffset);
    const std::uint64_t statedRecordLength = readLe16(file.data() + kRecordLengthOffset);
    checkMainHeader(file, layout.dialect, headerLength, statedRecordLength, path);
    if (layout.dialect == Dialect::DBase7)
        layout.languageName = asciizName(file.data() + kDBase7LanguageNameOffset, kDBase7LanguageNameSize);

    DescriptorScan scan;
    try {
        scan = scanDescriptors(file, layout.dialect, headerLength, statedRecordLength, path);
        layout.fields = std::move(scan.fields);
        layout.recordLength =
            settleRecordLength(file, layout.fields, statedRecordLength, headerLength, headerCount, path);
    } catch (const EDBEngineError& e) {
        if (e.status() != EngineStatus::DamagedHeader ||
            recordsFillFile(file, headerLength, headerCount, statedRecordLength))
            throw;
        lengthsDisagree(file, headerLength, statedRecordLength, headerCount,
                        "its field descriptors do not describe its records", path);
    }
    layout.dataStart = layout.dialect == Dialect::VisualFoxPro
                           ? vfpDataStart(file, headerLength, scan.end, headerCount, layout.recordLength)
                           : headerLength;
    std::uint64_t described = 0;
    for (const FieldLayout& f : layout.fields) described += f.length;
    if ((layout.fields.empty() || described + 1 < layout.recordLength) &&
        !recordsFillFile(file, layout.dataStart, headerCount, layout.recordLength))
        lengthsDisagree(file, layout.dataStart, layout.recordLength, headerCount,
                        layout.fields.empty() ? "it describes no field"
                                              : "its field descriptors describe " + std::to_string(described) +
                                                    " of the " + std::to_string(layout.recordLength - 1) +
                                                    " bytes of a record",
                        path);
    settleRecordCount(layout, file, headerCount, path, salvage);
    return layout;
}

std::string formatName(const TableLayout& layout, bool foxPro) {
    if (layout.dialect == Dialect::DBaseII) return "dBASE II";
    switch (layout.version) {
    case 0x02: case 0xFB: return "FoxBASE";
    // Shared by dBASE III to 5, FoxBASE+ and FoxPro without memo. The
    // language byte tells dBASE III (0) from dBASE IV (set), as one library
    // reads it; a FoxPro memo or index beside the table means FoxPro.
    // Unverified: no writer's documentation confirms the language-byte rule;
    // rubydbf/dbase_03_cyrillic.dbf, from an unknown writer, has 0xF0 there
    // (no code page) and is named dBASE IV by it.
    case 0x03: return foxPro ? "FoxPro" : layout.languageId == 0 ? "dBASE III" : "dBASE IV";
    case 0x04: return "dBASE 7";
    case 0x30: return "Visual FoxPro";
    case 0x31: return "Visual FoxPro (autoincrement)";
    case 0x32: return "Visual FoxPro 9";
    case 0x43: return "dBASE IV SQL table";
    case 0x63: return "dBASE IV SQL system file";
    case 0x83: return "dBASE III + DBT memo";
    case 0x8B: return "dBASE IV + DBT memo";
    case 0x8C: return "dBASE 7 + DBT memo";
    case 0xCB: return "dBASE IV SQL table + DBT memo";
    case 0xE5: return "HiPer-Six + SMT memo";
    case 0xF5: return "FoxPro 2.x + FPT memo";
    default: return "dBASE";
    }
}

}  // namespace engine::dbase
