// The Paradox table driver (.DB, levels 3.0 to 7.x): walks the data-block
// chain and hands out the fields of each record, read straight from the
// mapped file. The header is read by paradox_header.cpp, the values are
// decoded by paradox_field_types.cpp; this file owns the block walk.
//
// FORMAT of a data block (integers little-endian). Block n, numbered from 1,
// starts at headerSize + (n - 1) x blockSize:
//
//   +0  u16  next block of the chain (0 = the last one)
//   +2  u16  previous block (0 = the first one)
//   +4  i16  offset of the last record, counted from +6:
//            records in the block = value / recordSize + 1;
//            an empty block holds -recordSize
//   +6       the records, recordSize bytes each, packed without gaps or
//            flags; the bytes after the last record are stale copies of
//            moved or deleted records, read only when the run asks for
//            deleted records (paradox_deleted_records.h)
//
//   | next | prev | last | record 1 | record 2 | ... | record k | stale ... |
//
// In a password-protected table every block is scrambled whole, its head
// included (paradox_encryption.h): the chain walk unscrambles each block's
// first chunk to read its head, a cursor each block it enters into a block
// of its own memory.
//
// Order: the chain from the header's first block is the table's default
// order. A keyed table keeps its blocks chained, and the records of each
// block sorted, in primary-key order, so the .PX index is not needed. Once
// the chain is known, ranges of its blocks can be walked side by side.
//
// The chain is walked once when the table opens: every block number must lie
// within the blocks the file holds, no block may come twice (a loop), and
// every block's record count must fit in the block. A damaged link fails the
// opening, unless salvaging (engine/salvage.h): then the chain ends before it.
//
// Blocks outside the chain: a block the writer emptied goes to the free list
// and keeps the record count of an empty block (-recordSize), so a block the
// chain does not reach that still counts records is in use, and the chain
// has lost it (a link or the first-block pointer overwritten). That fails
// the opening; salvage publishes the records of such blocks after the
// chain's, in file order.
// Unverified: rparadox/biolife.db taught the shape of a freed block (its
// count says empty, it heads the free list at 0x4D, and the header's blocks
// in use at 0x0A leave it out); formats.md only says emptied blocks are
// freed.
//
// Then the header's record count must equal the records of the blocks. It is
// the one place the table says how many records it has, so a difference
// means records were lost or are stale; salvage publishes what the blocks
// hold. Unverified: whether the engine refuses such a table; every real
// table agrees with its blocks.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_extension.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/companion_file.h"
#include "engine/contents_damage.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/paradox/paradox_blob_file.h"
#include "engine/drivers/paradox/paradox_data_block.h"
#include "engine/drivers/paradox/paradox_deleted_records.h"
#include "engine/drivers/paradox/paradox_encryption.h"
#include "engine/drivers/paradox/paradox_field_types.h"
#include "engine/drivers/paradox/paradox_header.h"
#include "engine/engine_error.h"
#include "engine/mapped_file.h"
#include "engine/salvage.h"

