// The TABLE PAGE form: one table to one page (or export), with its report.
#pragma once

#include "cli/options.h"
#include "cli/run_settings.h"

namespace cli {

// Returns the tool's exit status.
int publishSingleTable(const Options& options, const RunSettings& run);

}  // namespace cli
