#include "page/rows_in_parts.h"

#include <atomic>
#include <cstdint>

namespace page {

namespace {

// A part's rows, built apart from the page. The walk hands a part back to be
// built again once it has joined the page, so its buffer keeps its room.
struct PartRows {
    PageLines lines;
    std::uint64_t records = 0;
};

}  // namespace

PartPlan PartPlan::forThisMachine() { return {engine::PartsPlan::forThisMachine()}; }

bool appendRowsInParts(PageLines& lines, const engine::TTable& table, const RowPlan& rowPlan,
                       const ProgressFn& progress, const engine::PartsPlan& plan) {
    // The size the first part showed, with a margin: a part's buffer is
    // reserved once to it rather than grown by doubling.
    std::atomic<std::size_t> expectedPartBytes{0};
    std::uint64_t joined = 0;
    const auto build = [&](engine::TableDriver& cursor, PartRows& part) {
        part.lines.clear();
        part.records = 0;
        const std::size_t expected = expectedPartBytes.load(std::memory_order_relaxed);
        part.lines.reserve(expected);
        RowScratch scratch;
        for (bool more = cursor.first(); more; more = cursor.next()) {
            rowPlan.appendRow(part.lines, cursor, scratch);
            ++part.records;
        }
    };
    const auto join = [&](PartRows& part) {
        lines.appendLinesOf(part.lines);
        if (joined == 0) {
            reserveForRemainingRows(lines, part.lines.bytes().size(), part.records, *table.RecordCountEstimate());
            expectedPartBytes.store(part.lines.bytes().size() * 5 / 4, std::memory_order_relaxed);
        }
        const std::uint64_t before = joined;
        joined += part.records;
        if (progress && joined / kProgressStep > before / kProgressStep) progress(joined);
    };
    if (!engine::walkInParts<PartRows>(table, plan, build, join)) return false;
    if (progress) progress(joined);
    return true;
}

}  // namespace page
