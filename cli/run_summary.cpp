#include "cli/run_summary.h"

#include <algorithm>
#include <cstddef>

namespace cli {

RunSummary summariseRun(const std::vector<TableResult>& results, unsigned companions) {
    const auto count = [&](TableResult::Status status) {
        return static_cast<std::size_t>(std::count_if(
            results.begin(), results.end(), [status](const TableResult& r) { return r.status == status; }));
    };
    const std::size_t failed = count(TableResult::Status::Failed);
    const std::size_t salvaged = count(TableResult::Status::Salvaged);
    const std::size_t others = count(TableResult::Status::Skipped);
    RunSummary summary;
    summary.text = std::to_string(results.size() - others) + " tables: " +
                   std::to_string(count(TableResult::Status::Published)) + " published, " +
                   std::to_string(salvaged) + " salvaged, " + std::to_string(failed) + " failed, " +
                   std::to_string(companions) + " companion files skipped";
    if (others > 0) summary.text += ", " + std::to_string(others) + " other files skipped";
    summary.outcome = failed > 0 ? Outcome::Failed : salvaged > 0 ? Outcome::Salvaged : Outcome::Published;
    return summary;
}

}  // namespace cli
