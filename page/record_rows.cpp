#include "page/record_rows.h"

#include <unistd.h>

#include <new>

namespace page {

namespace {

// Rows walked before their typical size is taken as the measure of the rest.
constexpr std::uint64_t kSampleRecords = 1024;

}  // namespace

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

// Walks the records with `first` and `next` (each false at the end),
// appending each one's row with `appendRow`.
template <typename First, typename Next, typename AppendRow>
void walkRows(PageLines& lines, std::optional<std::uint64_t> expectedRows, const ProgressFn& progress,
              First&& first, Next&& next, AppendRow&& appendRow) {
    std::uint64_t done = 0;
    const std::size_t rowsStart = lines.bytes().size();
    for (bool more = first(); more; more = next()) {
        appendRow();
        lines.handOnIfLarge();
        ++done;
        if (done == kSampleRecords && expectedRows)
            reserveForRemainingRows(lines, lines.bytes().size() - rowsStart, done, *expectedRows);
        if (done % kProgressStep == 0 && progress) progress(done);
    }
    if (progress) progress(done);
}

}  // namespace

void appendRowsInOrder(PageLines& lines, engine::TableDriver& cursor, const RowPlan& plan,
                       const ProgressFn& progress) {
    RowScratch scratch;
    walkRows(
        lines, cursor.recordCountHint(), progress, [&] { return cursor.first(); }, [&] { return cursor.next(); },
        [&] { plan.appendRow(lines, cursor, scratch); });
}

void appendRowsInOrder(PageLines& lines, engine::TTable& table, const std::vector<engine::TFieldType>& kinds,
                       const RegionalSettings& settings, const ProgressFn& progress) {
    std::string text;
    const auto valueOf = [&table](std::size_t i) -> const engine::Value& {
        return table.Fields(static_cast<int>(i)).GetValue();
    };
    walkRows(
        lines, table.RecordCountHint(), progress,
        [&] {
            table.First();
            return !table.Eof();
        },
        [&] {
            table.Next();
            return !table.Eof();
        },
        [&] { appendRecordRow(lines, kinds, valueOf, settings, text); });
}

}  // namespace page
