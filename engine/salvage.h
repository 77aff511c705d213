// Salvage: publishing what is still intact of a damaged table. Off unless a
// SalvageScope is active on the calling thread; the window never starts one,
// so it fails on the first damage as it always did, while the command-line
// tool's --salvage does. A driver that meets damage it can step around (a
// cut-off tail, a record count larger than the file, a broken block chain)
// calls damagedButSalvageable(): without salvage that throws the engine error
// as before; with it the problem is noted and the driver carries on with the
// records that are intact. Damage that leaves nothing to trust (a header that
// makes no sense) still fails either way.
//
// The scope is thread-wide rather than a parameter of every driver's factory
// so that the drivers and the registry keep one opening path. Damage met
// while walking the records is noted the same way.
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

// Turns salvage on for this thread while it lives; scopes nest.
class SalvageScope {
public:
    explicit SalvageScope(SalvageLog& log);
    ~SalvageScope();
    SalvageScope(const SalvageScope&) = delete;
    SalvageScope& operator=(const SalvageScope&) = delete;

private:
    SalvageLog* previous_;
};

// The log of this thread's innermost scope; null when not salvaging. A walk
// that goes on on other threads gives each of them a scope with a log of its
// own and hands their notes on to this one in the walk's order.
SalvageLog* activeSalvageLog();

// Damage the driver can step around. Without salvage: throws the engine
// error "<problem>\nTable: <path>". With salvage: notes "<problem> <kept>"
// and returns; `kept` says what the driver publishes instead (one sentence).
void damagedButSalvageable(EngineStatus status, std::string_view problem, std::string_view kept,
                           std::string_view path);

}  // namespace engine
