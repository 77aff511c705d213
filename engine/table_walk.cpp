#include "engine/table_walk.h"

#include <sched.h>

namespace engine {

PartsPlan PartsPlan::forThisMachine() {
    PartsPlan plan;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        plan.threads = static_cast<unsigned>(CPU_COUNT(&cpus));
    else
        plan.threads = std::thread::hardware_concurrency();
    plan.threads = std::max(plan.threads, 1u);
    return plan;
}

std::optional<std::uint64_t> unitsPerPart(const TTable& table, const PartsPlan& plan) {
    const std::uint64_t units = table.PartUnits();
    const std::optional<std::uint64_t> records = table.RecordCountEstimate();
    if (plan.threads < 2 || units < 2 || !records || *records < plan.minRecords || *records == 0) return std::nullopt;
    const double recordsPerUnit = static_cast<double>(*records) / static_cast<double>(units);
    const auto perPart = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::llround(static_cast<double>(plan.recordsPerPart) / recordsPerUnit)));
    if (perPart >= units) return std::nullopt;
    return perPart;
}

}  // namespace engine
