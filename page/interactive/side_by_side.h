// Independent tasks run on several threads at once.
#pragma once

#include <cstddef>
#include <functional>

namespace page::interactive {

// Runs task(i) for every i in [0, count), on up to `threads` threads (the
// calling one among them), each task once; what the first failing task
// threw is thrown again once every thread has stopped.
void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace page::interactive
