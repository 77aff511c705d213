// What the tool's exit status says, for scripts that run it.
#pragma once

#include "cli/table_result.h"

namespace cli {

inline constexpr int kExitFailure = 1;
// Published, but only the intact part of a damaged table (--salvage).
inline constexpr int kExitSalvaged = 2;
// The command line itself is wrong: nothing was read or written.
inline constexpr int kExitUsage = 64;

// The exit status for a run's worst outcome.
int exitStatus(Outcome outcome);

}  // namespace cli
