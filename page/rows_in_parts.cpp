#include "page/rows_in_parts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "engine/salvage.h"
#include "engine/walk_in_parts.h"

namespace page {

namespace {

// A part's rows, built apart from the page.
struct PartRows {
    PageLines lines;
    std::uint64_t records = 0;
    std::exception_ptr failure;
    bool endMarkMet = false;
    // Damage stepped around while salvaging; joined with the rows.
    engine::SalvageLog notes;
};

class PartWalk {
public:
    PartWalk(PageLines& page, const engine::TTable& table, const RowPlan& rowPlan, std::uint64_t unitsPerPart, std::uint64_t units,
             std::uint64_t expectedRecords, unsigned threads)
        : page_(page),
          table_(table),
          rowPlan_(rowPlan),
          unitsPerPart_(unitsPerPart),
          units_(units),
          expectedRecords_(expectedRecords),
          parts_((units + unitsPerPart - 1) / unitsPerPart),
          // Finished parts wait for the earlier ones still being built; a
          // thread that is far ahead (another one was held up) waits too, so
          // that the parts out of place stay few.
          mostAhead_(2 * threads + 2),
          salvageLog_(engine::activeSalvageLog()),
          results_(parts_) {}

    // Builds parts until none is left or the walk has stopped. Progress is
    // reported by the thread given a callback: every step the joined records
    // pass is queued where it is passed, whichever thread joins, and the
    // reporting thread hands the queue on after each of its parts and, once
    // no part is left to take, until the last one has joined.
    void work(const ProgressFn& progress) {
        for (;;) {
            std::uint64_t index;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopped_ || next_ >= parts_ || next_ < joined_ + mostAhead_; });
                if (stopped_ || next_ >= parts_) break;
                index = next_++;
            }
            std::unique_ptr<PartRows> rows = build(index);
            {
                std::lock_guard lock(mutex_);
                results_[index] = std::move(rows);
                joinFinished();
            }
            changed_.notify_all();
            if (progress) report(progress);
        }
        if (progress) reportUntilJoined(progress);
    }

    // An exception left a thread of the walk (joining a part onto the page
    // ran out of memory, a progress report failed): the walk stops with it,
    // unless it had already failed.
    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // After every thread has returned: the records of the page.
    std::uint64_t recordsJoined() const { return recordsJoined_; }

    // After every thread has returned: the failure that stopped the walk.
    void rethrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void report(const ProgressFn& progress) {
        std::vector<std::uint64_t> due;
        {
            std::lock_guard lock(mutex_);
            due.swap(stepsPassed_);
        }
        for (const std::uint64_t done : due) progress(done);
    }

    void reportUntilJoined(const ProgressFn& progress) {
        for (bool joinedAll = false; !joinedAll;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopped_ || joined_ >= parts_ || !stepsPassed_.empty(); });
                if (stopped_) return;
                joinedAll = joined_ >= parts_;
            }
            report(progress);
        }
    }

    std::unique_ptr<PartRows> build(std::uint64_t index) {
        auto part = std::make_unique<PartRows>();
        PartRows& rows = *part;
        {
            std::lock_guard lock(mutex_);
            if (!spareRoom_.empty()) {
                rows.lines = PageLines(std::move(spareRoom_.back()));
                spareRoom_.pop_back();
            }
        }
        try {
            std::optional<engine::SalvageScope> salvaging;
            if (salvageLog_) salvaging.emplace(rows.notes);
            const std::uint64_t begin = index * unitsPerPart_;
            std::unique_ptr<engine::TableDriver> cursor =
                table_.PartCursor(begin, std::min(units_, begin + unitsPerPart_));
            const std::size_t expected = expectedPartBytes_;
            if (expected > rows.lines.buffer().capacity()) rows.lines.buffer().reserve(expected);
            RowScratch scratch;
            for (bool more = cursor->first(); more; more = cursor->next()) {
                rowPlan_.appendRow(rows.lines, *cursor, scratch);
                ++rows.records;
            }
            rows.endMarkMet = cursor->endMarkMet();
        } catch (...) {
            rows.failure = std::current_exception();
        }
        return part;
    }

    // Moves the finished parts that are next in the walk's order onto the
    // page, with the damage they stepped around. A failed part stops the
    // walk with its failure; a part that met the end of the table's data
    // stops it after its rows. Called locked.
    void joinFinished() {
        while (!stopped_ && joined_ < parts_ && results_[joined_]) {
            PartRows& rows = *results_[joined_];
            if (rows.failure) {
                failure_ = rows.failure;
                stopped_ = true;
                break;
            }
            page_.appendLines(rows.lines.bytes(), rows.lines.lineCount());
            page_.handOnIfLarge();
            if (joined_ == 0) {
                reserveForRemainingRows(page_, rows.lines.bytes().size(), rows.records, expectedRecords_);
                if (rows.records != 0)
                    expectedPartBytes_ = rows.lines.bytes().size() / rows.records *
                                         (expectedRecords_ / parts_ + 1) * 5 / 4;
            }
            if ((recordsJoined_ + rows.records) / kProgressStep > recordsJoined_ / kProgressStep)
                stepsPassed_.push_back(recordsJoined_ + rows.records);
            recordsJoined_ += rows.records;
            for (const std::string& note : rows.notes.notes()) salvageLog_->note(note);
            if (rows.endMarkMet) stopped_ = true;
            spareRoom_.push_back(std::move(rows.lines).takeRoom());
            results_[joined_].reset();
            ++joined_;
        }
    }

    PageLines& page_;
    const engine::TTable& table_;
    const RowPlan& rowPlan_;
    const std::uint64_t unitsPerPart_;
    const std::uint64_t units_;
    const std::uint64_t expectedRecords_;
    const std::uint64_t parts_;
    const std::uint64_t mostAhead_;
    // The caller's salvage log, when it salvages; touched only locked.
    engine::SalvageLog* const salvageLog_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Parts built and not yet joined; empty until built and once joined.
    std::vector<std::unique_ptr<PartRows>> results_;
    // Buffers of joined parts, for the next parts: a fresh buffer for every
    // part would have the system hand out and clear new memory each time.
    std::vector<std::string> spareRoom_;
    std::uint64_t next_ = 0;
    std::uint64_t joined_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::uint64_t recordsJoined_ = 0;
    // Records joined when each progress step was passed, not yet reported.
    std::vector<std::uint64_t> stepsPassed_;
    std::atomic<std::size_t> expectedPartBytes_{0};
};

}  // namespace

