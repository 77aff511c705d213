// The rows of a large table built on several threads at once. The table's
// walk is cut into consecutive parts (ranges of records or blocks, as the
// driver offers), each thread takes the next part not yet taken, builds its
// rows into a buffer of its own, and the finished parts join the page in
// the order of the walk. The page is byte for byte the one a walk from the
// first record to the last builds, and a damaged record fails the build
// with the error that walk would meet first.
#pragma once

#include <cstdint>

#include "engine/ttable.h"
#include "page/page_lines.h"
#include "page/record_rows.h"
#include "page/row_plan.h"

namespace page {

struct PartPlan {
    unsigned threads = 1;
    // About this many records to a part: enough that handing out a part is
    // cheap beside building it, few enough that the parts finished ahead of
    // the page's end, waiting for an earlier one, stay small.
    std::uint64_t recordsPerPart = 4096;
    // Smaller tables are walked in order: threads would only cost time.
    std::uint64_t minRecords = 32768;
    // Cells of the stored forms the page reads itself are written from the
    // record's bytes (row_plan.h); false sends every cell through the
    // driver's read(), the general path they must agree with.
    bool fromStoredBytes = true;

    // As many threads as the processors this process may run on.
    static PartPlan forThisMachine();
};

// Appends the rows of every record of the open table, walked in parts as
// `plan` says, each row written by `rowPlan`. False, with nothing appended, when the table is not worth or
// not able to be walked so (one thread, a small table, a driver that walks
// only whole).
bool appendRowsInParts(PageLines& lines, const engine::TTable& table, const RowPlan& rowPlan,
                       const ProgressFn& progress, const PartPlan& plan);

}  // namespace page
