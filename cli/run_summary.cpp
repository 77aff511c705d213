#include "cli/run_summary.h"

#include <algorithm>
#include <cstddef>

namespace cli {

std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

RunSummary summariseRun(const std::vector<TableResult>& results, unsigned companions) {
    const auto count = [&](TableResult::Status status) {
        return static_cast<std::size_t>(std::count_if(
            results.begin(), results.end(), [status](const TableResult& r) { return r.status == status; }));
    };
    const std::size_t failed = count(TableResult::Status::Failed);
    const std::size_t salvaged = count(TableResult::Status::Salvaged);
    const std::size_t others = count(TableResult::Status::Skipped);
    RunSummary summary;
    summary.text = counted(results.size() - others, "table") + ": " +
                   std::to_string(count(TableResult::Status::Published)) + " published, " +
                   std::to_string(salvaged) + " salvaged, " + std::to_string(failed) + " failed, " +
                   counted(companions, "companion file") + " skipped";
    if (others > 0) summary.text += ", " + counted(others, "other file") + " skipped";
    summary.outcome = failed > 0 ? Outcome::Failed : salvaged > 0 ? Outcome::Salvaged : Outcome::Published;
    return summary;
}

}  // namespace cli
