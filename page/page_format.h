// The lines of the page, piece by piece. Texts that come from the table (its
// name, field names, display texts) are given in UTF-8 and enter the page
// through appendPageText, escaped.
#pragma once

#include <string_view>

#include "page/page_lines.h"

namespace page {

void appendHeadLines(PageLines& lines);
// The heading names the table: its file, and for a database the table in it
// (`innerTable`, empty for a file that is one table).
void appendHeadingLine(PageLines& lines, std::string_view tablePath, std::string_view innerTable);
void appendTableStartLine(PageLines& lines);
void appendRowStartLine(PageLines& lines);
void appendRowEndLine(PageLines& lines);
void appendHeaderCellLine(PageLines& lines, std::string_view fieldName);
// An empty display text gives the placeholder cell.
void appendCellLine(PageLines& lines, std::string_view displayText);
void appendClosingLines(PageLines& lines);

}  // namespace page
