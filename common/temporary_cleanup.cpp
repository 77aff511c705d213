#include "common/temporary_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

namespace vel {

namespace {

// The names the handler removes. The handler may run on any thread at any
// moment, so it reads only lock-free atomics and the bytes they publish.
// A page is written at a time; a few slots leave room for a test or two.
constexpr int kSlots = 4;
constexpr int kFree = -1;
constexpr int kFilling = -2;

struct Slot {
    // The folder's descriptor once `name` is complete; kFree or kFilling before.
    std::atomic<int> folder{kFree};
    char name[32] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

Slot slots[kSlots];

// How many SignalsHeld objects live, on all threads.
std::atomic<int> holds{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the holds");

sigset_t cleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

void removeThenEnd(int signal) {
    // The thread that holds the signals never runs this, so it goes on to
    // the end of its rewrite meanwhile.
    while (holds.load(std::memory_order_acquire) > 0) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    for (Slot& slot : slots) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
    // SA_RESETHAND has put back the default action; the signal, blocked while
    // this handler runs, takes it as soon as the handler returns.
    ::raise(signal);
}

}  // namespace

void removeTemporariesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = removeThenEnd;
        cleanup.sa_flags = SA_RESETHAND;
        sigfillset(&cleanup.sa_mask);
        ::sigaction(signal, &cleanup, nullptr);
    }
}

PendingTemporary::PendingTemporary(int folder, const char* name) : slot_(kFree) {
    for (int i = 0; i < kSlots && slot_ == kFree; ++i) {
        int expected = kFree;
        if (!slots[i].folder.compare_exchange_strong(expected, kFilling)) continue;
        std::strncpy(slots[i].name, name, sizeof slots[i].name - 1);
        slots[i].folder.store(folder, std::memory_order_release);
        slot_ = i;
    }
}

PendingTemporary::~PendingTemporary() {
    if (slot_ != kFree) slots[slot_].folder.store(kFree, std::memory_order_release);
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = cleanupSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    holds.fetch_add(1, std::memory_order_acq_rel);
}

SignalsHeld::~SignalsHeld() {
    holds.fetch_sub(1, std::memory_order_acq_rel);
    // A signal that came meanwhile to this thread is taken now.
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace vel
