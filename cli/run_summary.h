// The line a -d run ends with on stderr: how many tables were published,
// salvaged and failed, and how many files were skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/table_result.h"

namespace cli {

// "1 table", "3 tables": `noun` is an English noun whose plural adds "s".
std::string counted(std::size_t count, std::string_view noun);

struct RunSummary {
    std::string text;  // without the line end
    Outcome outcome;   // the worst of the run's tables
};

// `companions`: the companion files the run skipped without listing them.
RunSummary summariseRun(const std::vector<TableResult>& results, unsigned companions);

}  // namespace cli
