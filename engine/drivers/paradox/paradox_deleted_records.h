// The records a Paradox table still holds as deleted, for a run that asks
// for them (engine/deleted_records.h).
//
// FORMAT. A record carries no flag: a data block's head says how many of
// its slots are in use (paradox_driver.cpp), and deleting a record moves
// the ones after it up a slot, so the slots past the used ones keep what
// was written there before. A block emptied whole leaves the chain and its
// head counts no records, but its slots keep theirs too. What real tables
// keep there:
//
//   zeros                   slots never written (rparadox/biolife.db,
//                           block 3, slots 7-10)
//   a deleted record        the last one of its block when it went
//                           (biolife.db, block 3, slot 6)
//   a copy of a live one    the last record of a block after a deletion
//                           before it moved it up; the records a free block
//                           handed on (biolife.db, block 4, slots 0-5)
//   an older version        in a keyed table, records with the key of live
//                           ones whose values differ, left when a full
//                           block was split (paradoxdriver/mtdemo/AMOUNT.DB,
//                           block 3, slots 9-15: block 4 holds their keys)
//   junk                    bytes that are no record of the table, left by
//                           its writer's memory (AMOUNT.DB, block 4, slots
//                           9-15 hold text of another table out of step
//                           with the slots; fields/bytes.db, block 1)
//
// So a slot is taken for a deleted record when
//   1. it lies whole past the used slots of a block the walk visits, or in
//      a free block (one off the chain whose head counts none),
//   2. not all of its bytes are zero,
//   3. each of its fields holds a value a writer makes (holdsWrittenValues),
//   4. it is no copy of a live record, of a slot taken before, nor in a
//      keyed table a record with a live one's key.
// Junk that passes 3 cannot be told from a record: a table whose fields
// take any bytes (a Bytes field alone, as in bytes.db) shows its junk.
//
// The BLOB values of a deleted record were freed with it: one still counts
// only where the .MB file holds it as the record's own (BlobFile::holds);
// the others are null, and said so per field. biolife.db's deleted record
// lost its graphic (its block is free) and its memo (the entry it names
// holds another modification number).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/drivers/paradox/paradox_data_block.h"
#include "engine/drivers/paradox/paradox_header.h"

namespace engine::paradox {

class BlobFile;

struct DeletedSlot {
    std::uint16_t slot;  // in its block, from 0
    // Its BLOB fields whose values are gone, at [goneBegin, goneEnd) of
    // DeletedRecords::goneFields.
    std::uint32_t goneBegin;
    std::uint32_t goneEnd;
};

struct DeletedRecords {
    std::vector<DeletedSlot> slots;         // every block's, in the walk's order
    std::vector<std::uint16_t> goneFields;  // field indexes
    std::vector<std::string> notes;         // one sentence per field whose values are gone
};

// Takes the deleted records of `blocks` (those the walk visits) and of
// `freeBlocks` (count 0) in the table `file`: sets each block's deleted
// range and adds the free blocks that hold any after the others, in the
// order given. `blobFile` may be null.
DeletedRecords findDeletedRecords(const TableHeader& table, std::vector<BlockRecords>& blocks,
                                  std::vector<BlockRecords> freeBlocks, const BlobFile* blobFile);

// Whether every field of the record at `record` (unscrambled) holds a value
// a writer makes: it decodes, a logical byte is 0, 0x80 or 0x81, a date lies
// in the years -9999 to 9999, a number is finite, text holds no control
// characters but tab and line ends, and a BCD value has its field's scale.
// True of every live record of the real tables.
bool holdsWrittenValues(const std::uint8_t* record, const TableHeader& table);

}  // namespace engine::paradox
