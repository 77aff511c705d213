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

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_error.h"

namespace engine {

// What was left out, one line per problem, in the order met.
class SalvageLog {
public:
    void note(std::string text) { notes_.push_back(std::move(text)); }
    const std::vector<std::string>& notes() const { return notes_; }
    bool empty() const { return notes_.empty(); }

private:
    std::vector<std::string> notes_;
};

// Damage the driver can step around. Without salvage (`log` null): throws
// the engine error "<problem>\nTable: <path>". With salvage: notes
// "<problem> <kept>" in `log` and returns; `kept` says what the driver
// publishes instead (one sentence).
void damagedButSalvageable(SalvageLog* log, EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path);

}  // namespace engine