namespace engine {

namespace {

constexpr std::size_t kNextBlockOffset = 0;
constexpr std::size_t kLastRecordOffset = 4;

// Text of a field rarely exceeds an Alpha of 255 bytes; UTF-8 may need up to
// 3 bytes for each of them.
constexpr std::size_t kScratchReserve = 255 * 3;

using paradox::BlockRecords;

const std::uint8_t* blockStart(Bytes file, const paradox::TableHeader& table, std::uint16_t block) {
    return file.data() + table.headerSize + std::size_t{block - 1u} * table.blockSize;
}

// What the head of a data block says, unscrambled in an encrypted table.
struct BlockHead {
    std::uint16_t next;
    std::int16_t lastRecord;
};

BlockHead headOf(const std::uint8_t* start, std::uint16_t block, const paradox::TableHeader& table) {
    std::array<std::uint8_t, paradox::kScrambleChunk> plain;
    if (table.passwordChecksum != 0) {
        std::memcpy(plain.data(), start, plain.size());
        paradox::unscrambleDataBlock(plain.data(), plain.size(), block, table.passwordChecksum);
        start = plain.data();
    }
    return {readLe16(start + kNextBlockOffset), static_cast<std::int16_t>(readLe16(start + kLastRecordOffset))};
}

// The records the head of a block counts; nullopt when the count cannot be
// right: neither that of an empty block nor the offset of a record inside
// the block.
std::optional<std::uint32_t> countedRecords(const BlockHead& head, const paradox::TableHeader& table) {
    const auto recordSize = static_cast<std::int32_t>(table.recordSize);
    const auto lastRecordLimit = static_cast<std::int32_t>(table.blockSize - paradox::kBlockHeadSize) - recordSize;
    const std::int16_t lastRecord = head.lastRecord;
    if (lastRecord == -recordSize) return 0;
    if (lastRecord < 0 || lastRecord > lastRecordLimit || lastRecord % recordSize != 0) return std::nullopt;
    return static_cast<std::uint32_t>(lastRecord / recordSize + 1);
}

// "block 4" or "blocks 2-8, 11"; a long list ends in "...".
std::string blockList(const std::vector<std::uint16_t>& blocks) {
    constexpr std::size_t kShownRanges = 8;
    std::string text = blocks.size() == 1 ? "block " : "blocks ";
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::size_t last = i;
        while (last + 1 < blocks.size() && blocks[last + 1] == blocks[last] + 1) ++last;
        if (ranges == kShownRanges) return text + ", ...";
        if (ranges++ > 0) text += ", ";
        text += std::to_string(blocks[i]);
        if (last > i) text += "-" + std::to_string(blocks[last]);
        i = last;
    }
    return text;
}

// The blocks of a table, as the walk visits them.
struct BlockWalk {
    std::vector<BlockRecords> blocks;
    // The blocks off the chain whose heads count no records: free ones.
    std::vector<BlockRecords> free;
    // False once a damaged block or link was stepped around: the records the
    // walk visits are then known to be fewer than the table's.
    bool intact = true;
};

// Follows the chain from the header's first block; `reached` marks the
// blocks it met (a damaged one included).
BlockWalk walkBlockChain(const MappedFile& mapped, const paradox::TableHeader& table, std::vector<bool>& reached,
                         const std::string& path, SalvageLog* salvage) {
    const Bytes file = mapped.bytes();
    // Following the chain touches every block; like the walk of the records
    // it leaves the blocks it has passed out of this process's memory.
    PassedPages passed(mapped, 0);
    BlockWalk walk;
    if (table.firstBlock == 0 || table.fileBlocks == 0) return walk;
    // Salvage keeps the chain up to the first damaged link.
    const auto damagedLink = [&](const std::string& what) {
        damagedButSalvageable(salvage, EngineStatus::DamagedData, damageText(what),
                              "Published the records of the " + std::to_string(walk.blocks.size()) +
                                  " blocks before it; skipped the rest of the chain.",
                              path);
        walk.intact = false;
    };
    std::uint16_t block = table.firstBlock;
    while (block != 0) {
        // The header check has already placed every counted block inside the file.
        if (block > table.fileBlocks) {
            damagedLink("the block chain points to block " + std::to_string(block) + ", but the file has only " +
                        std::to_string(table.fileBlocks) + " blocks");
            break;
        }
        if (reached[block]) {
            damagedLink("the block chain comes back to block " + std::to_string(block));
            break;
        }
        reached[block] = true;
        const std::uint8_t* start = blockStart(file, table, block);
        const BlockHead head = headOf(start, block, table);
        const std::optional<std::uint32_t> count = countedRecords(head, table);
        if (!count) {
            damagedLink("block " + std::to_string(block) + " claims records beyond its end");
            break;
        }
        walk.blocks.push_back({start + paradox::kBlockHeadSize, *count, block});
        block = head.next;
        passed.passed(static_cast<std::size_t>(start - file.data()));
    }
    passed.ended(file.size());
    return walk;
}

// Blocks the chain did not reach whose heads still count records: blocks in
// use that the chain has lost. Salvage adds the records of those whose count
// fits in the block, in file order.
void addBlocksOutsideChain(const MappedFile& mapped, const paradox::TableHeader& table,
                           const std::vector<bool>& reached, BlockWalk& walk, const std::string& path,
                           SalvageLog* salvage) {
    const Bytes file = mapped.bytes();
    PassedPages passed(mapped, 0);
    std::vector<std::uint16_t> lost;
    std::vector<std::uint16_t> unreadable;
    std::vector<BlockRecords> found;
    std::vector<ByteRange> skipped;
    std::uint64_t records = 0;
    for (std::uint32_t n = 1; n <= table.fileBlocks; ++n) {
        const auto block = static_cast<std::uint16_t>(n);
        if (reached[block]) continue;
        const std::uint8_t* start = blockStart(file, table, block);
        const std::optional<std::uint32_t> count = countedRecords(headOf(start, block, table), table);
        passed.passed(static_cast<std::size_t>(start - file.data()));
        if (count == 0u) {
            walk.free.push_back({start + paradox::kBlockHeadSize, 0, block});
            continue;
        }
        lost.push_back(block);
        if (!count) {
            unreadable.push_back(block);
            const auto from = static_cast<std::uint64_t>(start - file.data());
            skipped.push_back({from, from + table.blockSize});
            continue;
        }
        found.push_back({start + paradox::kBlockHeadSize, *count, block});
        records += *count;
    }
    passed.ended(file.size());
    if (lost.empty()) return;
    std::string kept = "Published their " + std::to_string(records) + " records after those of the chain";
    if (!unreadable.empty())
        kept = "Published the " + std::to_string(records) + " records of the others after those of the chain; skipped " +
               blockList(unreadable) + ", whose record counts do not fit in the block";
    damagedButSalvageable(salvage, EngineStatus::DamagedData,
                          damageText((lost.size() == 1 ? std::string("1 data block in use is")
                                                       : std::to_string(lost.size()) + " data blocks in use are") +
                                     " not reached by the block chain (" + blockList(lost) + ")"),
                          kept + ".", path, Loss{0, false, std::move(skipped)});
    walk.blocks.insert(walk.blocks.end(), found.begin(), found.end());
    walk.intact = false;
}

// The header's record count against the records of the blocks. Only
// compared when every block was read: after damage the difference is known.
void checkRecordCount(const paradox::TableHeader& table, const BlockWalk& walk, const std::string& path,
                      SalvageLog* salvage) {
    if (!walk.intact) return;
    std::uint64_t records = 0;
    for (const BlockRecords& block : walk.blocks) records += block.count;
    if (records == table.recordCount) return;
    damagedButSalvageable(salvage, EngineStatus::DamagedData,
                          damageText("its header counts " + std::to_string(table.recordCount) +
                                     " records, but its data blocks hold " + std::to_string(records)),
                          "Published the " + std::to_string(records) + " records of the blocks.", path,
                          Loss{records < table.recordCount ? table.recordCount - records : 0});
}

// After damage, the records the header counts that no block read holds are
// lost; the lines noted say which blocks were skipped.
void countLostRecords(const paradox::TableHeader& table, const BlockWalk& walk, SalvageLog* salvage) {
    if (!salvage || walk.intact) return;
    std::uint64_t records = 0;
    for (const BlockRecords& block : walk.blocks) records += block.count;
    if (records < table.recordCount) salvage->quietLoss("records in no block read", Loss{table.recordCount - records});
}

// Every block of the table the walk visits: the chain, then (salvaging) the
// blocks in use it has lost; and the free ones.
BlockWalk tableBlocks(const MappedFile& mapped, const paradox::TableHeader& table, const std::string& path,
                      SalvageLog* salvage) {
    std::vector<bool> reached(std::size_t{table.fileBlocks} + 1, false);
    BlockWalk walk = walkBlockChain(mapped, table, reached, path, salvage);
    addBlocksOutsideChain(mapped, table, reached, walk, path, salvage);
    checkRecordCount(table, walk, path, salvage);
    countLostRecords(table, walk, salvage);
    return walk;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The secondary indexes: .Xnn and .Ynn, or .XGn and .YGn for composite and
// case-insensitive ones, n a hexadecimal digit.
bool isSecondaryIndex(std::string_view extension) {
    if (extension.size() != 4) return false;
    const char kind = extension[1];
    if (kind != 'X' && kind != 'x' && kind != 'Y' && kind != 'y') return false;
    const bool grouped = extension[2] == 'G' || extension[2] == 'g';
    return (grouped || isHexDigit(extension[2])) && isHexDigit(extension[3]);
}

}  // namespace

bool belongsToParadoxTable(std::string_view extension) {
    return vel::extensionIsOneOf(extension, {".MB", ".PX", ".VAL", ".TV", ".FAM"}) || isSecondaryIndex(extension);
}

namespace {

// The open table: what every cursor over it shares, read-only once built.
struct ParadoxTable {
    ParadoxTable(std::shared_ptr<const MappedFile> tableFile, const OpenOptions& options)
        : path(tableFile->path()),
          folders(options.folders),
          salvage(options.salvage),
          mapping(std::move(tableFile)),
          file(*mapping),
          header(file.readChecked(
              [&] {
                  return paradox::readTableHeader(file.bytes(), path, options.textCodePage, options.password.get(),
                                                  textNotes, openLog());
              })),
          codePage(*header.codePage) {
        // A cut reads as zeros, which end the chain early.
        BlockWalk walk = file.readChecked([&] { return tableBlocks(file, header, path, openLog()); });
        blocks = std::move(walk.blocks);
        for (const paradox::FieldLayout& layout : header.layouts)
            stored.push_back(storedFieldOf(layout.type->form, layout.type->kind, layout.offset, layout.size, &codePage));
        for (const FieldDef& field : header.fields)
            if (isBlobKind(field.type)) {
                blobFile = paradox::BlobFile::open(path, folders.get(), header.passwordChecksum);
                break;
            }
        if (options.deleted != DeletedRecords::Left)
            deleted = file.readChecked(
                [&] { return paradox::findDeletedRecords(header, blocks, std::move(walk.free), blobFile.get()); });
        recordsBefore.reserve(blocks.size() + 1);
        std::uint64_t records = 0;
        for (const BlockRecords& block : blocks) {
            recordsBefore.push_back(records);
            records += block.visits();
        }
        recordsBefore.push_back(records);
    }

