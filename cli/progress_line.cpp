#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace cli {

ProgressLine::ProgressLine(std::optional<std::uint64_t> total) : total_(total), enabled_(::isatty(2) != 0) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
}

void ProgressLine::say(const std::string& text) {
    if (!enabled_) return;
    shown_ = true;
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
}

void ProgressLine::update(std::uint64_t done) {
    if (!enabled_) return;
    shown_ = true;
    if (total_)
        std::fprintf(stderr, "\r%llu / %llu records", static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(*total_));
    else
        std::fprintf(stderr, "\r%llu records", static_cast<unsigned long long>(done));
}

}  // namespace cli
