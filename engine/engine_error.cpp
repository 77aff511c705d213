#include "engine/engine_error.h"

namespace engine {

void throwEngineError(EngineStatus status, std::string_view problem, std::string_view path) {
    std::string message(problem);
    message += "\nTable: ";
    message += path;
    throw EDBEngineError(status, message);
}

void tableDamaged(std::string_view what, std::string_view path) {
    std::string problem = "The table is damaged: ";
    problem += what;
    problem += '.';
    throwEngineError(EngineStatus::DamagedData, problem, path);
}

void tableOutOfMemory(std::string_view path) {
    throwEngineError(EngineStatus::OutOfMemory, "There is not enough memory to read the table.", path);
}

}  // namespace engine
