// The change log of a data packet saved with edits not yet applied, and the
// rows it leaves current.
//
//   RowState is a set of bits, 1 original (a before-image), 2 deleted,
//   4 inserted, 8 modified. CHANGE_LOG holds triples "entry base kind":
//   entry is the 1-based ROW number of a change, base the row it changes (0
//   for none), kind its bits. The current table is the rows in document
//   order with each original replaced, in its place, by its latest
//   modification, and deleted rows left out (unless the run asks for
//   them). A real packet taught the Org
//   bit: the original of a modified insert reads RowState="5" and its new
//   version "12".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::xml_change_log {

enum RowStateBits : unsigned { kOriginal = 1, kDeleted = 2, kInserted = 4, kModified = 8 };

// The rows published, by their place in the document (from 0), in order;
// `states` holds every row's RowState, `log` the CHANGE_LOG numbers.
// `withDeleted`: deleted rows are published too, in their places.
std::vector<std::size_t> currentRows(const std::vector<std::uint8_t>& states, const std::vector<std::uint64_t>& log,
                                     bool withDeleted = false);

// The rows of `published` that a walk reading the document front to back
// has passed by the time they are published (a modification published in
// its original's place comes later in the document): these must be kept
// when passed. In ascending order.
std::vector<std::size_t> rowsPublishedLate(const std::vector<std::size_t>& published);

}  // namespace engine::xml_change_log
