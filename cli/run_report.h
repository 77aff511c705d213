// The report of a run for scripts (--report FILE): a JSON array with one
// object per table (and per file skipped as no table), in the order of the
// run:
//
//   { "path": "sub/CUSTOMER.DB",        the table file, as given or as reached through the folder given
//     "table": "Orders",                only for a table inside a database file
//     "page": "out/sub/CUSTOMER.html",  null when no page was written
//     "status": "published",            published | salvaged | failed | skipped
//     "format": "Paradox 7",            null when unknown
//     "code_page": { "name": "cp866", "number": 866, "source": "label" },
//                                       null when unknown; number null for a code page known by name
//                                       only; source label | guess | asked | format
//     "records": 120, "fields": 7, "page_bytes": 10240,   null without a page
//     "messages": ["..."] }             the lines stderr got about the table
//
// Text is UTF-8 with control characters escaped as JSON escapes them. A path
// whose bytes are not UTF-8 (a file named in another code page) has each
// broken byte as U+FFFD in "path", and its exact bytes in hex in
// "path_bytes", so a script can still find the file.
#pragma once

#include <string>
#include <vector>

#include "cli/table_result.h"

namespace cli {

std::string runReport(const std::vector<TableResult>& results);

}  // namespace cli
