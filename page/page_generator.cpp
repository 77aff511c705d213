#include "page/page_generator.h"

#include "page/cell_text.h"
#include "page/page_format.h"

namespace page {

PageLines buildPage(engine::TTable& table, const RegionalSettings& settings, const ProgressFn& progress) {
    PageLines lines;
    appendHeadLines(lines);
    appendHeadingLine(lines, table.TableName());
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
                   const RegionalSettings& settings, FileOps& fileOps) {
    table.Close();
    if (openDialog.Execute()) table.SetTableName(openDialog.FileName);
    table.Open();
    PageLines lines = buildPage(table, settings);
    if (saveDialog.Execute()) writePageFile(lines, saveDialog.FileName, fileOps);
}

}  // namespace page
