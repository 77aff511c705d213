// Salvage: publishing what is still intact of a damaged table. Off unless
// the options the table is opened with ask for it (OpenOptions::salvage, the
// tool's --salvage); the window never does, so it fails on the first damage
// as it always did. A driver that meets damage it can step around (a cut-off
// tail, a record count larger than the file, a broken block chain) calls
// damagedButSalvageable() with its log: without salvage (no log) that throws
// the engine error as before; with it the problem is noted and the driver
// carries on with the records that are intact. Damage that leaves nothing to
// trust (a header that makes no sense) still fails either way.
//
// The table keeps what its opening noted, and each cursor what its walk
// noted (TableDriver::salvageNotes): cursors walking parts of a table on
// several threads each keep their own, and the walk hands them on in its
// order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine_error.h"

namespace engine {

// Bytes [from, to) of a table's file.
struct ByteRange {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool operator==(const ByteRange&) const = default;
};

// What one problem cost: the records it lost (those the table counts and
// that are not published), whether it may have lost more that nothing
// counts (a text cut short names no count of its rows), and the bytes of
// the file it skipped.
struct Loss {
    std::uint64_t records = 0;
    bool uncounted = false;
    std::vector<ByteRange> bytes{};
};

// What was left out, in the order met: one line per problem, and values
// lost the same way in one field counted on one line, however many records
// lost one (a missing memo file loses a value in every record). Besides the
// lines, the records lost and the bytes skipped, added up over all problems.
class SalvageLog {
public:
    void note(std::string text, Loss loss = {});
    // A loss the lines already tell of in their own words (blocks skipped,
    // whose records the header counts): counted, not told again. `key`
    // names it, so that the same loss met twice counts once.
    void quietLoss(std::string key, Loss loss);
    // A value of `field` in `record` (from 1) published as null. `kind`
    // says how it was lost, the same for every value lost that way;
    // `problem` says it of this value (the first one's is kept).
    void lostValue(std::string_view kind, std::string problem, std::string_view field, std::uint64_t record);
    // Line `line` (from 1) of a table of text lines skipped as damaged, as
    // `problem` says; the lines skipped are counted on one line, which
    // gives the first one's problem. Each line is a record lost; `bytes`
    // are the line's.
    void skippedLine(std::string problem, std::uint64_t line, ByteRange bytes);
    // Adds what `other` holds after what this log holds, counting the values
    // lost the same way together.
    void append(const SalvageLog& other);

    // One sentence per line.
    std::vector<std::string> lines() const;
    // The values lost, by field, in the order their fields first lost one.
    std::vector<std::pair<std::string, std::uint64_t>> valuesLost() const;
    // The damaged lines skipped.
    std::uint64_t linesSkipped() const;
    // The records lost, and whether more may have been that nothing counts.
    std::uint64_t recordsLost() const;
    bool recordsUncounted() const;
    // The bytes skipped, in file order, ranges that touch joined.
    std::vector<ByteRange> bytesSkipped() const;
    bool empty() const { return entries_.empty(); }

private:
    enum class Unit : std::uint8_t { Note, Quiet, Value, Line };
    struct Entry {
        std::string text;  // a note's line, a quiet loss's key, or the first loss's problem
        std::string kind;  // lost values: how, with the field
        std::string field;
        std::uint64_t count = 1;
        std::uint64_t firstRecord = 0;  // the first and the last record or line lost
        std::uint64_t lastRecord = 0;
        Unit unit = Unit::Note;
        Loss loss{};
    };
    static Entry withLoss(Entry entry, const Loss& loss);
    void add(Entry entry);

    std::vector<Entry> entries_;
};

// Damage the driver can step around. Without salvage (`log` null): throws
// the engine error "<problem>\nTable: <path>". With salvage: notes
// "<problem> <kept>" in `log` and returns; `kept` says what the driver
// publishes instead (one sentence), `loss` what the damage cost.
void damagedButSalvageable(SalvageLog* log, EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path, Loss loss = {});

}  // namespace engine