    // The BLOB file, found or (when missing) as it would be named.
    std::string blobPath() const {
        if (blobFile) return blobFile->path();
        if (auto found = findCompanionFile(path, ".MB", folders.get())) return *found;
        return path.substr(0, path.size() - vel::fileExtension(path).size()) + ".MB";
    }

    SalvageLog* openLog() { return salvage ? &openDamage : nullptr; }

    std::string path;
    std::shared_ptr<FolderListings> folders;
    bool salvage;
    SalvageLog openDamage;  // what salvage stepped around while opening
    std::shared_ptr<const MappedFile> mapping;
    const MappedFile& file;
    std::vector<std::string> textNotes;
    paradox::TableHeader header;
    const CodePage& codePage;
    std::vector<BlockRecords> blocks;
    std::vector<StoredField> stored;
    std::unique_ptr<paradox::BlobFile> blobFile;
    // Those the run asked for, visited after the live records of their block.
    paradox::DeletedRecords deleted;
    // Records the walk visits in the blocks before block i; the last entry
    // is the walk's record count.
    std::vector<std::uint64_t> recordsBefore;
};

// A walk over the table's blocks [begin, end): all of them for the driver
// the door hands out, a range of them for a part cursor. Blocks are
// the units of a walk in parts.
class ParadoxCursor final : public TableDriver {
public:
    // `opening`: the cursor the table was opened with, which tells what the
    // opening stepped around too.
    ParadoxCursor(std::shared_ptr<const ParadoxTable> table, std::size_t begin, std::size_t end, bool opening = false)
        : table_(std::move(table)),
          begin_(begin),
          end_(end),
          opening_(opening),
          passed_(table_->file, begin < end ? blockOffset(begin) : 0) {
        scratch_.reserve(kScratchReserve);
        if (table_->header.passwordChecksum != 0) plainBlock_.resize(table_->header.blockSize);
    }

