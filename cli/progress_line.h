// "records done / total" on stderr while a table is published, when stderr
// is a terminal; nothing otherwise. The line is wiped when the table is done.
#pragma once

#include <cstdint>
#include <optional>

namespace cli {

class ProgressLine {
public:
    explicit ProgressLine(std::optional<std::uint64_t> total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::uint64_t done);

private:
    std::optional<std::uint64_t> total_;
    bool enabled_;
    bool shown_ = false;
};

}  // namespace cli
