// Memo files of dBASE-family tables. A record's memo field holds the number
// of the memo's first block; memo n starts at byte n x block size.
//
// FORMAT.
//
//   .DBT, dBASE III style (tables 0x83):
//   | Off | Size | Meaning                        |
//   |   0 |    4 | u32 LE next free block         |
//   Blocks of 512 bytes. A memo has no stored length: its text ends at 0x1A
//   (0x1A 0x1A by the book), so a memo opening with 0x1A is empty.
//
//   .DBT, dBASE IV/5/7 style (tables 0x8B, 0xCB, 0x8C):
//   | Off | Size | Meaning                                       |
//   |   0 |    4 | u32 LE next free block                        |
//   |  20 |    2 | u16 LE block length (0: the default 512)      |
//   A memo block opens with FF FF 08 00, then u32 LE length of the memo
//   including those 8 bytes (some writers leave them out), then the data.
//   Such blocks are also met in files of tables that claim dBASE III, so the
//   signature decides, not the version byte.
//
//   .FPT, FoxPro 2.x and Visual FoxPro, integers big-endian:
//   | Off | Size | Meaning                                       |
//   |   0 |    4 | u32 BE next free block                        |
//   |   6 |    2 | u16 BE block size (a real file uses 1)        |
//   A memo block opens with u32 BE type (0 picture, 1 text, 2 object) and
//   u32 BE length of the data, then the data.
//
// Contents: the data bytes as stored; a text memo of the dBASE IV style
// loses the 0x1A / 0x1F end marks trailing inside its stored length.
//
// Null rules: pointer blank or 0 (decided by the caller), stored length 0,
// or a dBASE III memo opening with its end marker: no content. A block the
// file does not hold (cut short) is judged like a missing memo file: the
// pointer says there is a memo, so it has content; a memo marker is never
// dropped because the file that held it was cut.
// Unverified: a .FPT block size of 0 (documented as 1-byte blocks, replaced by
// 64 in one library) is taken as 64; no real file shows it.
#include "engine/drivers/dbase/dbase_memo.h"

#include <algorithm>
#include <cstring>

#include "engine/companion_file.h"
#include "engine/engine_error.h"

