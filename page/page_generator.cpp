#include "page/page_generator.h"

#include <unistd.h>

#include <new>

#include "common/exception.h"
#include "engine/driver_registry.h"
#include "page/cell_text.h"
#include "page/page_format.h"

namespace page {

namespace {

// Rows walked before their typical size is taken as the measure of the rest.
constexpr std::uint64_t kSampleRecords = 1024;

// The page is held whole in memory. A buffer left to double as it fills
// copies the page again at every step and briefly holds it twice, which
// costs more time than the walk itself on large tables. Once a sample of
// rows shows their size, room for the rest of the records the driver
// expects is reserved at once. Room reserved but never written costs address
// space only, not memory, so the estimate errs on the large side. A count
// whose page would not fit in the machine's memory (a damaged header's
// claim) reserves nothing, and neither does a refused reservation: the
// buffer then grows as it fills.
void reserveForRemainingRows(PageLines& lines, std::size_t sampleBytes, std::uint64_t sampleRows,
                             std::uint64_t expectedRows) {
    if (expectedRows <= sampleRows) return;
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

// The heading names the table: the file, and for a database the table in it.
std::string headingName(const engine::TTable& table) {
    if (table.OpenInnerTable().empty()) return table.TableName();
    return table.TableName() + ", таблица " + table.OpenInnerTable();
}

// The table to publish from `path` when it holds several; empty otherwise.
std::string chooseInnerTable(const std::string& path, const TableChooser& chooseTable) {
    if (!chooseTable) return {};
    const std::vector<std::string> names = engine::innerTableNames(path, engine::chooseTableKind(path));
    if (names.size() < 2) return {};
    std::optional<std::string> choice = chooseTable(names);
    if (!choice) throw vel::EAbort();
    return *choice;
}

}  // namespace

PageLines buildPage(engine::TTable& table, const RegionalSettings& settings, const ProgressFn& progress) {
    PageLines lines;
    appendHeadLines(lines);
    appendHeadingLine(lines, headingName(table));
    appendTableStartLine(lines);

    const int headerCount = table.FieldCount();
    appendRowStartLine(lines);
    for (int i = 0; i < headerCount; ++i) appendHeaderCellLine(lines, table.Fields(i).FieldName());
    appendRowEndLine(lines);

    std::string text;
    std::uint64_t done = 0;
    const std::size_t rowsStart = lines.bytes().size();
    const std::optional<std::uint64_t> expectedRows = table.RecordCountHint();
    table.First();
    while (!table.Eof()) {
        appendRowStartLine(lines);
        const int count = table.FieldCount();
        for (int i = 0; i < count; ++i) {
            engine::TField& field = table.Fields(i);
            text.clear();
            appendDisplayText(text, field.DataType(), field.GetValue(), settings);
            appendCellLine(lines, text);
        }
        appendRowEndLine(lines);
        table.Next();
        ++done;
        if (done == kSampleRecords && expectedRows)
            reserveForRemainingRows(lines, lines.bytes().size() - rowsStart, done, *expectedRows);
        if ((done & 0xFFFF) == 0 && progress) progress(done);
    }
    appendClosingLines(lines);
    return lines;
}

void runGeneration(engine::TTable& table, TFileDialog& openDialog, TFileDialog& saveDialog,
                   const RegionalSettings& settings, FileOps& fileOps, const TableChooser& chooseTable) {
    table.Close();
    if (openDialog.Execute()) {
        table.SetTableName(openDialog.FileName);
        table.SetInnerTableName(chooseInnerTable(openDialog.FileName, chooseTable));
    }
    table.Open();
    PageLines lines = buildPage(table, settings);
    if (saveDialog.Execute()) writePageFile(lines, saveDialog.FileName, fileOps);
}

}  // namespace page
