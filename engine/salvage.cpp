#include "engine/salvage.h"

namespace engine {

void damagedButSalvageable(SalvageLog* log, EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path) {
    if (!log) throwEngineError(status, problem, path);
    std::string note(problem);
    note += ' ';
    note += kept;
    log->note(std::move(note));
}

}  // namespace engine