PartPlan PartPlan::forThisMachine() {
    PartPlan plan;
    plan.threads = engine::PartsPlan::forThisMachine().threads;
    return plan;
}

bool appendRowsInParts(PageLines& lines, const engine::TTable& table, const RowPlan& rowPlan,
                       const ProgressFn& progress, const PartPlan& plan) {
    const std::optional<std::uint64_t> unitsPerPart =
        engine::unitsPerPart(table, {plan.threads, plan.recordsPerPart, plan.minRecords});
    if (!unitsPerPart) return false;
    const std::uint64_t units = table.PartUnits();
    const std::uint64_t records = *table.RecordCountEstimate();

    PartWalk walk(lines, table, rowPlan, *unitsPerPart, units, records, plan.threads);
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < plan.threads; ++i)
            helpers.emplace_back([&walk] {
                try {
                    walk.work({});
                } catch (...) {
                    walk.fail(std::current_exception());
                }
            });
    } catch (const std::system_error&) {
        // Fewer threads than asked for (the system refused one) still build
        // the same page.
    }
    try {
        walk.work(progress);
    } catch (...) {
        walk.fail(std::current_exception());
    }
    for (std::thread& helper : helpers) helper.join();
    walk.rethrowFailure();
    if (progress) progress(walk.recordsJoined());
    return true;
}

}  // namespace page
