// Long values: memo, OLE and long binary contents.
//
// FORMAT
//
//   The field in the row (12 bytes, little-endian):
//     Off  Size  Meaning
//     0    4     bits 0..29 the length of the contents; bit 31: they follow
//                this field in the row; bit 30: they are one row of a
//                long-value page; neither: a chain of such rows
//     4    4     where that row is: page number << 8 | row number on it
//     8    4     unused
//
//   A row of the chain: u32 where the next row is (0 after the last), then
//   the next piece of the contents. The pieces add up to the length.
//
// A long-value page is a data page whose rows are found as any page's are;
// libmdb finds them (mdb_find_pg_row) in its second page buffer, so the
// row being decoded stays where it is.
#include "mdb_reader/long_value.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/byte_reader.h"
#include "mdb_reader/refusal.h"

namespace engine::mdb_reader {

namespace {

constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
constexpr std::uint32_t kInRow = 0x80000000;
constexpr std::uint32_t kOneRow = 0x40000000;
constexpr std::size_t kChainLinkSize = 4;

// The bytes of the row `pageRow` points to, on a page that is whole in the
// file of `fileSize` bytes (libmdb reads one cut short as if it were whole).
std::string_view rowAt(MdbHandle& mdb, std::uint32_t pageRow, std::uint64_t fileSize) {
    if (std::uint64_t{pageRow >> 8} >= fileSize / static_cast<std::uint64_t>(mdb.fmt->pg_size))
        refuseDamaged("long value (the row holding it is not where its record points)");
    void* page = nullptr;
    int offset = -1;
    std::size_t size = 0;
    if (mdb_find_pg_row(&mdb, static_cast<int>(pageRow), &page, &offset, &size) != 0 || page == nullptr ||
        offset < 0 || !fitsIn(static_cast<std::uint64_t>(offset), size, static_cast<std::uint64_t>(mdb.fmt->pg_size)))
        refuseDamaged("long value (the row holding it is not where its record points)");
    return {static_cast<const char*>(page) + offset, size};
}

void appendChain(MdbHandle& mdb, std::uint32_t pageRow, std::size_t length, std::uint64_t fileSize, std::string& out) {
    std::unordered_set<std::uint32_t> visited;
    std::size_t left = length;
    while (left > 0) {
        if (pageRow == 0) refuseDamaged("long value (its chain of rows ends before its length)");
        if (!visited.insert(pageRow).second) refuseDamaged("long value (its chain of rows runs in a circle)");
        const std::string_view row = rowAt(mdb, pageRow, fileSize);
        if (row.size() <= kChainLinkSize) refuseDamaged("long value (a row of its chain holds nothing)");
        pageRow = readLe32(reinterpret_cast<const std::uint8_t*>(row.data()));
        const std::string_view piece = row.substr(kChainLinkSize, std::min(left, row.size() - kChainLinkSize));
        out.append(piece);
        left -= piece.size();
    }
}

}  // namespace

bool readLongValue(MdbHandle& mdb, const std::uint8_t* field, std::size_t fieldSize, std::uint64_t fileSize,
                   std::string& out) {
    if (fieldSize < kLongValueFieldSize) refuseDamaged("record (a value is shorter than its type)");
    const std::uint32_t head = readLe32(field);
    const std::uint32_t pageRow = readLe32(field + 4);
    const std::size_t length = head & kLengthMask;
    if (length == 0) return false;
    if (length > fileSize) refuseDamaged("long value (longer than the database file)");
    switch (head & ~kLengthMask) {
    case kInRow:
        if (fieldSize - kLongValueFieldSize < length) refuseDamaged("long value (longer than its record)");
        out.append(reinterpret_cast<const char*>(field) + kLongValueFieldSize, length);
        return true;
    case kOneRow: {
        const std::string_view row = rowAt(mdb, pageRow, fileSize);
        if (row.size() < length) refuseDamaged("long value (longer than the row holding it)");
        out.append(row.substr(0, length));
        return true;
    }
    case 0:
        appendChain(mdb, pageRow, length, fileSize, out);
        return true;
    default: refuseDamaged("long value (its field says it is stored in two ways)");
    }
}

}  // namespace engine::mdb_reader
