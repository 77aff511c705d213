// Rows of the interactive page picked out (its deleted records), held and
// carried as runs of consecutive rows: "0-4,7,9-12" for rows 0 to 4, 7 and
// 9 to 12, counted from 0. A table's deleted records cluster or are few, so
// the page carries few bytes for them, and none for a table without.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace page::interactive {

class RowRuns {
public:
    // Rows come in increasing order.
    void add(std::uint64_t row) {
        if (!runs_.empty() && runs_.back().end == row) ++runs_.back().end;
        else runs_.push_back({row, row + 1});
        ++count_;
    }
    // Adds `other`'s rows, each `offset` further on (beyond those held).
    void append(const RowRuns& other, std::uint64_t offset) {
        for (const Run& run : other.runs_) {
            if (!runs_.empty() && runs_.back().end == run.begin + offset) runs_.back().end = run.end + offset;
            else runs_.push_back({run.begin + offset, run.end + offset});
            count_ += run.end - run.begin;
        }
    }
    std::uint64_t count() const { return count_; }
    std::string text() const {
        std::string out;
        for (const Run& run : runs_) {
            if (!out.empty()) out += ',';
            out += std::to_string(run.begin);
            if (run.end - run.begin > 1) out += '-' + std::to_string(run.end - 1);
        }
        return out;
    }

private:
    struct Run {
        std::uint64_t begin;
        std::uint64_t end;  // past the last
    };
    std::vector<Run> runs_;
    std::uint64_t count_ = 0;
};

}  // namespace page::interactive
