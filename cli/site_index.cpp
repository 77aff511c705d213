#include "cli/site_index.h"

#include <cstdio>

#include "common/message_quote.h"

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

// Text for the page: control characters and bytes that are no UTF-8 as
// escapes (the page is UTF-8 throughout), markup characters as entities.
std::string html(const std::string& text) {
    std::string out;
    for (const char c : vel::escapedText(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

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

void appendRow(std::string& out, const TableResult& result, const std::string& outputFolder) {
    const bool hasPage = !result.page.empty();
    out += "<tr class=\"";
    out += statusName(result.status);
    out += "\">";
    std::string name = html(tableName(result));
    if (hasPage) {
        const std::string prefix = outputFolder + "/";
        const std::string page =
            result.page.compare(0, prefix.size(), prefix) == 0 ? result.page.substr(prefix.size()) : result.page;
        name = "<a href=\"" + href(page) + "\">" + name + "</a>";
    }
    cell(out, 0, name);
    cell(out, 1, html(result.facts.format));
    cell(out, 2, html(codePageText(result.facts)));
    cell(out, 3, hasPage ? std::to_string(result.records) : std::string(), true);
    cell(out, 4, hasPage ? std::to_string(result.fields) : std::string(), true);
    cell(out, 5, hasPage ? pageSize(result.pageBytes) : std::string(), true);
    std::string status = statusName(result.status);
    for (const std::string& message : result.messages) status += "<br>" + html(message);
    cell(out, 6, status);
    out += "</tr>\n";
}

}  // namespace

std::string siteIndexPage(const std::vector<TableResult>& results, const std::string& outputFolder,
                          const std::string& summary) {
    std::string out = kHead;
    out += "<p>" + html(summary) + "</p>\n<table>\n<thead><tr>";
    for (const char* column : kColumns) out += std::string("<th>") + column + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const TableResult& result : results) appendRow(out, result, outputFolder);
    out += "</tbody>\n</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace cli