    const std::vector<FieldDef>& fields() const override { return table_->header.fields; }

    TableFacts facts() const override { return table_->header.facts; }
    std::vector<std::string> textNotes() const override { return table_->textNotes; }
    std::vector<std::string> walkNotes() const override { return table_->deleted.notes; }
    SalvageLog openingNotes() const override { return opening_ ? table_->openDamage : SalvageLog(); }
    SalvageLog salvageNotes() const override {
        SalvageLog notes = openingNotes();
        notes.append(walkDamage_);
        return notes;
    }

    std::vector<std::string> files() const override {
        std::vector<std::string> files = findCompanionFiles(table_->path, belongsToParadoxTable, table_->folders.get());
        files.insert(files.begin(), table_->path);
        return files;
    }

    bool first() override {
        walkDamage_ = {};
        blockIndex_ = begin_;
        indexInBlock_ = 0;
        recordNumber_ = table_->recordsBefore[begin_] + 1;
        return settle();
    }

    bool next() override {
        ++indexInBlock_;
        ++recordNumber_;
        return settle();
    }

    void read(std::size_t index, Value& out) override {
        assert(record_ != nullptr && "read() called without a current record");
        if (goneBegin_ != goneEnd_ && std::find(goneBegin_, goneEnd_, index) != goneEnd_) {
            out.setNull();
            return;
        }
        const paradox::TableHeader& header = table_->header;
        const paradox::FieldLayout& layout = header.layouts[index];
        paradox::TextTarget text{table_->codePage, scratch_};
        if (const char* problem = layout.type->decode(record_ + layout.offset, layout, text, out)) {
            table_->file.throwIfCut();
            tableDamaged("field " + std::to_string(index + 1) + " (" + vel::quoteForMessage(header.fields[index].name) +
                             ") of record " + std::to_string(recordNumber_) + " holds " + problem,
                         table_->path);
        }
    }

