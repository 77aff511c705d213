#include "page/record_rows.h"

#include <unistd.h>

#include <new>
#include <optional>

namespace page {

PartPlan PartPlan::forThisMachine() { return {engine::PartsPlan::forThisMachine()}; }

// A buffer left to double as it fills copies the page again at every step
// and briefly holds it twice, which costs more time than the walk itself on
// large tables. Room reserved but never written costs address space only,
// not memory, so the estimate errs on the large side. A count whose page
// would not fit in the machine's memory (a damaged header's claim) reserves
// nothing, and neither does a refused reservation: the buffer then grows as
// it fills.
void reserveForRemainingRows(PageLines& lines, std::size_t sampleBytes, std::uint64_t sampleRows,
                             std::uint64_t expectedRows) {
    if (expectedRows <= sampleRows || sampleRows == 0) return;
    const double perRow = static_cast<double>(sampleBytes) / static_cast<double>(sampleRows);
    const double wanted = static_cast<double>(lines.bytes().size()) +
                          perRow * 1.25 * static_cast<double>(expectedRows - sampleRows) + 4096.0;
    const double memory =
        static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE));
    if (wanted > memory) return;
    try {
        lines.reserve(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
    }
}

namespace {

// A part's rows, built apart from the page. The walk hands a part back to be
// built again once it has joined the page, so its buffer keeps its room.
struct PartRows {
    PageLines lines;
    RowScratch scratch;
};

}  // namespace

void appendRows(PageLines& lines, const engine::TTable& table, engine::TableDriver& whole, const RowPlan& rowPlan,
                const ProgressFn& progress, const engine::PartsPlan& plan) {
    const std::optional<std::uint64_t> expectedRows = table.RecordCountEstimate();
    bool sized = false;
    const auto add = [&rowPlan](engine::TableDriver& cursor, PartRows& part) {
        rowPlan.appendRow(part.lines, cursor, part.scratch);
        return part.lines.bytes().size();
    };
    // A page held in memory is sized once the first part shows its rows'
    // size.
    const auto join = [&](PartRows& part, std::uint64_t records) {
        if (!sized && records > 0) {
            sized = true;
            if (expectedRows) reserveForRemainingRows(lines, part.lines.bytes().size(), records, *expectedRows);
        }
        lines.appendLinesOf(part.lines);
        part.lines.clear();
    };
    engine::walkTable<PartRows>(table, whole, plan, add, join, progress);
}

}  // namespace page
