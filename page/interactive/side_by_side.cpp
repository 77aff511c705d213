/*
 * Threads draw task indices from one shared counter until none is left, so a thread with short
 * tasks simply takes more of them.
 */
#include "page/interactive/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace page::interactive {

void runSideBySide(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next++) < count;) task(i);
        } catch (...) {
            const std::lock_guard hold(failureLock);
            if (!failure) failure = std::current_exception();
            // Moving the counter to the end stops further tasks from being taken; those already
            // running still finish.
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < std::min<std::size_t>(threads, count); ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still run every task.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    // Every helper has been joined, so failure can be read without the lock.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace page::interactive
