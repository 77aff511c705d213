#include "page/page_format.h"

#include "page/page_encoding.h"

namespace page {

namespace {

// Fixed lines are written in UTF-8 here and become windows-1251 on the way
// into the page, unescaped.
void appendFixed(PageLines& lines, std::string_view utf8) {
    appendPageText(lines.line(), utf8, false);
    lines.endLine();
}

}  // namespace

void appendHeadLines(PageLines& lines) {
    appendFixed(lines, R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">)");
    appendFixed(lines, "<HTML><HEAD>");
    appendFixed(lines, R"(<meta http-equiv="content-type" content="text/html;charset=windows-1251">)");
    appendFixed(lines, R"(<meta name="keywords" content="">)");
    appendFixed(lines, R"(<meta name="author" content="">)");
    appendFixed(lines, R"(<meta name="generator" content="Veltrano 1.0">)");
    appendFixed(lines, "<title>База данных</title>");
    appendFixed(lines, "</HEAD>");
    appendFixed(lines, R"(<BODY BGCOLOR="#FFFFEE">)");
}

void appendHeadingLine(PageLines& lines, std::string_view tablePath, std::string_view innerTable) {
    std::string& out = lines.line();
    appendPageText(out, "<H1><Center>Данные из базы данных ", false);
    appendPagePath(out, tablePath);
    if (!innerTable.empty()) {
        appendPageText(out, ", таблица ", false);
        appendPageText(out, innerTable, true);
    }
    out += "</Center></H1>";
    lines.endLine();
}

void appendTableStartLine(PageLines& lines) { appendFixed(lines, R"(<table border="2" align="center">)"); }
// The lines written for every record carry their line end in one piece.
void appendRowStartLine(PageLines& lines) { lines.appendLines("<tr>\r\n", 1); }
void appendRowEndLine(PageLines& lines) { lines.appendLines("</tr>\r\n", 1); }

void appendHeaderCellLine(PageLines& lines, std::string_view fieldName) {
    std::string& out = lines.line();
    out += "<th>";
    appendPageText(out, fieldName, true);
    out += "</th>";
    lines.endLine();
}

void appendCellLine(PageLines& lines, std::string_view displayText) {
    if (displayText.empty()) {
        lines.appendLines("<td>_</td>\r\n", 1);
        return;
    }
    std::string& out = lines.line();
    out += "<td>";
    appendPageText(out, displayText, true);
    lines.appendLines("</td>\r\n", 1);
}

void appendClosingLines(PageLines& lines) {
    lines.appendLine("</table>");
    lines.appendLine("</BODY>");
    lines.appendLine("</HTML>");
}

}  // namespace page
