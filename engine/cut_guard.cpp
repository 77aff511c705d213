#include "engine/cut_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace engine {

namespace {

// The handler may only touch lock-free atomics, so the guarded mappings sit
// in a fixed table. A table file, its memo and its schema take one place
// each while open; walks in parts share their table's mapping.
constexpr int kSlots = 256;

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    // 0 while the slot is being filled or emptied: no address matches it.
    std::atomic<std::size_t> length{0};
    std::atomic<bool> cut{false};
};

Slot slots[kSlots];
std::uintptr_t pageSize = 0;
struct sigaction previousAction {};

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the SIGBUS handler needs lock-free atomics");

// Maps zeros over the guarded mapping holding `address` from its page on,
// marks the mapping cut and returns true; false when no guarded mapping
// holds it. Only async-signal-safe calls.
bool coverCut(std::uintptr_t address) {
    for (Slot& slot : slots) {
        const std::size_t length = slot.length.load(std::memory_order_acquire);
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (length == 0 || address < begin || address - begin >= length) continue;
        const std::uintptr_t from = address / pageSize * pageSize;
        const std::uintptr_t end = (begin + length + pageSize - 1) / pageSize * pageSize;
        void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) return false;
        slot.cut.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    // si_code above 0: raised by the kernel for a memory access, not sent.
    if (info->si_code > 0 && coverCut(reinterpret_cast<std::uintptr_t>(info->si_addr))) return;
    if (previousAction.sa_flags & SA_SIGINFO) return previousAction.sa_sigaction(signal, info, context);
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN)
        return previousAction.sa_handler(signal);
    const bool sent = info->si_code <= 0;
    if (sent && previousAction.sa_handler == SIG_IGN) return;
    // The default action (a fault cannot be ignored): once the handler is
    // gone, the faulting read runs again and ends the process with SIGBUS;
    // a sent signal is sent again.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGBUS, &byDefault, nullptr);
    if (sent) ::raise(SIGBUS);
}

void installHandler() {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

CutGuard::CutGuard(const void* begin, std::size_t length) {
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    if (length == 0) return;
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (!slots[i].taken.compare_exchange_strong(free, true, std::memory_order_acq_rel)) continue;
        slots[i].cut.store(false, std::memory_order_relaxed);
        slots[i].begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
        slots[i].length.store(length, std::memory_order_release);
        slot_ = i;
        return;
    }
}

CutGuard::~CutGuard() {
    if (slot_ < 0) return;
    slots[slot_].length.store(0, std::memory_order_release);
    slots[slot_].taken.store(false, std::memory_order_release);
}

bool CutGuard::cut() const { return slot_ >= 0 && slots[slot_].cut.load(std::memory_order_acquire); }

}  // namespace engine
