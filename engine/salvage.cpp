#include "engine/salvage.h"

#include <algorithm>

#include "common/message_quote.h"

namespace engine {

namespace {

// Joins the ranges of `more` into `ranges`, kept in order with no two that
// touch, so damaged lines one after another make one range.
void joinRanges(std::vector<ByteRange>& ranges, const std::vector<ByteRange>& more) {
    for (const ByteRange& range : more) {
        if (range.to <= range.from) continue;
        auto at = std::lower_bound(ranges.begin(), ranges.end(), range,
                                   [](const ByteRange& a, const ByteRange& b) { return a.to < b.from; });
        ByteRange joined = range;
        auto last = at;
        while (last != ranges.end() && last->from <= joined.to) {
            joined.from = std::min(joined.from, last->from);
            joined.to = std::max(joined.to, last->to);
            ++last;
        }
        at = ranges.erase(at, last);
        ranges.insert(at, joined);
    }
}

}  // namespace

void SalvageLog::note(std::string text, Loss loss) {
    add(withLoss({std::move(text), {}, {}, 1, 0, 0, Unit::Note, {}}, loss));
}

void SalvageLog::quietLoss(std::string key, Loss loss) {
    add(withLoss({std::move(key), {}, {}, 1, 0, 0, Unit::Quiet, {}}, loss));
}

SalvageLog::Entry SalvageLog::withLoss(Entry entry, const Loss& loss) {
    entry.loss.records = loss.records;
    entry.loss.uncounted = loss.uncounted;
    joinRanges(entry.loss.bytes, loss.bytes);
    return entry;
}

void SalvageLog::lostValue(std::string_view kind, std::string problem, std::string_view field, std::uint64_t record) {
    add({std::move(problem), std::string(kind), std::string(field), 1, record, record, Unit::Value});
}

void SalvageLog::skippedLine(std::string problem, std::uint64_t line, ByteRange bytes) {
    add({std::move(problem), {}, {}, 1, line, line, Unit::Line, Loss{1, false, {bytes}}});
}

void SalvageLog::append(const SalvageLog& other) {
    for (const Entry& entry : other.entries_) add(entry);
}

void SalvageLog::add(Entry entry) {
    for (Entry& kept : entries_) {
        if (kept.unit != entry.unit) continue;
        // The same damage met again (by the walk a table's opening began,
        // then by the whole walk) says nothing more.
        if (entry.unit == Unit::Note || entry.unit == Unit::Quiet) {
            if (kept.text == entry.text) return;
            continue;
        }
        if (kept.kind != entry.kind || kept.field != entry.field) continue;
        kept.count += entry.count;
        kept.loss.records += entry.loss.records;
        joinRanges(kept.loss.bytes, entry.loss.bytes);
        if (entry.firstRecord < kept.firstRecord) {
            kept.firstRecord = entry.firstRecord;
            kept.text = std::move(entry.text);
        }
        kept.lastRecord = std::max(kept.lastRecord, entry.lastRecord);
        return;
    }
    entries_.push_back(std::move(entry));
}

std::vector<std::pair<std::string, std::uint64_t>> SalvageLog::valuesLost() const {
    std::vector<std::pair<std::string, std::uint64_t>> lost;
    for (const Entry& e : entries_) {
        if (e.unit != Unit::Value) continue;
        const auto same = std::find_if(lost.begin(), lost.end(), [&](const auto& f) { return f.first == e.field; });
        if (same != lost.end())
            same->second += e.count;
        else
            lost.emplace_back(e.field, e.count);
    }
    return lost;
}

std::uint64_t SalvageLog::linesSkipped() const {
    std::uint64_t skipped = 0;
    for (const Entry& e : entries_)
        if (e.unit == Unit::Line) skipped += e.count;
    return skipped;
}

std::uint64_t SalvageLog::recordsLost() const {
    std::uint64_t lost = 0;
    for (const Entry& e : entries_) lost += e.loss.records;
    return lost;
}

bool SalvageLog::recordsUncounted() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.loss.uncounted; });
}

std::vector<ByteRange> SalvageLog::bytesSkipped() const {
    std::vector<ByteRange> ranges;
    for (const Entry& e : entries_) joinRanges(ranges, e.loss.bytes);
    return ranges;
}

std::vector<std::string> SalvageLog::lines() const {
    std::vector<std::string> lines;
    for (const Entry& e : entries_) {
        switch (e.unit) {
        case Unit::Note: lines.push_back(e.text); break;
        case Unit::Quiet: break;
        case Unit::Value: {
            const std::string field = vel::quoteForMessage(e.field);
            if (e.count == 1)
                lines.push_back(e.text + " (record " + std::to_string(e.firstRecord) + ", field " + field +
                                "). Published that value as null.");
            else
                lines.push_back(e.text + " (" + std::to_string(e.count) + " values of field " + field +
                                ", the first in record " + std::to_string(e.firstRecord) +
                                "). Published those values as null.");
            break;
        }
        case Unit::Line:
            if (e.count == 1)
                lines.push_back(e.text + " Skipped that line.");
            else
                lines.push_back(e.text + " Skipped it and " + std::to_string(e.count - 1) +
                                " more damaged lines (lines " + std::to_string(e.firstRecord) + " to " +
                                std::to_string(e.lastRecord) + ").");
            break;
        }
    }
    return lines;
}

void damagedButSalvageable(SalvageLog* log, EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path, Loss loss) {
    if (!log) throwEngineError(status, problem, path);
    std::string note(problem);
    note += ' ';
    note += kept;
    log->note(std::move(note), std::move(loss));
}

}  // namespace engine
