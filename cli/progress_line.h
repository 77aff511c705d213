// A line on stderr that says how far the work is, rewritten in place, when
// stderr is a terminal; nothing otherwise. The line is wiped at the end, and
// for each message printed meanwhile (diagnostics.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

class ProgressLine {
public:
    explicit ProgressLine(std::optional<std::uint64_t> total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // "done / total records".
    void update(std::uint64_t done);
    // Any other text, e.g. "3 of 96: CUSTOMER.DB".
    void say(const std::string& text);
    void clear();

private:
    std::optional<std::uint64_t> total_;
    bool enabled_;
    bool shown_ = false;
};

}  // namespace cli
