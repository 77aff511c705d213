#include "page/page_generator.h"

#include "common/exception.h"
#include "engine/driver_registry.h"
#include "page/cell_text.h"
#include "page/page_format.h"

namespace page {

namespace {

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
        if ((++done & 0xFFFF) == 0 && progress) progress(done);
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
