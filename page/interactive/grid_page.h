// The interactive page: one self-contained UTF-8 file that needs no network.
// The cells travel by column in blocks the script reads (grid_column.h),
// each column's sort ranks beside them; the script draws only the rows in
// view, sorts on a header, filters as the user types. A content security
// policy lets nothing load and runs only the page's own script and style.
// The table pages and the site index are both written here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/interactive/grid_column.h"
#include "page/interactive/row_runs.h"
#include "page/page_lines.h"

namespace page::interactive {

struct GridPage {
    // The title and heading (UTF-8): the table, never the machine's folders.
    std::string heading;
    // A link back to the site index, relative to the page; empty for none.
    std::string indexLink;
    // The language of the cells' text (a BCP 47 tag); empty when unknown.
    std::string language;
    std::vector<GridColumn> columns;
    std::uint64_t rows = 0;
    // The rows of deleted records (--deleted): hidden until the user asks
    // for them, and then marked; all of the rows with onlyDeleted, shown.
    RowRuns deleted;
    bool onlyDeleted = false;
    // Markup shown after the table (already escaped), for the site index.
    std::string afterTable;
    // Cells link to files beside the page that it shows as pictures.
    bool picturesBeside = false;
};

// Appends the page; the columns' blocks are handed on as they are written.
void appendGridPage(PageLines& lines, const GridPage& page);

}  // namespace page::interactive
