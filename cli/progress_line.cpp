#include "cli/progress_line.h"

#include <unistd.h>

#include "cli/diagnostics.h"

namespace cli {

ProgressLine::ProgressLine(std::optional<std::uint64_t> total) : total_(total), enabled_(::isatty(2) != 0 && verbosity() != Verbosity::Quiet) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear() {
    if (shown_) wipeStatusLine();
    shown_ = false;
}

void ProgressLine::say(const std::string& text) {
    if (!enabled_) return;
    shown_ = true;
    showStatusLine(text);
}

void ProgressLine::update(std::uint64_t done) {
    if (!enabled_) return;
    std::string text = std::to_string(done);
    if (total_) text += " / " + std::to_string(*total_);
    say(text + " records");
}

}  // namespace cli
