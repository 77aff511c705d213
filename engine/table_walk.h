// The one walk over an open table's records that the page and every export
// take: through the table's cursors (TableDriver::partCursor), in parts on
// several threads where the table allows it and is large enough, else in
// order on the calling thread; either way the records reach the caller in
// parts, in the walk's order, with progress counted as they come.
//
// In parts: each thread builds the next part not yet taken through a part
// cursor of its own; the calling thread takes finished parts as they come
// due and builds parts itself while the next one is not ready, so work that
// must stay on one thread (a database's inserts) overlaps with the building
// of the parts after it. Parts finished ahead of the one due wait, at most a
// few per thread, so memory stays bounded whatever the table's size. A
// damaged record fails the walk with the error the walk from the first
// record would meet first; a mark that ends the table's data ends it after
// the part that met it; damage noted while salvaging is handed on in the
// walk's order.
//
// In order: the whole table's cursor fills one part, taken whenever it holds
// a part's records or bytes, so the caller hands on a large table's output
// as it goes.
#pragma once

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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

// Moves the `index`-th (from 1) helper thread of a walk to a processor of
// its own among those this process may run on, other than the calling
// thread's, and leaves it free to move again. Linux starts a new thread on
// its maker's processor and may leave it there for tens of milliseconds
// while another is idle: the two threads of a walk on two processors then
// take turns on one for most of a table of 100,000 records.
void startElsewhere(std::thread& helper, unsigned index);
// The processor startElsewhere() gives the `index`-th helper: the index-th
// of `allowed` (in order) other than `here`; -1 when there are fewer.
int helperProcessor(const std::vector<int>& allowed, int here, unsigned index);

// Called now and then with the records taken so far, and once at the end
// with all of them.
using WalkProgress = std::function<void(std::uint64_t recordsDone)>;

// Records between two progress reports.
constexpr std::uint64_t kProgressStep = 0x10000;
// A part of a walk in order is taken once it holds this many bytes.
constexpr std::size_t kPartBytes = std::size_t{1} << 20;

// Walks every record of the open table. `add(cursor, part)` runs on any
// thread for each record in turn, the cursor at it: it appends the record
// to `part` and gives the bytes the part now holds. `take(part, records)`
// runs on the calling thread for every part, in the walk's order, and
// leaves it empty to be filled again (its room kept). `whole` is the
// table's cursor over all of it (TTable::Cursor), not yet moved, walked
// when the table is walked in order. Part: default-constructible.
template <typename Part, typename Add, typename Take>
void walkTable(const TTable& table, TableDriver& whole, const PartsPlan& plan, Add&& add, Take&& take,
               const WalkProgress& progress = {});

namespace table_walk_detail {

// Counts the records taken and reports them every kProgressStep.
class Progress {
public:
    explicit Progress(const WalkProgress& report) : report_(report) {}
    void taken(std::uint64_t records) {
        const std::uint64_t before = done_;
        done_ += records;
        if (report_ && done_ / kProgressStep > before / kProgressStep) report_(done_);
    }
    void end() const {
        if (report_) report_(done_);
    }

private:
    const WalkProgress& report_;
    std::uint64_t done_ = 0;
};

// Adds the records of `cursor` (not yet moved) to `part`; how many.
template <typename Part, typename Add>
std::uint64_t addAll(TableDriver& cursor, Part& part, Add& add) {
    std::uint64_t records = 0;
    for (bool more = cursor.first(); more; more = cursor.next()) {
        add(cursor, part);
        ++records;
    }
    return records;
}

template <typename Part, typename Add, typename Take>
void walkInOrder(TableDriver& whole, const PartsPlan& plan, Add& add, Take& take, Progress& progress) {
    Part part;
    std::uint64_t records = 0;
    for (bool more = whole.first(); more; more = whole.next()) {
        const std::size_t bytes = add(whole, part);
        if (++records >= plan.recordsPerPart || bytes >= kPartBytes) {
            take(part, records);
            progress.taken(records);
            records = 0;
        }
    }
    take(part, records);
    progress.taken(records);
}

template <typename Part>
struct Built {
    Part part;
    std::uint64_t records = 0;
    std::exception_ptr failure;
    bool endMarkMet = false;
    SalvageLog notes;  // the damage its cursor stepped around
};

template <typename Part, typename Add>
class Walk {
public:
    Walk(const TTable& table, Add& add, std::uint64_t unitsPerPart, std::uint64_t units, unsigned threads)
        : table_(table),
          add_(add),
          unitsPerPart_(unitsPerPart),
          units_(units),
          parts_((units + unitsPerPart - 1) / unitsPerPart),
          mostAhead_(2 * std::uint64_t{threads} + 2),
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
    void takeInOrder(Take& take, Progress& progress) {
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
                table_.NoteWalkDamage(due->notes);
                take(due->part, due->records);
                progress.taken(due->records);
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
        built->records = 0;
        built->failure = nullptr;
        built->endMarkMet = false;
        built->notes = {};
        try {
            const std::uint64_t begin = index * unitsPerPart_;
            const std::unique_ptr<TableDriver> cursor = table_.PartCursor(begin, std::min(units_, begin + unitsPerPart_));
            built->records = addAll(*cursor, built->part, add_);
            built->endMarkMet = cursor->endMarkMet();
            built->notes = cursor->salvageNotes();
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
    Add& add_;
    const std::uint64_t unitsPerPart_;
    const std::uint64_t units_;
    const std::uint64_t parts_;
    const std::uint64_t mostAhead_;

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

}  // namespace table_walk_detail

template <typename Part, typename Add, typename Take>
void walkTable(const TTable& table, TableDriver& whole, const PartsPlan& plan, Add&& add, Take&& take,
               const WalkProgress& progress) {
    table_walk_detail::Progress counted(progress);
    const std::optional<std::uint64_t> perPart = unitsPerPart(table, plan);
    if (!perPart) {
        table_walk_detail::walkInOrder<Part>(whole, plan, add, take, counted);
        table.NoteWalkDamage(whole.salvageNotes());
        return counted.end();
    }
    table_walk_detail::Walk<Part, Add> walk(table, add, *perPart, table.PartUnits(), plan.threads);
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < plan.threads; ++i) {
            helpers.emplace_back([&walk] { walk.help(); });
            startElsewhere(helpers.back(), i);
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for still walk the same parts.
    }
    std::exception_ptr failure;
    try {
        walk.takeInOrder(take, counted);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    counted.end();
}

}  // namespace engine
