// The header of a Paradox table file (.DB), levels 3.0 to 7.x: how it is
// recognised, what it says about the data blocks, and the field list.
//
// FORMAT. All header integers are little-endian.
//
// Fixed part, every level (offset, size, meaning):
//
//   0x00  u16  record size in bytes
//   0x02  u16  header size = offset of data block 1 (0x0800 usual, but
//              3.0 tables with 221 or 359 bytes occur: always seek by it)
//   0x04  u8   file type: 0 keyed table, 2 unkeyed table; 1 and 3..8 are
//              the index files (.PX, .Xnn, .Ynn, ...)
//   0x05  u8   block size in KB (1..4 classic, up to 32; 16 seen in 7.x)
//   0x06  u32  record count (a claim only: the block chain is the truth)
//   0x0C  u16  data blocks in the file
//   0x0E  u16  first block of the data chain (0 = empty table)
//   0x21  u16  field count
//   0x23  u16  key fields: the key is the first ones (0 in an unkeyed table)
//   0x25  u32  3.x: the password's checksum, 0 when the table is not
//              encrypted (paradox_encryption.h); 4.0 on: 0xFF00FF00
//   0x29  u8   sort order (language driver id)
//   0x39  u8   file version: 3 = 3.0, 4 = 3.5, 5..9 = 4.x, 10..11 = 5.x,
//              12 = 7.x
//
// Level 4.0 and later (version >= 5) insert a block at 0x58..0x77:
//
//   0x5C  u32  the password's checksum, 0 when the table is not encrypted
//   0x6A  u16  code page of the text (0 in some tables)
//
// Variable part, from V = 0x78 (version >= 5) or 0x58, without gaps:
//
//   V               2 x n   per field: u8 type code, u8 size (for BCD the
//                           number of decimals; the field takes 17 bytes)
//   V + 2n          4       in-memory pointer
//   V + 2n + 4      4 x n   in-memory pointers
//   V + 6n + 4      79      table name, ASCIIZ (261 bytes in 7.x tables)
//   then            n ASCIIZ field names, in field order
//   then            field numbers, sort order name (not needed here)
//
// Recognition follows the sanity checks one independent library applies
// (record size and header size non-zero, file type <= 8, block size 1..32 KB,
// version 3..15), so any other file (an .xml or .mdb handed over as a
// Paradox table) fails them at once.
//
// Unverified: whether later product versions still write version 12 (13..15
// are refused as unsupported); the 3.x code page (no field in the header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/secret.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/salvage.h"
#include "engine/byte_reader.h"
#include "engine/drivers/paradox/paradox_field_types.h"
#include "engine/table_driver.h"

namespace engine::paradox {

// Bytes before the first record of a data block: next block, previous
// block, offset of the last record (drawn in paradox_driver.cpp).
constexpr std::uint32_t kBlockHeadSize = 6;

struct TableHeader {
    std::uint16_t recordSize = 0;
    std::uint16_t headerSize = 0;
    std::uint32_t blockSize = 0;
    std::uint16_t fileBlocks = 0;
    std::uint16_t firstBlock = 0;
    std::uint32_t recordCount = 0;  // as claimed; checked against the blocks' room
    std::size_t keyFields = 0;      // the first ones make the key
    // Of the password that opened the table, which unscrambles its blocks
    // (paradox_encryption.h); 0 for a table that is not encrypted.
    std::uint32_t passwordChecksum = 0;
    const CodePage* codePage = nullptr;    // the text's: the label's, or as the user asked
    TableFacts facts;                      // level and code page
    std::vector<FieldDef> fields;          // names in UTF-8, kinds
    std::vector<FieldLayout> layouts;      // same order as fields
};

// Reads and checks the header of the table file `file`. Throws an engine
// error naming `path` when the file is not a Paradox table, is an index,
// is encrypted and `password` (may be null) does not open it, or when the
// header contradicts itself or the file. Its text
// is read as `request` asks, the user's notes on it going to `notes`;
// damage salvage can step around is noted in `salvage` (salvage.h), or
// without one fails like the rest.
TableHeader readTableHeader(Bytes file, const std::string& path, const TextCodePageRequest& request,
                            const vel::Secret* password, std::vector<std::string>& notes, SalvageLog* salvage);

}  // namespace engine::paradox
