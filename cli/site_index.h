// The site index of a folder run (--index): DIR/index.html, one row per
// table with a link to its page, its path, format and version, code page,
// records, fields and page size, and for a failure the message. A plain
// page in UTF-8 that a phone shows as well as a desktop browser. The names
// in it come from the disk and from the tables, so all of them are escaped
// as text and the links are percent-encoded.
#pragma once

#include <string>
#include <vector>

#include "cli/table_result.h"

namespace cli {

// The index page of `results`, whose pages lie below `outputFolder` (as
// their paths spell it); `summary` is the run's count line.
std::string siteIndexPage(const std::vector<TableResult>& results, const std::string& outputFolder,
                          const std::string& summary);

// The same index in the interactive pages' style: a search over the tables'
// names and their fields' names, sorting on every column, the files that
// are no tables folded into one line, every path below the walked folder.
std::string interactiveSiteIndexPage(const std::vector<TableResult>& results, const std::string& outputFolder,
                                     const std::string& summary);

}  // namespace cli
