// The rows of the records: one "<tr>" line, a cell line per field and a
// "</tr>" line for each record, in the order of the table's walk, each
// written by the table's row plan (row_plan.h). Large tables are walked in
// parts on several threads (engine/table_walk.h): each part's rows are built
// into a buffer of its own on any thread and join the page in the walk's
// order, so the page is byte for byte the one a walk from the first record
// to the last builds, and a damaged record fails the build with the error
// that walk would meet first.
#pragma once

#include <cstdint>

#include "engine/table_walk.h"
#include "engine/ttable.h"
#include "page/page_lines.h"
#include "page/row_plan.h"

namespace page {

// Called now and then during the walk with the records done so far, and
// once when it has ended with all of them (a count for listings).
using ProgressFn = engine::WalkProgress;
using engine::kProgressStep;

// How the page's rows are walked.
struct PartPlan {
    // The parts, or none (one thread, a small table).
    engine::PartsPlan parts;
    // Cells of the stored forms the page reads itself are written from the
    // record's bytes (row_plan.h); false sends every cell through the
    // driver's read(), the general path they must agree with.
    bool fromStoredBytes = true;

    // Parts on every processor this process may run on.
    static PartPlan forThisMachine();
};

// The page is held whole in memory; once `sampleRows` rows have shown their
// size (`sampleBytes`), room for the rest of the rows the driver expects is
// reserved at once (see record_rows.cpp).
void reserveForRemainingRows(PageLines& lines, std::size_t sampleBytes, std::uint64_t sampleRows,
                             std::uint64_t expectedRows);

// Appends the rows of every record of the open table, walked through its
// cursor `whole` (TTable::Cursor, not yet moved) or in parts as `plan` says,
// each row written by `rowPlan`.
void appendRows(PageLines& lines, const engine::TTable& table, engine::TableDriver& whole, const RowPlan& rowPlan,
                const ProgressFn& progress, const engine::PartsPlan& plan);

}  // namespace page