    bool readContents(std::size_t index, std::string& out) override {
        Value value;
        read(index, value);
        if (value.isNull()) return false;
        const ParadoxTable& t = *table_;
        const paradox::FieldLayout& layout = t.header.layouts[index];
        const std::uint8_t* field = record_ + layout.offset;
        const TFieldType kind = layout.type->kind;
        if (!isBlobKind(kind)) {
            out.assign(reinterpret_cast<const char*>(field), layout.size);
            return true;
        }
        const bool text = isTextMemoKind(kind);
        std::string& bytes = text ? scratch_ : out;
        const paradox::BlobContents got = paradox::readBlob(field, layout.size, kind == ftGraphic, t.blobFile.get(), bytes);
        const ContentsPlace place{t.path, recordNumber_, t.header.fields[index].name,
                                  t.salvage ? &walkDamage_ : nullptr};
        if (got.needsBlobFile) {
            contentsFileMissing("BLOB file", t.blobPath(), place);
            return false;
        }
        if (!got.problem.empty()) {
            t.blobFile->throwIfCut();
            contentsFileDamaged("BLOB file", t.blobFile->path(), got.problem, place);
            return false;
        }
        if (text) t.codePage.appendUtf8(out, bytes);
        return got.present;
    }

    bool atDeletedRecord() const override { return indexInBlock_ >= table_->blocks[blockIndex_].count; }

    std::optional<std::uint64_t> recordCountHint() const override {
        return table_->recordsBefore[end_] - table_->recordsBefore[begin_];
    }

    std::vector<StoredField> storedFields() const override { return table_->stored; }
    const std::uint8_t* recordBytes() const override { return record_; }

