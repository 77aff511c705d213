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
//            moved or deleted records and are never read
//
//   | next | prev | last | record 1 | record 2 | ... | record k | stale ... |
//
// Order: the chain from the header's first block is the table's default
// order. A keyed table keeps its blocks chained, and the records of each
// block sorted, in primary-key order, so the .PX index is not needed. Blocks
// outside the chain (freed ones) are never visited. Once the chain is known,
// ranges of its blocks can be walked side by side.
//
// The chain is walked once when the table opens: every block number must lie
// within the blocks the file holds, no block may come twice (a loop), and
// every block's record count must fit in the block. The header's record
// count is only a claim (left stale by crashes and some tools); the chain
// decides which records there are. A damaged link fails the opening, unless
// salvaging (engine/salvage.h): then the chain ends before it.
//
// Unverified: whether the engine refuses a table whose record count claim
// differs from the chain (here it is read; only a claim larger than the
// blocks can hold is refused, by the header check).
#include <algorithm>
#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "engine/code_page.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/paradox_field_types.h"
#include "engine/drivers/paradox_header.h"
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

// The records of one data block of the chain.
struct BlockRecords {
    const std::uint8_t* first;
    std::uint32_t count;
};

std::vector<BlockRecords> walkBlockChain(const MappedFile& mapped, const paradox::TableHeader& table,
                                         const std::string& path) {
    const Bytes file = mapped.bytes();
    // Following the chain touches every block; like the walk of the records
    // it leaves the blocks it has passed out of this process's memory.
    PassedPages passed(mapped, 0);
    std::vector<BlockRecords> chain;
    if (table.firstBlock == 0 || table.fileBlocks == 0) return chain;
    // The header check has already placed every counted block inside the file.
    std::vector<bool> visited(std::size_t{table.fileBlocks} + 1, false);
    const auto recordSize = static_cast<std::int32_t>(table.recordSize);
    const auto lastRecordLimit = static_cast<std::int32_t>(table.blockSize - paradox::kBlockHeadSize) - recordSize;
    // Salvage keeps the chain up to the first damaged link.
    const auto damagedLink = [&](const std::string& what) {
        damagedButSalvageable(EngineStatus::DamagedData, "The table is damaged: " + what + ".",
                              "Published the records of the " + std::to_string(chain.size()) +
                                  " blocks before it; skipped the rest of the chain.",
                              path);
    };
    std::uint16_t block = table.firstBlock;
    while (block != 0) {
        if (block > table.fileBlocks) {
            damagedLink("the block chain points to block " + std::to_string(block) + ", but the file has only " +
                        std::to_string(table.fileBlocks) + " blocks");
            break;
        }
        if (visited[block]) {
            damagedLink("the block chain comes back to block " + std::to_string(block));
            break;
        }
        visited[block] = true;
        const std::uint8_t* start =
            file.data() + table.headerSize + std::size_t{block - 1u} * table.blockSize;
        const auto lastRecord = static_cast<std::int16_t>(readLe16(start + kLastRecordOffset));
        if (lastRecord != -recordSize &&
            (lastRecord < 0 || lastRecord > lastRecordLimit || lastRecord % recordSize != 0)) {
            damagedLink("block " + std::to_string(block) + " claims records beyond its end");
            break;
        }
        chain.push_back({start + paradox::kBlockHeadSize, static_cast<std::uint32_t>(lastRecord / recordSize + 1)});
        block = readLe16(start + kNextBlockOffset);
        passed.passed(static_cast<std::size_t>(start - file.data()));
    }
    passed.ended(file.size());
    return chain;
}

// The open table: what every cursor over it shares, read-only once built.
struct ParadoxTable {
    explicit ParadoxTable(const std::string& tablePath)
        : path(tablePath),
          file(tablePath),
          header(paradox::readTableHeader(file.bytes(), tablePath)),
          codePage(CodePage::get(header.codePage)),
          blocks(walkBlockChain(file, header, tablePath)) {
        recordsBefore.reserve(blocks.size() + 1);
        std::uint64_t records = 0;
        for (const BlockRecords& block : blocks) {
            recordsBefore.push_back(records);
            records += block.count;
        }
        recordsBefore.push_back(records);
    }

