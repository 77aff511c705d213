// A walk over the open table in parts on several threads whose results are
// taken one part after another, in the walk's order, on the calling thread.
// Each thread builds the next part not yet taken through a part cursor of
// its own (TTable::PartCursor); the calling thread takes finished parts as
// they come due and builds parts itself while the next one is not ready, so
// work that must stay on one thread (a database's inserts) overlaps with the
// building of the parts after it. Parts finished ahead of the one due wait,
// at most a few per thread, so memory stays bounded whatever the table's
// size. A damaged record fails the walk with the error the walk from the
// first record would meet first; a mark that ends the table's data ends it
// after the part that met it; damage noted while salvaging is handed on in
// the walk's order.
#pragma once

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/salvage.h"
#include "engine/ttable.h"

namespace engine {

struct PartsPlan {
    // As many threads as the processors this process may run on.
    static PartsPlan forThisMachine();

    unsigned threads = 1;
    // About this many records to a part.
    std::uint64_t recordsPerPart = 4096;
    // Smaller tables are walked whole: threads would only cost time.
    std::uint64_t minRecords = 32768;
};

// The units per part for `table` under `plan`, or nothing when the table is
// not worth or not able to be walked in parts.
std::optional<std::uint64_t> unitsPerPart(const TTable& table, const PartsPlan& plan);

// Walks the open table in parts. `build(cursor, part)` runs on any thread:
// it walks `cursor` (not yet moved) from its first record and fills `part`,
// which may hold an earlier part's contents to be replaced. `take(part)`
// runs on the calling thread for every part, in the walk's order. False,
// with nothing built, when the table is walked whole instead (see
// unitsPerPart). Part: default-constructible.
template <typename Part, typename Build, typename Take>
bool walkInParts(const TTable& table, const PartsPlan& plan, Build&& build, Take&& take);

namespace walk_in_parts_detail {

template <typename Part>
struct Built {
    Part part;
    std::exception_ptr failure;
    bool endMarkMet = false;
    SalvageLog notes;
};

template <typename Part, typename Build>
class Walk {
public:
    Walk(const TTable& table, Build& build, std::uint64_t unitsPerPart, std::uint64_t units, unsigned threads)
        : table_(table),
          build_(build),
          unitsPerPart_(unitsPerPart),
          units_(units),
          parts_((units + unitsPerPart - 1) / unitsPerPart),
          mostAhead_(2 * std::uint64_t{threads} + 2),
          salvageLog_(activeSalvageLog()),
          results_(parts_) {}

    // A helper thread: builds parts until none is left or the walk stopped.
    void help() {
        try {
            while (const std::optional<std::uint64_t> index = nextToBuild()) finish(*index);
        } catch (...) {
            // Only the walk's own bookkeeping throws here (out of memory):
            // the calling thread rethrows it.
            std::lock_guard lock(mutex_);
            if (!helperFailure_) helperFailure_ = std::current_exception();
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // The calling thread: takes every part in order, building parts itself
    // while the one due is not ready. Rethrows what stopped the walk.
    template <typename Take>
    void takeInOrder(Take& take) {
        try {
            for (;;) {
                std::unique_ptr<Built<Part>> due;
                std::optional<std::uint64_t> toBuild;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stopped_ || taken_ >= parts_ || results_[taken_] || canBuild(); });
                    if (helperFailure_) std::rethrow_exception(helperFailure_);
                    if (stopped_ || taken_ >= parts_) break;
                    if (results_[taken_]) {
                        due = std::move(results_[taken_]);
                    } else {
                        toBuild = next_++;
                    }
                }
                if (toBuild) {
                    finish(*toBuild);
                    continue;
                }
                if (due->failure) std::rethrow_exception(due->failure);
                if (salvageLog_)
                    for (const std::string& note : due->notes.notes()) salvageLog_->note(note);
                take(due->part);
                {
                    std::lock_guard lock(mutex_);
                    ++taken_;
                    if (due->endMarkMet) stopped_ = true;
                    spare_.push_back(std::move(due));
                }
                changed_.notify_all();
            }
        } catch (...) {
            stop();
            throw;
        }
        stop();
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    bool canBuild() const { return next_ < parts_ && next_ < taken_ + mostAhead_; }

    std::optional<std::uint64_t> nextToBuild() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= parts_ || canBuild(); });
        if (stopped_ || next_ >= parts_) return std::nullopt;
        return next_++;
    }

    void finish(std::uint64_t index) {
        std::unique_ptr<Built<Part>> built;
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                built = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!built) built = std::make_unique<Built<Part>>();
        built->failure = nullptr;
        built->endMarkMet = false;
        built->notes = SalvageLog();
        try {
            std::optional<SalvageScope> salvaging;
            if (salvageLog_) salvaging.emplace(built->notes);
            const std::uint64_t begin = index * unitsPerPart_;
            const std::unique_ptr<TableDriver> cursor = table_.PartCursor(begin, std::min(units_, begin + unitsPerPart_));
            build_(*cursor, built->part);
            built->endMarkMet = cursor->endMarkMet();
        } catch (...) {
            built->failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            results_[index] = std::move(built);
        }
        changed_.notify_all();
    }

    const TTable& table_;
    Build& build_;
    const std::uint64_t unitsPerPart_;
    const std::uint64_t units_;
    const std::uint64_t parts_;
    const std::uint64_t mostAhead_;
    SalvageLog* const salvageLog_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Built and not yet taken; empty before and after.
    std::vector<std::unique_ptr<Built<Part>>> results_;
    // Taken parts, reused so that their buffers are not made anew each time.
    std::vector<std::unique_ptr<Built<Part>>> spare_;
    std::uint64_t next_ = 0;
    std::uint64_t taken_ = 0;
    bool stopped_ = false;
    std::exception_ptr helperFailure_;
};

}  // namespace walk_in_parts_detail

template <typename Part, typename Build, typename Take>
bool walkInParts(const TTable& table, const PartsPlan& plan, Build&& build, Take&& take) {
    const std::optional<std::uint64_t> perPart = unitsPerPart(table, plan);
    if (!perPart) return false;
    walk_in_parts_detail::Walk<Part, Build> walk(table, build, *perPart, table.PartUnits(), plan.threads);
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < plan.threads; ++i) helpers.emplace_back([&walk] { walk.help(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still walk the same parts.
    }
    std::exception_ptr failure;
    try {
        walk.takeInOrder(take);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    return true;
}

}  // namespace engine