    std::uint64_t partUnits() const override { return end_ - begin_; }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        const std::size_t last = begin_ + static_cast<std::size_t>(std::min<std::uint64_t>(end, end_ - begin_));
        const std::size_t first = begin_ + static_cast<std::size_t>(std::min<std::uint64_t>(begin, last - begin_));
        return std::make_unique<ParadoxCursor>(table_, first, last);
    }

private:
    // The records of the current block: in the file, or unscrambled into
    // plainBlock_ once when the walk enters it.
    const std::uint8_t* recordsOfBlock() {
        const BlockRecords& block = table_->blocks[blockIndex_];
        if (plainBlock_.empty()) return block.first;
        if (plainIndex_ != blockIndex_) {
            std::memcpy(plainBlock_.data(), block.first - paradox::kBlockHeadSize, plainBlock_.size());
            paradox::unscrambleDataBlock(plainBlock_.data(), plainBlock_.size(), block.number,
                                         table_->header.passwordChecksum);
            plainIndex_ = blockIndex_;
        }
        return plainBlock_.data() + paradox::kBlockHeadSize;
    }

    std::size_t blockOffset(std::size_t blockIndex) const {
        return static_cast<std::size_t>(table_->blocks[blockIndex].first - table_->file.data());
    }

    // Points record_ at the record the position names, passing over blocks
    // that are empty; false at the end of the range.
    bool settle() {
        const std::vector<BlockRecords>& blocks = table_->blocks;
        while (blockIndex_ < end_ && indexInBlock_ >= blocks[blockIndex_].visits()) {
            ++blockIndex_;
            indexInBlock_ = 0;
        }
        if (blockIndex_ == end_) {
            if (begin_ < end_) passed_.ended(blockOffset(end_ - 1) - paradox::kBlockHeadSize + table_->header.blockSize);
            record_ = nullptr;
            table_->file.throwIfCut();
            return false;
        }
        const BlockRecords& block = blocks[blockIndex_];
        std::size_t slot = indexInBlock_;
        goneBegin_ = goneEnd_ = nullptr;
        if (indexInBlock_ >= block.count) {
            const paradox::DeletedSlot& deleted = table_->deleted.slots[block.deletedBegin + indexInBlock_ - block.count];
            slot = deleted.slot;
            goneBegin_ = table_->deleted.goneFields.data() + deleted.goneBegin;
            goneEnd_ = table_->deleted.goneFields.data() + deleted.goneEnd;
        }
        record_ = recordsOfBlock() + slot * table_->header.recordSize;
        // Blocks chained in file order (every unkeyed table, most keyed
        // ones) need not stay in memory once the walk has passed them; a
        // block further back in the chain is simply mapped in again. Told
        // as the walk enters a block, not at each of its records.
        if (indexInBlock_ == 0) passed_.passed(blockOffset(blockIndex_));
        return true;
    }

    std::shared_ptr<const ParadoxTable> table_;
    std::size_t begin_;
    std::size_t end_;
    bool opening_;
    SalvageLog walkDamage_;
    PassedPages passed_;

    std::size_t blockIndex_ = 0;
    std::uint32_t indexInBlock_ = 0;
    std::uint64_t recordNumber_ = 0;  // from 1, for messages
    const std::uint8_t* record_ = nullptr;
    // At a deleted record: its BLOB fields whose values are gone.
    const std::uint16_t* goneBegin_ = nullptr;
    const std::uint16_t* goneEnd_ = nullptr;
    std::string scratch_;
    // An encrypted table's current block, unscrambled; empty otherwise.
    std::vector<std::uint8_t> plainBlock_;
    std::size_t plainIndex_ = SIZE_MAX;
};

}  // namespace

void checkParadoxHeader(const MappedFile& table) {
    // A check says nothing to the user: its notes go.
    std::vector<std::string> notes;
    table.readChecked(
        [&] { return paradox::readTableHeader(table.bytes(), table.path(), {}, nullptr, notes, nullptr); });
}

std::unique_ptr<TableDriver> makeParadoxDriver(std::shared_ptr<const MappedFile> tableFile, const OpenOptions& options) {
    auto table = std::make_shared<const ParadoxTable>(std::move(tableFile), options);
    const std::size_t blocks = table->blocks.size();
    return std::make_unique<ParadoxCursor>(std::move(table), 0, blocks, true);
}

}  // namespace engine
