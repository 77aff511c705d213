#include "page/page_generator.h"

#include "common/cache_file.h"
#include "common/exception.h"
#include "engine/engine_error.h"
#include "page/page_format.h"
#include "page/page_publishing.h"
#include "page/record_rows.h"

namespace page {

namespace {

// The table to publish from the table's file when it holds several; empty
// otherwise.
std::string chooseInnerTable(engine::TTable& table, const TableChooser& chooseTable) {
    if (!chooseTable) return {};
    const std::vector<std::string>& names = table.InnerTableNames();
    if (names.size() < 2) return {};
    std::optional<std::string> choice = chooseTable(names);
    if (!choice) throw vel::EAbort();
    return *choice;
}

// The table's options with `password` (null: none) in place of the one
// they held; only while the table is closed.
void setPassword(engine::TTable& table, std::shared_ptr<const vel::Secret> password) {
    if (table.GetOpenOptions().password == password) return;
    engine::OpenOptions options = table.GetOpenOptions();
    options.password = std::move(password);
    table.SetOpenOptions(std::move(options));
}

bool refusesPassword(const engine::EDBEngineError& e) {
    return e.status() == engine::EngineStatus::NeedsPassword || e.status() == engine::EngineStatus::WrongPassword;
}

// Head lines, heading with the table's name, header row, one row per
// record from the first, closing lines.
void appendWholePage(PageLines& lines, engine::TTable& table, const RegionalSettings& settings,
                     const ProgressFn& progress, const PartPlan& plan) {
    appendHeadLines(lines);
    appendHeadingLine(lines, table.TableName(), table.OpenInnerTable());
    appendTableStartLine(lines);

    std::vector<engine::TFieldType> kinds;
    appendRowStartLine(lines);
    for (int i = 0; i < table.FieldCount(); ++i) {
        appendHeaderCellLine(lines, table.Fields(i).FieldName());
        kinds.push_back(table.Fields(i).DataType());
    }
    appendRowEndLine(lines);

    const std::unique_ptr<engine::TableDriver> whole = table.Cursor();
    const RowPlan rowPlan(kinds, plan.fromStoredBytes ? whole->storedFields() : std::vector<engine::StoredField>(),
                          settings);
    appendRows(lines, table, *whole, rowPlan, progress, plan.parts);
    appendClosingLines(lines);
}

// The cache file is written in pieces of this size as the page grows.
constexpr std::size_t kCacheWriteBytes = std::size_t{4} << 20;

BuiltPage buildPageBeforeSaving(engine::TTable& table, const RegionalSettings& settings,
                                const std::string& cacheFolder, const ProgressFn& progress) {
    BuiltPage page;
    page.file = vel::CacheFile::create(cacheFolder);
    if (page.file) {
        page.lines.streamTo([file = page.file.get()](std::string_view piece) { file->write(piece); },
                            kCacheWriteBytes);
        appendPage(page.lines, table, settings, progress);
        page.lines.handOn();
        if (page.file->whole()) return page;
        // A full cache disk: the page is built again, in memory, as it
        // would have been without the cache.
        page.file.reset();
    }
    page.lines = buildPage(table, settings, progress);
    return page;
}

}  // namespace

PageLines buildPage(engine::TTable& table, const RegionalSettings& settings, const ProgressFn& progress,
                    const PartPlan& plan) {
    PageLines lines;
    appendPage(lines, table, settings, progress, plan);
    return lines;
}

void appendPage(PageLines& lines, engine::TTable& table, const RegionalSettings& settings,
                const ProgressFn& progress, const PartPlan& plan) {
    // A page larger than the memory there is (the window holds it whole)
    // fails like a table too large to read.
    engine::reportingMemoryShortage(table.TableName(),
                                    [&] { appendWholePage(lines, table, settings, progress, plan); });
}

void runGeneration(engine::TTable& table, TFileDialog& openDialog, TFileDialog& saveDialog,
                   const RegionalSettings& settings, vel::FileOps& fileOps, const TableChooser& chooseTable,
                   const std::string& cacheFolder, const ReadingRunner& runReading,
                   const PasswordAsker& askPassword) {
    table.Close();
    // The last run's password is not offered to this run's table.
    setPassword(table, nullptr);
    // A database is asked for its tables before it opens, and an encrypted
    // one needs its password for that too: the tables are chosen inside the
    // password's loop, once.
    bool choose = false;
    if (openDialog.Execute()) {
        table.SetTableName(openDialog.FileName);
        // The earlier table's choice goes, whether or not this file can be read.
        table.SetInnerTableName({});
        choose = true;
    }
    BuiltPage page;
    const TableReading reading = [&](const ReadingProgressFn& progress) {
        table.Open();
        ProgressFn walked;
        if (progress) {
            const std::optional<std::uint64_t> expected = table.RecordCountHint();
            progress(0, expected);
            walked = [&progress, expected](std::uint64_t done) { progress(done, expected); };
        }
        page = buildPageBeforeSaving(table, settings, cacheFolder, walked);
    };
    for (;;) {
        try {
            if (choose) {
                table.SetInnerTableName(chooseInnerTable(table, chooseTable));
                choose = false;
            }
            if (runReading) {
                runReading(reading);
            } else {
                reading({});
            }
            break;
        } catch (const engine::EDBEngineError& e) {
            if (!askPassword || !refusesPassword(e)) throw;
            std::shared_ptr<const vel::Secret> password =
                askPassword(table.TableName(), e.status() == engine::EngineStatus::WrongPassword);
            if (!password) throw;
            table.Close();
            setPassword(table, std::move(password));
        }
    }
    if (!saveDialog.Execute()) return;
    publishPage(table, PageTarget{saveDialog.FileName, false, nullptr, &fileOps}, PageSource{&page, {}});
}

}  // namespace page
