#include "engine/engine_error.h"

namespace engine {

void throwEngineError(EngineStatus status, std::string_view problem, std::string_view path) {
    std::string message(problem);
    message += "\nTable: ";
    message += path;
    throw EDBEngineError(status, message);
}

namespace {

std::string sentence(std::string_view start, std::string_view what) {
    std::string text(start);
    text += what;
    text += '.';
    return text;
}

}  // namespace

std::string damageText(std::string_view what) { return sentence("The table is damaged: ", what); }

std::string headerDamageText(std::string_view what) { return sentence("The table header is damaged: ", what); }

void tableDamaged(std::string_view what, std::string_view path) {
    throwEngineError(EngineStatus::DamagedData, damageText(what), path);
}

void headerDamaged(std::string_view what, std::string_view path) {
    throwEngineError(EngineStatus::DamagedHeader, headerDamageText(what), path);
}

void tableOutOfMemory(std::string_view path) {
    throwEngineError(EngineStatus::OutOfMemory, "There is not enough memory to read the table.", path);
}

}  // namespace engine
