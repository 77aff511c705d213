#include "cli/site_index.h"

#include <cstdio>

#include "cli/table_path.h"
#include "common/exception.h"
#include "common/html_text.h"
#include "page/interactive/grid_page.h"
#include "page/interactive/text_order.h"

namespace cli {

namespace {

// Laid out as a table on a wide screen; on a narrow one each table becomes
// a block of labelled lines (empty ones left out), so nothing needs
// scrolling sideways.
constexpr const char* kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Tables</title>\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1em; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { border: 1px solid #bbb; padding: 0.3em 0.5em; text-align: left; vertical-align: top; }\n"
    "td.number { text-align: right; white-space: nowrap; }\n"
    "tr.failed td { background: #fde8e8; }\n"
    "tr.salvaged td { background: #fdf6e0; }\n"
    "td { overflow-wrap: anywhere; }\n"
    "@media (max-width: 40em) {\n"
    "  thead { display: none; }\n"
    "  tr { display: block; border: 1px solid #bbb; margin-bottom: 0.6em; }\n"
    "  td, td.number { display: block; border: none; text-align: left; }\n"
    "  td::before { content: attr(data-label) \": \"; font-weight: bold; }\n"
    "  td:empty { display: none; }\n"
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>Tables</h1>\n";

constexpr const char* kColumns[] = {"Table", "Format", "Code page", "Records", "Fields", "Page size", "Status"};

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A relative link to `path`: every byte but the unreserved ones and the
// folder separators percent-encoded, so a name can neither leave the
// attribute nor turn into a scheme ("javascript:") or a query.
std::string href(const std::string& path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

std::string pageSize(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    char text[32];
    const double kb = static_cast<double>(bytes) / 1024;
    if (kb < 1024) std::snprintf(text, sizeof text, "%.1f KB", kb);
    else std::snprintf(text, sizeof text, "%.1f MB", kb / 1024);
    return text;
}

std::string codePageText(const engine::TableFacts& facts) {
    if (facts.codePage.empty()) return {};
    std::string text = facts.codePage;
    if (facts.codePageNumber != 0 && text.find(std::to_string(facts.codePageNumber)) == std::string::npos)
        text += " (" + std::to_string(facts.codePageNumber) + ")";
    switch (facts.codePageSource) {
    case engine::CodePageSource::Label: return text + ", from the table";
    case engine::CodePageSource::Guess: return text + ", guessed";
    case engine::CodePageSource::Asked: return text + ", as asked";
    case engine::CodePageSource::Format: return text + ", the format's";
    case engine::CodePageSource::Unknown: break;
    }
    return text;
}

void cell(std::string& out, std::size_t column, const std::string& content, bool number = false) {
    out += number ? "<td class=\"number\" data-label=\"" : "<td data-label=\"";
    out += kColumns[column];
    out += "\">" + content + "</td>";
}

std::string tableName(const TableResult& result) {
    return result.innerTable.empty() ? result.shownPath : result.shownPath + " : " + result.innerTable;
}

// The page of a table as a link from the index.
std::string pageLink(const TableResult& result, const std::string& outputFolder) {
    const std::string prefix = outputFolder + "/";
    return result.page.compare(0, prefix.size(), prefix) == 0 ? result.page.substr(prefix.size()) : result.page;
}

void appendRow(std::string& out, const TableResult& result, const std::string& outputFolder) {
    const bool hasPage = !result.page.empty();
    out += "<tr class=\"";
    out += statusName(result.status);
    out += "\">";
    std::string name = vel::htmlText(tableName(result));
    if (hasPage) name = "<a href=\"" + href(pageLink(result, outputFolder)) + "\">" + name + "</a>";
    cell(out, 0, name);
    cell(out, 1, vel::htmlText(result.facts.format));
    cell(out, 2, vel::htmlText(codePageText(result.facts)));
    cell(out, 3, hasPage ? std::to_string(result.records) : std::string(), true);
    cell(out, 4, hasPage ? std::to_string(result.fields) : std::string(), true);
    cell(out, 5, hasPage ? pageSize(result.pageBytes) : std::string(), true);
    std::string status = statusName(result.status);
    for (const std::string& message : result.messages) status += "<br>" + vel::htmlText(message);
    cell(out, 6, status);
    out += "</tr>\n";
}

}  // namespace

std::string siteIndexPage(const std::vector<TableResult>& results, const std::string& outputFolder,
                          const std::string& summary) {
    std::string out = kHead;
    out += "<p>" + vel::htmlText(summary) + "</p>\n<table>\n<thead><tr>";
    for (const char* column : kColumns) out += std::string("<th>") + column + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const TableResult& result : results) appendRow(out, result, outputFolder);
    out += "</tbody>\n</table>\n</body>\n</html>\n";
    return out;
}

namespace {

using page::interactive::CellKind;
using page::interactive::GridColumn;

// A message about a table with the table's path as the user gave it (or as
// the tool made it absolute) shown as its path below the walked folder.
std::string shownMessage(const TableResult& result, std::string message) {
    if (result.path.empty() || result.path == result.shownPath) return message;
    std::string absolute;
    try {
        absolute = absoluteTablePath(result.path);
    } catch (const vel::Exception&) {
    }
    const std::string* const givens[] = {&absolute, &result.path};
    for (const std::string* given : givens) {
        if (given->empty()) continue;
        for (std::size_t at = message.find(*given); at != std::string::npos;
             at = message.find(*given, at + result.shownPath.size()))
            message.replace(at, given->size(), result.shownPath);
    }
    return message;
}

class IndexColumns {
public:
    IndexColumns() : order_(std::string()) {
        add("Table", "The table, with a link to its page", CellKind::Link);
        add("Records", "Records published", CellKind::Number);
        add("Fields", "Fields of the table", CellKind::Number);
        add("Status", "Published, salvaged or failed, and what was said about it", CellKind::Text);
        add("Format", "The format and its version", CellKind::Text);
        add("Code page", "The code page of the table's text and what chose it", CellKind::Text);
        add("Field names", "The names of the table's fields", CellKind::Text);
    }

