// The rows of a large table built on several threads at once, through the
// engine's walk in parts (engine/walk_in_parts.h): each part's rows are
// built into a buffer of its own on any thread, and the parts join the page
// in the order of the walk on the calling thread. The page is byte for byte
// the one a walk from the first record to the last builds, and a damaged
// record fails the build with the error that walk would meet first.
#pragma once

#include "engine/ttable.h"
#include "engine/walk_in_parts.h"
#include "page/page_lines.h"
#include "page/record_rows.h"
#include "page/row_plan.h"

namespace page {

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

// Appends the rows of every record of the open table, walked in parts as
// `plan` says, each row written by `rowPlan`. False, with nothing appended,
// when the table is not worth or not able to be walked so (one thread, a
// small table, a driver that walks only whole).
bool appendRowsInParts(PageLines& lines, const engine::TTable& table, const RowPlan& rowPlan,
                       const ProgressFn& progress, const engine::PartsPlan& plan);

}  // namespace page
