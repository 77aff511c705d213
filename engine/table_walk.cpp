#include "engine/table_walk.h"

#include <pthread.h>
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

int helperProcessor(const std::vector<int>& allowed, int here, unsigned index) {
    unsigned seen = 0;
    for (const int cpu : allowed)
        if (cpu != here && ++seen == index) return cpu;
    return -1;
}

void startElsewhere(std::thread& helper, unsigned index) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
    const int cpu = helperProcessor(processors, ::sched_getcpu(), index);
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Setting a thread's processors moves it before the call returns; a
    // thread that cannot be moved simply stays where it is.
    if (::pthread_setaffinity_np(helper.native_handle(), sizeof one, &one) == 0)
        ::pthread_setaffinity_np(helper.native_handle(), sizeof allowed, &allowed);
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