    void addTable(const TableResult& result, const std::string& outputFolder) {
        const bool hasPage = !result.page.empty();
        const std::string name = tableName(result);
        columns_[0].cells[0].appendLink(hasPage ? href(pageLink(result, outputFolder)) : std::string(), name);
        addKey(0, name);
        number(1, hasPage, result.records);
        number(2, hasPage, result.fields);
        std::string status = statusName(result.status);
        for (const std::string& message : result.messages) status += ": " + shownMessage(result, message);
        text(3, status);
        text(4, result.facts.format);
        text(5, codePageText(result.facts));
        std::string fieldNames;
        for (const std::string& field : result.fieldNames) fieldNames += (fieldNames.empty() ? "" : ", ") + field;
        text(6, fieldNames);
        ++rows_;
    }

    std::vector<GridColumn> take() { return std::move(columns_); }
    std::uint64_t rows() const { return rows_; }

private:
    void add(const char* name, const char* hint, CellKind kind) {
        GridColumn column;
        column.name = name;
        column.hint = hint;
        column.kind = kind;
        column.cells.emplace_back();
        column.keys.emplace_back();
        columns_.push_back(std::move(column));
    }
    void addKey(std::size_t column, const std::string& text) {
        order_.key(key_, text);
        columns_[column].keys[0].addBytes(key_);
    }
    void text(std::size_t column, const std::string& text) {
        columns_[column].cells[0].appendText(text);
        addKey(column, text);
    }
    void number(std::size_t column, bool known, std::uint64_t value) {
        if (!known) {
            columns_[column].cells[0].appendNull();
            columns_[column].keys[0].addNull();
            return;
        }
        columns_[column].cells[0].appendText(std::to_string(value));
        columns_[column].keys[0].addInteger(static_cast<std::int64_t>(value));
    }

    std::vector<GridColumn> columns_;
    page::interactive::TextOrder order_;
    std::string key_;
    std::uint64_t rows_ = 0;
};

// "3 files that are no tables were skipped", and their paths.
std::string skippedLine(const std::vector<TableResult>& results) {
    std::string paths;
    std::size_t count = 0;
    for (const TableResult& result : results) {
        if (result.status != TableResult::Status::Skipped) continue;
        paths += (count++ == 0 ? "" : ", ") + vel::htmlText(result.shownPath);
    }
    if (count == 0) return {};
    return "<details class=\"skipped\"><summary>" + std::to_string(count) +
           (count == 1 ? " file that is no table was skipped" : " files that are no tables were skipped") +
           "</summary><p>" + paths + "</p></details>\n";
}

}  // namespace

std::string interactiveSiteIndexPage(const std::vector<TableResult>& results, const std::string& outputFolder,
                                     const std::string& summary) {
    IndexColumns columns;
    for (const TableResult& result : results)
        if (result.status != TableResult::Status::Skipped) columns.addTable(result, outputFolder);
    page::interactive::GridPage grid;
    grid.heading = "Tables";
    grid.rows = columns.rows();
    grid.columns = columns.take();
    grid.afterTable = "<p class=\"skipped\">" + vel::htmlText(summary) + "</p>\n" + skippedLine(results);
    page::PageLines lines;
    page::interactive::appendGridPage(lines, grid);
    return std::string(lines.bytes());
}

}  // namespace cli
