#include "engine/salvage.h"

#include "common/message_quote.h"

namespace engine {

void SalvageLog::lostValue(std::string_view kind, std::string problem, std::string_view field, std::uint64_t record) {
    add({std::move(problem), std::string(kind), std::string(field), 1, record, true});
}

void SalvageLog::append(const SalvageLog& other) {
    for (const Entry& entry : other.entries_) add(entry);
}

void SalvageLog::add(Entry entry) {
    // The same damage met again (by the walk a table's opening began, then
    // by the whole walk) says nothing more.
    if (!entry.lost)
        for (const Entry& kept : entries_)
            if (!kept.lost && kept.text == entry.text) return;
    if (entry.lost)
        for (Entry& kept : entries_)
            if (kept.lost && kept.kind == entry.kind && kept.field == entry.field) {
                kept.count += entry.count;
                if (entry.firstRecord < kept.firstRecord) {
                    kept.firstRecord = entry.firstRecord;
                    kept.text = std::move(entry.text);
                }
                return;
            }
    entries_.push_back(std::move(entry));
}

std::vector<std::string> SalvageLog::lines() const {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (!e.lost) {
            lines.push_back(e.text);
            continue;
        }
        const std::string field = vel::quoteForMessage(e.field);
        if (e.count == 1)
            lines.push_back(e.text + " (record " + std::to_string(e.firstRecord) + ", field " + field +
                            "). Published that value as null.");
        else
            lines.push_back(e.text + " (" + std::to_string(e.count) + " values of field " + field +
                            ", the first in record " + std::to_string(e.firstRecord) +
                            "). Published those values as null.");
    }
    return lines;
}

void damagedButSalvageable(SalvageLog* log, EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path) {
    if (!log) throwEngineError(status, problem, path);
    std::string note(problem);
    note += ' ';
    note += kept;
    log->note(std::move(note));
}

}  // namespace engine
