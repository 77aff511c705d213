// The records of one Paradox data block as the walk visits them (the block
// layout is drawn in paradox_driver.cpp).
#pragma once

#include <cstdint>

namespace engine::paradox {

struct BlockRecords {
    const std::uint8_t* first;  // in the file: scrambled in an encrypted table
    std::uint32_t count;        // the live records, from the block's first slot
    std::uint16_t number;       // from 1
    // With the deleted records asked for: the block's slots taken for them
    // (paradox_deleted_records.h), visited after the live ones, at
    // [deletedBegin, deletedEnd) of the table's list.
    std::uint32_t deletedBegin = 0;
    std::uint32_t deletedEnd = 0;

    std::uint32_t visits() const { return count + (deletedEnd - deletedBegin); }
};

}  // namespace engine::paradox
