// --list: what the tables of the operands are, before anything is
// published: for each table its format, code page, records and fields, and
// for a database file its tables. Printed as aligned text on stdout; with
// --report the same as JSON (run_report.h). Nothing else is written.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run_settings.h"
#include "cli/table_result.h"
#include "engine/table_driver.h"

namespace cli {

struct ListedTable {
    // The table as a run's report names it: path, inner table, facts,
    // records and files; Failed with its message when it cannot be read.
    TableResult table;
    std::vector<engine::FieldDef> fields;
    // A database file: the tables it holds, each also listed after it.
    bool database = false;
    std::vector<std::string> innerTables;
};

// The tables of `options.operands` (files, and the tables found below
// folders), in order; what cannot be read is said on stderr and listed as
// failed.
std::vector<ListedTable> listTables(const Options& options, const RunSettings& run);

// The listing as the terminal shows it.
std::string listingText(const std::vector<ListedTable>& tables);

// Lists the operands' tables; returns the tool's exit status.
int listOperands(const Options& options, const RunSettings& run);

}  // namespace cli
