// The files that list a run's tables (the site index, the report): written
// after every page, so they list what is there, and never over a page.
#pragma once

#include <string>
#include <vector>

#include "cli/table_result.h"

namespace cli {

// Writes the site index or the report; false after saying why it failed.
bool writeListing(const std::string& path, const std::string& bytes, const std::vector<TableResult>& results);

// A report named like a page of the run would replace that page: a slip of
// the command line, told as one. Returns the usage exit status.
int refuseReportOverPage(const std::string& page);

}  // namespace cli
