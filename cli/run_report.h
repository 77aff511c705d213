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
//     "messages": ["..."],              the lines stderr got about the table
//     "salvage": {                      only for a salvaged table:
//       "problems": ["..."],              what was stepped around, one line each
//       "values_lost": {"DESC": 67},      memo and BLOB values published as null, by field
//       "lines_skipped": 0 } }            damaged lines of a text table left out
//
// Text is UTF-8 with control characters escaped as JSON escapes them. A path
// whose bytes are not UTF-8 (a file named in another code page) has each
// broken byte as U+FFFD in "path", and its exact bytes in hex in
// "path_bytes", so a script can still find the file.
#pragma once

#include <string>
#include <vector>

#include "cli/table_listing.h"
#include "cli/table_result.h"

namespace cli {

std::string runReport(const std::vector<TableResult>& results);

// The listing of --list with --report: a JSON array in the listing's order,
// a database file first as
//
//   { "path": "nwind.mdb", "tables": ["Categories", "Customers", ...] }
//
// then each of its tables, and any other table file, as
//
//   { "path": "nwind.mdb", "table": "Categories",   "table" only inside a database file
//     "format": "Access 2000 table", "code_page": {...} as above, "records": 8,
//     "fields": [ { "name": "CategoryID", "kind": "Integer", "type_code": "4",
//                   "width": 4, "decimals": null }, ... ] }
//
// "type_code", "width" and "decimals" are null where the table does not
// store them. A table that cannot be read has "messages" in place of all
// but its path and table.
std::string listingReport(const std::vector<ListedTable>& tables);

}  // namespace cli
