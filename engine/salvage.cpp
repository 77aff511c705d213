#include "engine/salvage.h"

namespace engine {
namespace {

thread_local SalvageLog* activeLog = nullptr;

}  // namespace

SalvageScope::SalvageScope(SalvageLog& log) : previous_(activeLog) { activeLog = &log; }

SalvageScope::~SalvageScope() { activeLog = previous_; }

SalvageLog* activeSalvageLog() { return activeLog; }

void damagedButSalvageable(EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path) {
    if (!activeLog) throwEngineError(status, problem, path);
    std::string note(problem);
    note += ' ';
    note += kept;
    activeLog->note(std::move(note));
}

}  // namespace engine
