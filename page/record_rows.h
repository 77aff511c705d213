// The rows of the records: one "<tr>" line, a cell line per field and a
// "</tr>" line for each record, in the order of the table's walk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/field_type.h"
#include "engine/ttable.h"
#include "engine/value.h"
#include "page/cell_text.h"
#include "page/page_format.h"
#include "page/page_lines.h"
#include "page/regional_settings.h"
#include "page/row_plan.h"

namespace page {

// Called now and then during the walk with the records done so far, and
// once when it has ended with all of them (a count for listings).
using ProgressFn = std::function<void(std::uint64_t recordsDone)>;

// Records between two progress reports.
constexpr std::uint64_t kProgressStep = 0x10000;

// Appends the row of one record; `valueOf(i)` gives the value of field i.
// `text` is scratch room the caller keeps from row to row.
template <typename ValueOf>
void appendRecordRow(PageLines& lines, const std::vector<engine::TFieldType>& kinds, ValueOf&& valueOf,
                     const RegionalSettings& settings, std::string& text) {
    appendRowStartLine(lines);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const engine::Value& value = valueOf(i);
        if (showsTextAsIs(kinds[i])) {
            appendCellLine(lines, textAsShown(value));
            continue;
        }
        text.clear();
        appendDisplayText(text, kinds[i], value, settings);
        appendCellLine(lines, text);
    }
    appendRowEndLine(lines);
}

// The page is held whole in memory; once `sampleRows` rows have shown their
// size (`sampleBytes`), room for the rest of the rows the driver expects is
// reserved at once (see record_rows.cpp).
void reserveForRemainingRows(PageLines& lines, std::size_t sampleBytes, std::uint64_t sampleRows,
                             std::uint64_t expectedRows);

// The rows of every record, walked from the first record through `cursor`
// (over the whole table, not yet moved), written by `plan`.
void appendRowsInOrder(PageLines& lines, engine::TableDriver& cursor, const RowPlan& plan,
                       const ProgressFn& progress);

// The rows of every record of the open table, walked from the first record
// through the table itself, one after another.
void appendRowsInOrder(PageLines& lines, engine::TTable& table, const std::vector<engine::TFieldType>& kinds,
                       const RegionalSettings& settings, const ProgressFn& progress);

}  // namespace page
