#include "engine/contents_damage.h"

#include "common/message_quote.h"

namespace engine {
namespace {

void contentsLost(EngineStatus status, std::string problem, const ContentsPlace& place) {
    problem += " (record " + std::to_string(place.record) + ", field " + vel::quoteForMessage(place.field) + ").";
    damagedButSalvageable(place.salvage, status, problem, "Published that value as null.", place.tablePath);
}

}  // namespace

void contentsFileMissing(std::string_view role, std::string_view companionPath, const ContentsPlace& place) {
    contentsLost(EngineStatus::FileNotFound,
                 "The " + std::string(role) + " " + vel::quoteForMessage(companionPath) +
                     " is missing or cannot be read, so the value's contents are not there",
                 place);
}

void contentsFileDamaged(std::string_view role, std::string_view companionPath, std::string_view problem,
                         const ContentsPlace& place) {
    contentsLost(EngineStatus::DamagedData,
                 "The " + std::string(role) + " " + vel::quoteForMessage(companionPath) + " is damaged: " +
                     std::string(problem),
                 place);
}

}  // namespace engine
