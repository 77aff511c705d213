#include "page/interactive/grid_page.h"

#include <sodium.h>

#include <algorithm>
#include <future>

#include "common/binary_text.h"
#include "common/html_text.h"
#include "engine/table_walk.h"
#include "page/interactive/grid_resources.h"
#include "page/interactive/side_by_side.h"
#include "page/interactive/sort_ranks.h"

namespace page::interactive {

namespace {

// The policy's source for an inline block: the hash of its exact bytes.
std::string hashSource(std::string_view block) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    std::string source = "'sha256-";
    vel::appendBase64(source, {reinterpret_cast<const char*>(digest), sizeof digest});
    return source + "'";
}

// Nothing may be fetched, framed, posted or loaded, not even a file beside
// the page, but for the pictures the page shows from beside it; only the
// page's own script and stylesheet run.
std::string securityPolicy(bool picturesBeside) {
    return "default-src 'none'; script-src " + hashSource(kGridScript) + "; style-src " + hashSource(kGridStyle) +
           (picturesBeside ? "; img-src 'self'" : "") + "; base-uri 'none'; form-action 'none'";
}

// Rows the page draws before it has read the rest: more than any screen shows.
constexpr std::uint64_t kFirstRows = 100;

void appendText(PageLines& lines, std::string_view text) {
    lines.appendLines(text, 0);
    lines.handOnIfLarge();
}

void appendHeaderCell(std::string& out, const GridColumn& column) {
    out += "<th scope=\"col\" data-kind=\"";
    out += cellKindName(column.kind);
    out += "\" data-width=\"" + std::to_string(std::max(column.widest(), column.name.size())) + "\" title=\"";
    out += vel::htmlText(column.hint);
    out += "\"><button type=\"button\">" + vel::htmlText(column.name) + "</button></th>";
}

void appendHead(PageLines& lines, const GridPage& page) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + securityPolicy(page.picturesBeside) + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<meta name=\"generator\" content=\"Veltrano 1.0\">\n";
    out += "<title>" + vel::htmlText(page.heading) + "</title>\n<style>";
    out += kGridStyle;
    out += "</style>\n</head>\n<body>\n<header>\n";
    if (!page.indexLink.empty())
        out += "<nav><a href=\"" + vel::htmlText(page.indexLink) + "\">All tables</a></nav>\n";
    out += "<h1 id=\"heading\">" + vel::htmlText(page.heading) + "</h1>\n";
    out += "<p class=\"tools\"><input type=\"search\" id=\"search\" placeholder=\"Search\" "
           "aria-label=\"Search every column\" aria-controls=\"grid\" autocomplete=\"off\"> ";
    if (page.deleted.count() > 0 && !page.onlyDeleted)
        out += "<label><input type=\"checkbox\" id=\"show-deleted\" aria-controls=\"grid\"> Show deleted records (" +
               std::to_string(page.deleted.count()) + ")</label> ";
    out += "<span id=\"status\" role=\"status\"></span></p>\n</header>\n";
    out += "<noscript><p>The table needs JavaScript to be shown.</p></noscript>\n";
    out += "<main id=\"view\" tabindex=\"0\" aria-labelledby=\"heading\">\n<table id=\"grid\" aria-rowcount=\"" +
           std::to_string(page.rows + 1) + "\"";
    if (!page.language.empty()) out += " lang=\"" + vel::htmlText(page.language) + "\"";
    out += ">\n<thead><tr aria-rowindex=\"1\">";
    for (const GridColumn& column : page.columns) appendHeaderCell(out, column);
    out += "</tr></thead>\n<tbody></tbody>\n</table>\n</main>\n";
    out += page.afterTable;
    out += "<dialog id=\"whole\" aria-labelledby=\"whole-name\"><h2 id=\"whole-name\"></h2><div id=\"whole-text\"></div>"
           "<form method=\"dialog\"><button>Close</button></form></dialog>\n";
    appendText(lines, out);
}

// Every column's ranks: columns ranked side by side, the processors this
// process may run on shared among them.
std::vector<RankDigits> rankedColumns(const GridPage& page) {
    const std::vector<GridColumn>& columns = page.columns;
    std::vector<RankDigits> ranked(columns.size());
    const unsigned threads = engine::PartsPlan::forThisMachine().threads;
    const unsigned each = std::max<unsigned>(1, threads / static_cast<unsigned>(std::max<std::size_t>(1, columns.size())));
    runSideBySide(columns.size(), threads,
                  [&](std::size_t i) { ranked[i] = rankDigits(denseRanks(columns[i].keys, each)); });
    return ranked;
}

// The first rows of every column, one column after another, so that the
// script can draw them before the browser has read the rest of the page.
std::string firstRows(const GridPage& page) {
    const std::uint64_t rows = std::min<std::uint64_t>(page.rows, kFirstRows);
    std::string out = "<script type=\"text/plain\" id=\"first-rows\" data-rows=\"" + std::to_string(rows) + "\">";
    std::string block;
    for (const GridColumn& column : page.columns) {
        std::uint64_t left = rows;
        for (const ColumnCells& piece : column.cells) {
            const std::string& cells = piece.block();
            std::size_t end = 0;
            for (; left > 0 && end < cells.size(); --left) end = cells.find('\n', end) + 1;
            block.append(cells, 0, end);
            if (left == 0) break;
        }
    }
    // The script splits the lines; the last one's LF would make one more.
    if (!block.empty()) block.pop_back();
    return out + block + "</script>\n";
}

// The rows of deleted records, for the script to hide or mark from the
// first rows on; nothing for a table without.
std::string deletedRows(const GridPage& page) {
    if (page.deleted.count() == 0) return {};
    return "<script type=\"text/plain\" id=\"deleted\">" + page.deleted.text() + "</script>\n";
}

}  // namespace

void appendGridPage(PageLines& lines, const GridPage& page) {
    // The columns are ranked while the cells are written.
    std::future<std::vector<RankDigits>> ranked = std::async(std::launch::async, [&page] { return rankedColumns(page); });
    appendHead(lines, page);
    std::string script = firstRows(page) + deletedRows(page) + "<script>";
    script += kGridScript;
    script += "</script>\n";
    appendText(lines, script);
    for (const GridColumn& column : page.columns) {
        appendText(lines, "<script type=\"text/plain\" class=\"cells\">");
        for (const ColumnCells& piece : column.cells) appendText(lines, piece.block());
        appendText(lines, "</script>\n");
    }
    for (const RankDigits& ranks : ranked.get()) {
        appendText(lines, "<script type=\"text/plain\" class=\"ranks\" data-digits=\"" +
                              std::to_string(ranks.digits) + "\">");
        appendText(lines, ranks.text);
        appendText(lines, "</script>\n");
    }
    appendText(lines, "</body>\n</html>\n");
}

}  // namespace page::interactive