namespace engine::dbase {
namespace {

constexpr std::uint32_t kDbtBlockSize = 512;
constexpr std::size_t kDbtIVBlockLengthOffset = 20;
constexpr std::size_t kFptBlockSizeOffset = 6;
constexpr std::uint32_t kFptDefaultBlockSize = 64;
constexpr std::size_t kMemoHeaderSize = 512;

constexpr std::uint8_t kDbtIVSignature[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::size_t kDbtIVHeadSize = 8;
constexpr std::size_t kFptBlockHeadSize = 8;
constexpr std::size_t kFptLengthOffset = 4;
constexpr std::uint8_t kDbtIIIEnd = 0x1A;
constexpr std::uint8_t kDbtIVTextEnd = 0x1F;

// Whether the memo at `offset` of a file of `size` bytes, whose bytes from
// there are at `head`, opens with the dBASE IV head.
bool dbtIVHead(const std::uint8_t* head, std::uint64_t offset, std::size_t size) {
    return fitsIn(offset, kDbtIVHeadSize, size) && std::equal(head, head + 4, kDbtIVSignature);
}

// Data bytes of a dBASE IV memo by its stored length. Lengths counting the
// 8-byte head are empty at 8; writers that leave the head out store the bare
// data length.
std::uint32_t dbtIVDataLength(std::uint32_t stored) {
    if (stored > kDbtIVHeadSize) return stored - kDbtIVHeadSize;
    return stored < kDbtIVHeadSize ? stored : 0;
}

std::string beyondEnd(std::uint64_t block) {
    return "the memo at block " + std::to_string(block) + " lies beyond the end of the memo file";
}

std::string runsPastEnd(std::uint64_t block, std::uint64_t length) {
    return "the memo at block " + std::to_string(block) + " claims " + std::to_string(length) +
           " bytes, more than the memo file holds after it";
}

std::uint32_t blockSizeOf(const MappedFile& file, MemoStyle style) {
    if (file.size() < kMemoHeaderSize) return style == MemoStyle::Fpt ? kFptDefaultBlockSize : kDbtBlockSize;
    switch (style) {
    case MemoStyle::Fpt: {
        const std::uint32_t size = readBe16(file.data() + kFptBlockSizeOffset);
        return size == 0 ? kFptDefaultBlockSize : size;
    }
    case MemoStyle::DbtIV: {
        const std::uint32_t size = readLe16(file.data() + kDbtIVBlockLengthOffset);
        return size == 0 ? kDbtBlockSize : size;
    }
    default: return kDbtBlockSize;
    }
}

}  // namespace

std::string_view memoExtension(MemoStyle style) { return style == MemoStyle::Fpt ? ".FPT" : ".DBT"; }

MemoFile::MemoFile(std::string path, std::unique_ptr<MappedFile> file, MemoStyle style)
    : path_(std::move(path)),
      file_(std::move(file)), style_(style), blockSize_(blockSizeOf(*file_, style)) {}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& tablePath, MemoStyle style, FolderListings* folders) {
    if (style == MemoStyle::None) return nullptr;
    const auto path = findCompanionFile(tablePath, memoExtension(style), folders);
    if (!path) return nullptr;
    try {
        return std::unique_ptr<MemoFile>(
            new MemoFile(*path, std::make_unique<MappedFile>(*path, "memo file"), style));
    } catch (const EDBEngineError& e) {
        if (e.status() == EngineStatus::NotAFile) throw;
        // An unreadable memo file is treated like a missing one: the table
        // itself can still be published.
        return nullptr;
    }
}

// A walk asks this of every memo, and needs no more than the memo's first
// eight bytes: they are read through this thread's window on the file.
bool MemoFile::hasContent(std::uint64_t block) const {
    const std::uint64_t offset = block * blockSize_;
    const std::size_t size = file_->size();
    if (offset >= size) return true;
    const std::uint8_t* p = heads_.read(offset, kDbtIVHeadSize);
    if (style_ == MemoStyle::Fpt) {
        if (!fitsIn(offset, kFptBlockHeadSize, size)) return true;
        return readBe32(p + kFptLengthOffset) > 0;
    }
    if (dbtIVHead(p, offset, size)) return dbtIVDataLength(readLe32(p + 4)) > 0;
    return p[0] != kDbtIIIEnd && p[0] != 0;
}

MemoFile::Contents MemoFile::contents(std::uint64_t block, bool text, std::string& out) const {
    const std::uint64_t offset = block * blockSize_;
    const Bytes bytes = file_->bytes();
    const auto take = [&](std::uint64_t from, std::uint64_t length) -> Contents {
        if (!fitsIn(from, length, bytes.size())) return {false, runsPastEnd(block, length)};
        reads_.read(offset, static_cast<std::size_t>(from + length - offset));
        out.assign(reinterpret_cast<const char*>(bytes.data() + from), static_cast<std::size_t>(length));
        return {true, {}};
    };
    if (offset >= bytes.size() || (style_ == MemoStyle::Fpt && !fitsIn(offset, kFptBlockHeadSize, bytes.size())))
        return {false, beyondEnd(block)};
    reads_.read(offset, kDbtIVHeadSize);
    const std::uint8_t* p = bytes.data() + offset;
    if (style_ == MemoStyle::Fpt) {
        const std::uint32_t length = readBe32(p + kFptLengthOffset);
        if (length == 0) return {};
        return take(offset + kFptBlockHeadSize, length);
    }
    if (dbtIVHead(p, offset, bytes.size())) {
        const std::uint32_t length = dbtIVDataLength(readLe32(p + 4));
        if (length == 0) return {};
        Contents read = take(offset + kDbtIVHeadSize, length);
        while (read.present && text && !out.empty() && (out.back() == kDbtIIIEnd || out.back() == kDbtIVTextEnd))
            out.pop_back();
        return read;
    }
    if (p[0] == kDbtIIIEnd || p[0] == 0) return {};
    const void* end = std::memchr(p, kDbtIIIEnd, bytes.size() - offset);
    if (!end)
        return {false, "the memo at block " + std::to_string(block) +
                           " has no end mark (0x1A) before the end of the memo file"};
    return take(offset, static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(end) - p));
}

}  // namespace engine::dbase
