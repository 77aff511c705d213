// The -d form: every table of the operands to a page of its own in one
// folder, then the site index (--index) and the report (--report); and the
// --to form, every table of the operands into a PostgreSQL server.
#pragma once

#include "cli/options.h"
#include "cli/run_settings.h"

namespace cli {

// Returns the tool's exit status.
int publishToFolder(const Options& options, const RunSettings& run);
int loadIntoServer(const Options& options, const RunSettings& run);

}  // namespace cli
