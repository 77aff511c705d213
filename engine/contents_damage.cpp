#include "engine/contents_damage.h"

#include "common/message_quote.h"

namespace engine {
namespace {

// `kind`: how the value was lost, the same for every value lost so in the
// field; `detail`: what is wrong with this one.
void contentsLost(EngineStatus status, const std::string& kind, std::string_view detail, const ContentsPlace& place) {
    std::string problem = kind + std::string(detail);
    if (place.salvage) return place.salvage->lostValue(kind, std::move(problem), place.field, place.record);
    problem += " (record " + std::to_string(place.record) + ", field " + vel::quoteForMessage(place.field) + ").";
    damagedButSalvageable(nullptr, status, problem, {}, place.tablePath);
}

}  // namespace

void contentsFileMissing(std::string_view role, std::string_view companionPath, const ContentsPlace& place) {
    contentsLost(EngineStatus::FileNotFound,
                 "The " + std::string(role) + " " + vel::quoteForMessage(companionPath) +
                     " is missing or cannot be read, so the value's contents are not there",
                 {}, place);
}

void contentsFileDamaged(std::string_view role, std::string_view companionPath, std::string_view problem,
                         const ContentsPlace& place) {
    contentsLost(EngineStatus::DamagedData,
                 "The " + std::string(role) + " " + vel::quoteForMessage(companionPath) + " is damaged: ", problem,
                 place);
}

}  // namespace engine