    std::string path;
    MappedFile file;
    paradox::TableHeader header;
    const CodePage& codePage;
    std::vector<BlockRecords> blocks;
    // Records in the chain's blocks before block i; the last entry is the
    // table's record count.
    std::vector<std::uint64_t> recordsBefore;
};

// A walk over the chain's blocks [begin, end): the whole chain for the
// driver the registry hands out, a range of it for a part cursor. Blocks are
// the units of a walk in parts.
class ParadoxCursor final : public TableDriver {
public:
    ParadoxCursor(std::shared_ptr<const ParadoxTable> table, std::size_t begin, std::size_t end)
        : table_(std::move(table)),
          begin_(begin),
          end_(end),
          passed_(table_->file, begin < end ? blockOffset(begin) : 0) {
        scratch_.reserve(kScratchReserve);
    }

    const std::vector<FieldDef>& fields() const override { return table_->header.fields; }

    bool first() override {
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
        const paradox::TableHeader& header = table_->header;
        const paradox::FieldLayout& layout = header.layouts[index];
        paradox::TextTarget text{table_->codePage, scratch_};
        if (const char* problem = layout.type->decode(record_ + layout.offset, layout, text, out))
            tableDamaged("field " + std::to_string(index + 1) + " (\"" + header.fields[index].name +
                             "\") of record " + std::to_string(recordNumber_) + " holds " + problem,
                         table_->path);
    }

    std::optional<std::uint64_t> recordCountHint() const override {
        return table_->recordsBefore[end_] - table_->recordsBefore[begin_];
    }

    std::uint64_t partUnits() const override { return end_ - begin_; }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        const std::size_t last = begin_ + static_cast<std::size_t>(std::min<std::uint64_t>(end, end_ - begin_));
        const std::size_t first = begin_ + static_cast<std::size_t>(std::min<std::uint64_t>(begin, last - begin_));
        return std::make_unique<ParadoxCursor>(table_, first, last);
    }

private:
    std::size_t blockOffset(std::size_t blockIndex) const {
        return static_cast<std::size_t>(table_->blocks[blockIndex].first - table_->file.data());
    }

    // Points record_ at the record the position names, passing over blocks
    // that are empty; false at the end of the range.
    bool settle() {
        const std::vector<BlockRecords>& blocks = table_->blocks;
        while (blockIndex_ < end_ && indexInBlock_ >= blocks[blockIndex_].count) {
            ++blockIndex_;
            indexInBlock_ = 0;
        }
        if (blockIndex_ == end_) {
            if (begin_ < end_) passed_.ended(blockOffset(end_ - 1) - paradox::kBlockHeadSize + table_->header.blockSize);
            record_ = nullptr;
            return false;
        }
        record_ = blocks[blockIndex_].first + std::size_t{indexInBlock_} * table_->header.recordSize;
        // Blocks chained in file order (every unkeyed table, most keyed
        // ones) need not stay in memory once the walk has passed them; a
        // block further back in the chain is simply mapped in again.
        passed_.passed(blockOffset(blockIndex_));
        return true;
    }

    std::shared_ptr<const ParadoxTable> table_;
    std::size_t begin_;
    std::size_t end_;
    PassedPages passed_;

    std::size_t blockIndex_ = 0;
    std::uint32_t indexInBlock_ = 0;
    std::uint64_t recordNumber_ = 0;  // from 1, for messages
    const std::uint8_t* record_ = nullptr;
    std::string scratch_;
};

}  // namespace

std::unique_ptr<TableDriver> makeParadoxDriver(const std::string& path) {
    auto table = std::make_shared<const ParadoxTable>(path);
    const std::size_t blocks = table->blocks.size();
    return std::make_unique<ParadoxCursor>(std::move(table), 0, blocks);
}

}  // namespace engine
