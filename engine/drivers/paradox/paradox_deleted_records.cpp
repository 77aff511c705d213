/*
 * Finds the slots past the live records that still hold a deleted one. SlotFinder first hashes
 * each live record, and its key in a keyed table, over all the walked blocks; only then are slots
 * tested, since a copy may lie in a different block from its live record. Walked blocks go first
 * and free ones after, all appending to one shared slot list, and each block keeps its range in
 * that list. The notes are made at the end from per-field counts of lost BLOB values.
 */
#include "engine/drivers/paradox/paradox_deleted_records.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "common/message_quote.h"
#include "engine/drivers/paradox/paradox_blob_file.h"
#include "engine/drivers/paradox/paradox_encryption.h"
#include "engine/stored_binary.h"

namespace engine::paradox {

namespace {

// Real tables hold dates before year 1 (rparadox/TypSammlung.DB), none
// past four digits of years.
constexpr std::int32_t kFirstYear = -9999;
constexpr std::int32_t kLastYear = 9999;
constexpr std::uint8_t kBcdScaleBits = 0x3F;

bool plausibleYear(std::int32_t year) { return year >= kFirstYear && year <= kLastYear; }

// Decoding must succeed first; the checks by type then reject bytes that decode but that no writer
// would store. A date, timestamp or number that reads as absent passes, so blank fields do not
// rule a record out.
bool holdsWrittenValue(const std::uint8_t* p, const FieldLayout& layout, TextTarget& text, Value& value) {
    if (layout.type->decode(p, layout, text, value) != nullptr) return false;
    switch (layout.type->code) {
    case kTypeAlpha:
        // Stops at the first zero byte, so whatever follows the text's end is not judged. Bytes
        // from 0x80 up pass, as they may be letters of the table's code page.
        for (std::size_t i = 0; i < layout.size && p[i] != 0; ++i)
            if (p[i] < 0x20 && p[i] != '\t' && p[i] != '\n' && p[i] != '\r') return false;
        return true;
    case kTypeDate: {
        const std::optional<CivilDate> date = storedFlippedDay(p);
        return !date || plausibleYear(date->year);
    }
    case kTypeTimestamp: {
        StoredDateTime when;
        return storedFlippedTimestamp(p, when) != StoredState::Present || plausibleYear(when.date.year);
    }
    case kTypeMoney:
    case kTypeNumber: {
        const std::optional<double> number = storedFlippedDouble(p);
        return !number || std::isfinite(*number);
    }
    case kTypeLogical: return p[0] == 0 || p[0] == 0x80 || p[0] == 0x81;
    // Only the low six bits are compared with the field's decimals: 0xC2 & 0x3F is 2, which fits a
    // field of 2 decimals. A first byte of 0 passes whatever the scale.
    case kTypeBcd: return p[0] == 0 || (p[0] & kBcdScaleBits) == layout.decimals;
    default: return true;
    }
}

std::uint64_t hashOf(const std::uint8_t* bytes, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

// Hashes of the live records (or of their keys), sorted. A slot whose hash
// a live record shares by chance (one in 2^64 a pair) would be left out.
using SortedHashes = std::vector<std::uint64_t>;

bool has(const SortedHashes& hashes, std::uint64_t hash) { return std::binary_search(hashes.begin(), hashes.end(), hash); }

// The block whose records start at `block.first`, whole, in the clear: in
// the file, or unscrambled into `plain`.
const std::uint8_t* plainBlock(const BlockRecords& block, const TableHeader& table, std::vector<std::uint8_t>& plain) {
    // Steps back over the head because a block is scrambled as a whole, head included. For an
    // encrypted table the result points into `plain` and holds only until that buffer is next
    // filled.
    const std::uint8_t* start = block.first - kBlockHeadSize;
    if (table.passwordChecksum == 0) return start;
    plain.assign(start, start + table.blockSize);
    unscrambleDataBlock(plain.data(), plain.size(), block.number, table.passwordChecksum);
    return plain.data();
}

bool allZero(const std::uint8_t* p, std::size_t size) {
    return std::all_of(p, p + size, [](std::uint8_t b) { return b == 0; });
}

class SlotFinder {
public:
    SlotFinder(const TableHeader& table, const std::vector<BlockRecords>& blocks, const BlobFile* blobFile)
        : table_(table), blobFile_(blobFile), lost_(table.fields.size(), 0) {
        const std::size_t keyFields = table.keyFields;
        // The key fields lead the record, so the key ends where the last of them does: fields of 4
        // and 10 bytes give 0 + 4 + 10 = 14. It stays 0 in an unkeyed table, which turns the key
        // checks off.
        if (keyFields > 0) keySize_ = table.layouts[keyFields - 1].offset + table.layouts[keyFields - 1].size;
        for (const BlockRecords& block : blocks) {
            const std::uint8_t* records = plainBlock(block, table_, plain_) + kBlockHeadSize;
            for (std::uint32_t i = 0; i < block.count; ++i) {
                const std::uint8_t* record = records + std::size_t{i} * table_.recordSize;
                live_.push_back(hashOf(record, table_.recordSize));
                if (keySize_ > 0) liveKeys_.push_back(hashOf(record, keySize_));
            }
        }
        // has() searches by halves, so both lists must be sorted before the first take().
        std::sort(live_.begin(), live_.end());
        std::sort(liveKeys_.begin(), liveKeys_.end());
    }

    // Takes the deleted records of `block`'s slots past its live ones.
    void take(BlockRecords& block) {
        const std::size_t size = table_.recordSize;
        // Division drops a tail too short for a record: 2048-byte blocks with a 6-byte head and
        // 100-byte records have 20 slots, so with 17 live ones slots 17 to 19 are examined.
        const std::size_t slots = (table_.blockSize - kBlockHeadSize) / size;
        const std::uint8_t* records = plainBlock(block, table_, plain_) + kBlockHeadSize;
        block.deletedBegin = static_cast<std::uint32_t>(found_.slots.size());
        for (std::size_t slot = block.count; slot < slots; ++slot) {
            const std::uint8_t* record = records + slot * size;
            // The zero test is needed on its own: zero bytes would pass as an empty Alpha, a
            // logical or a BCD value.
            if (allZero(record, size) || !holdsWrittenValues(record, table_)) continue;
            const std::uint64_t hash = hashOf(record, size);
            if (has(live_, hash) || (keySize_ > 0 && has(liveKeys_, hashOf(record, keySize_)))) continue;
            // The set spans all blocks, so of identical slots the first one visited is kept.
            if (!taken_.insert(hash).second) continue;
            DeletedSlot deleted{static_cast<std::uint16_t>(slot), static_cast<std::uint32_t>(found_.goneFields.size()), 0};
            for (std::size_t i = 0; i < table_.layouts.size(); ++i) {
                const FieldLayout& layout = table_.layouts[i];
                // With no BLOB file blobStillHeld answers true, so nothing is counted as gone
                // here.
                if (!isBlobKind(layout.type->kind) || blobStillHeld(record + layout.offset, layout.size, blobFile_))
                    continue;
                found_.goneFields.push_back(static_cast<std::uint16_t>(i));
                ++lost_[i];
            }
            deleted.goneEnd = static_cast<std::uint32_t>(found_.goneFields.size());
            found_.slots.push_back(deleted);
        }
        block.deletedEnd = static_cast<std::uint32_t>(found_.slots.size());
    }

    // Moves the result out, so it is called once, after the last take().
    DeletedRecords finish() {
        for (std::size_t i = 0; i < lost_.size(); ++i) {
            if (lost_[i] == 0) continue;
            found_.notes.push_back("field " + vel::quoteForMessage(table_.fields[i].name) +
                                   ": the BLOB file no longer holds the value of " + std::to_string(lost_[i]) +
                                   (lost_[i] == 1 ? " deleted record" : " deleted records") +
                                   ", freed with it; published as null.");
        }
        return std::move(found_);
    }

private:
    const TableHeader& table_;
    const BlobFile* blobFile_;
    std::size_t keySize_ = 0;
    SortedHashes live_;
    SortedHashes liveKeys_;
    std::unordered_set<std::uint64_t> taken_;
    std::vector<std::uint64_t> lost_;  // values gone, by field
    std::vector<std::uint8_t> plain_;
    DeletedRecords found_;
};

}  // namespace

// Stops at the first field that fails; the decoded values are thrown away, and one scratch string
// and Value serve all fields.
bool holdsWrittenValues(const std::uint8_t* record, const TableHeader& table) {
    std::string scratch;
    TextTarget text{*table.codePage, scratch};
    Value value;
    return std::all_of(table.layouts.begin(), table.layouts.end(), [&](const FieldLayout& layout) {
        return holdsWrittenValue(record + layout.offset, layout, text, value);
    });
}

DeletedRecords findDeletedRecords(const TableHeader& table, std::vector<BlockRecords>& blocks,
                                  std::vector<BlockRecords> freeBlocks, const BlobFile* blobFile) {
    SlotFinder finder(table, blocks, blobFile);
    for (BlockRecords& block : blocks) finder.take(block);
    for (BlockRecords& block : freeBlocks) {
        finder.take(block);
        // Added only after take() has set its range, which the copy carries along. The count is 0,
        // so visits() is the number of deleted records found.
        if (block.visits() > 0) blocks.push_back(block);
    }
    return finder.finish();
}

}  // namespace engine::paradox
