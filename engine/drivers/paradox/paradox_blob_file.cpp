// BLOB values of Paradox tables.
//
// FORMAT. The record's BLOB field of size S (drawn in paradox_field_types.h)
// ends in 10 bytes: u32 LE offset | index, u32 LE length, u16 LE
// modification number. A value of at most S - 10 bytes lives whole in the
// leader before them; a longer one lives in the .MB file (the leader then
// holds a copy of its first bytes).
//
// .MB file: blocks of 4096 bytes, integers LE. The pointer's upper 24 bits
// are the offset of a block, its low byte says which kind:
//
//   index 0xFF: a block of its own (type 0x02)
//   | Off | Size | Meaning                                          |
//   |   0 |    1 | 0x02                                             |
//   |   1 |    2 | u16 size of the block in 4096-byte units         |
//   |   3 |    4 | u32 length of the value (equals the record's)    |
//   |   7 |    2 | u16 modification number                          |
//   |   9 |      | the value                                        |
//
//   other index i (0..63): a block shared by short values (type 0x03)
//   | Off    | Size | Meaning                                         |
//   |   0    |    1 | 0x03                                            |
//   |  12+5i |    5 | entry i: u8 data offset / 16, u8 length / 16    |
//   |        |      | rounded up, u16 modification number, u8 length  |
//   |        |      | mod 16 (1-16; 0: the entry is deleted)          |
//   The value: (length / 16 - 1) x 16 + length mod 16 bytes from the
//   block's start + 16 x data offset, inside the block.
//
// A graphic value opens with a head before its picture (engine/graphic_head.h).
//
// The .MB file of a password-protected table is scrambled in chunks of 256
// bytes from its first byte, every chunk alike (paradox_encryption.h): a
// block's head and a value are read by unscrambling the chunks they lie in.
#include "engine/drivers/paradox/paradox_blob_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/byte_reader.h"
#include "engine/companion_file.h"
#include "engine/drivers/paradox/paradox_encryption.h"
#include "engine/engine_error.h"
#include "engine/graphic_head.h"

namespace engine::paradox {
namespace {

constexpr std::size_t kPointerFromEnd = 10;
constexpr std::size_t kLengthFromEnd = 6;
constexpr std::size_t kModificationFromEnd = 2;
constexpr std::uint64_t kBlockUnit = 4096;
constexpr std::uint32_t kOffsetMask = 0xFFFFFF00u;
constexpr std::uint8_t kSingleIndex = 0xFF;
constexpr std::uint8_t kSingleBlock = 0x02;
constexpr std::uint8_t kSharedBlock = 0x03;
constexpr std::size_t kSingleHeadSize = 9;
constexpr std::size_t kSingleLengthOffset = 3;
constexpr std::size_t kSingleModificationOffset = 7;
constexpr std::size_t kEntriesOffset = 12;
constexpr std::size_t kEntrySize = 5;
constexpr std::size_t kEntryModificationOffset = 2;
constexpr std::uint8_t kEntryCount = 64;
constexpr std::uint64_t kChunk = 16;

std::string at(std::uint32_t offset) { return "the BLOB at offset " + std::to_string(offset); }

}  // namespace

std::unique_ptr<BlobFile> BlobFile::open(const std::string& tablePath, FolderListings* folders,
                                         std::uint32_t passwordChecksum) {
    const auto path = findCompanionFile(tablePath, ".MB", folders);
    if (!path) return nullptr;
    try {
        return std::unique_ptr<BlobFile>(
            new BlobFile(*path, std::make_unique<MappedFile>(*path, "BLOB file"), passwordChecksum));
    } catch (const EDBEngineError& e) {
        if (e.status() == EngineStatus::NotAFile) throw;
        return nullptr;
    }
}

void BlobFile::copy(std::uint64_t from, std::uint64_t length, std::uint8_t* out) const {
    const Bytes bytes = file_->bytes();
    if (passwordChecksum_ == 0) {
        std::memcpy(out, bytes.data() + from, length);
        return;
    }
    std::array<std::uint8_t, kScrambleChunk> chunk;
    for (std::uint64_t start = from / kScrambleChunk * kScrambleChunk; start < from + length; start += kScrambleChunk) {
        // A file whose length is no whole number of chunks ends in a part
        // of one, which cannot be unscrambled: the value reads as damaged.
        const std::uint64_t held = std::min<std::uint64_t>(kScrambleChunk, bytes.size() - start);
        chunk.fill(0);
        std::memcpy(chunk.data(), bytes.data() + start, held);
        unscrambleBlobChunks(chunk.data(), 1, passwordChecksum_);
        const std::uint64_t begin = std::max(start, from);
        const std::uint64_t end = std::min(start + kScrambleChunk, from + length);
        std::memcpy(out + (begin - from), chunk.data() + (begin - start), end - begin);
    }
}

BlobFile::Place BlobFile::locate(std::uint32_t offsetAndIndex, std::uint32_t length) const {
    const Bytes bytes = file_->bytes();
    const std::uint32_t offset = offsetAndIndex & kOffsetMask;
    const std::uint8_t index = offsetAndIndex & 0xFF;
    Place place;
    if (!fitsIn(offset, kBlockUnit, bytes.size())) {
        place.problem = at(offset) + " lies beyond the end of the BLOB file";
        return place;
    }
    const std::uint8_t* block = bytes.data() + offset;
    // Unscrambled: the head of a single value's block, or a shared block whole.
    std::array<std::uint8_t, kBlockUnit> plainHead;
    if (passwordChecksum_ != 0) {
        copy(offset, plainHead.size(), plainHead.data());
        block = plainHead.data();
    }
    if (index == kSingleIndex) {
        if (block[0] != kSingleBlock) {
            place.problem = at(offset) + " is in a block that holds no single BLOB";
        } else if (readLe32(block + kSingleLengthOffset) != length) {
            place.problem = at(offset) + " is " + std::to_string(readLe32(block + kSingleLengthOffset)) +
                            " bytes long, but its record says " + std::to_string(length);
        } else {
            const std::uint64_t blockSize = readLe16(block + 1) * kBlockUnit;
            if (kSingleHeadSize + std::uint64_t{length} > blockSize || !fitsIn(offset, blockSize, bytes.size()))
                place.problem = at(offset) + " claims " + std::to_string(length) + " bytes, more than its block holds";
            place.from = offset + kSingleHeadSize;
            place.modification = readLe16(block + kSingleModificationOffset);
        }
        return place;
    }
    if (block[0] != kSharedBlock) {
        place.problem = at(offset) + " is in a block that holds no shared BLOBs";
        return place;
    }
    if (index >= kEntryCount) {
        place.problem = at(offset) + " names entry " + std::to_string(index) + " of 64";
        return place;
    }
    const std::uint8_t* entry = block + kEntriesOffset + kEntrySize * index;
    const std::uint64_t stored = (entry[1] == 0 ? 0 : (entry[1] - 1) * kChunk) + entry[4];
    if (entry[4] == 0)
        place.problem = at(offset) + " names entry " + std::to_string(index) + ", which is deleted";
    else if (stored != length)
        place.problem = at(offset) + " entry " + std::to_string(index) + " is " + std::to_string(stored) +
                        " bytes long, but its record says " + std::to_string(length);
    else if (!fitsIn(entry[0] * kChunk, stored, kBlockUnit))
        place.problem = at(offset) + " entry " + std::to_string(index) + " runs past the end of its block";
    place.from = offset + entry[0] * kChunk;
    place.modification = readLe16(entry + kEntryModificationOffset);
    return place;
}

std::string BlobFile::read(std::uint32_t offsetAndIndex, std::uint32_t length, std::string& out) const {
    const Place place = locate(offsetAndIndex, length);
    if (!place.problem.empty()) return place.problem;
    const std::uint32_t offset = offsetAndIndex & kOffsetMask;
    reads_.read(offset, place.from + length - offset);
    out.resize(length);
    copy(place.from, length, reinterpret_cast<std::uint8_t*>(out.data()));
    return {};
}

bool BlobFile::holds(std::uint32_t offsetAndIndex, std::uint32_t length, std::uint16_t modification) const {
    const Place place = locate(offsetAndIndex, length);
    return place.problem.empty() && place.modification == modification;
}

bool blobStillHeld(const std::uint8_t* field, std::uint16_t size, const BlobFile* blobFile) {
    const std::uint32_t length = readLe32(field + size - kLengthFromEnd);
    if (length <= size - kPointerFromEnd || !blobFile) return true;
    return blobFile->holds(readLe32(field + size - kPointerFromEnd), length,
                           readLe16(field + size - kModificationFromEnd));
}

BlobContents readBlob(const std::uint8_t* field, std::uint16_t size, bool graphic, const BlobFile* blobFile,
                      std::string& out) {
    const std::uint32_t length = readLe32(field + size - kLengthFromEnd);
    if (length == 0) return {};
    if (length <= size - kPointerFromEnd) {
        out.assign(reinterpret_cast<const char*>(field), length);
    } else {
        if (!blobFile) return {false, true, {}};
        std::string problem = blobFile->read(readLe32(field + size - kPointerFromEnd), length, out);
        if (!problem.empty()) return {false, false, std::move(problem)};
    }
    if (graphic) dropGraphicHead(out);
    return {true, false, {}};
}

}  // namespace engine::paradox
