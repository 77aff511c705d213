// veltrano-mdb-reader: reads an Access database through libmdb for the
// engine's Access driver, which starts it and reads its answer from a pipe
// (mdb_reader_protocol.h). Not meant to be started by hand.
//
// libmdb trusts the file: on a damaged database it may crash, or loop with
// its memory growing. So this process must never outlive the one that
// started it, and its memory is bounded; its owner ends it after a stall.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/drivers/access/mdb_reader/mdb_table_stream.h"
#include "engine/drivers/access/mdb_reader/stream_output.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr int kUsageStatus = 64;

// The kernel ends this process when its parent ends. The parent may have
// ended before that was asked for, so the parent is checked after it: a
// different one means the starter is gone.
bool endWithParent(const char* expectedParentPid) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    return std::to_string(::getppid()) == expectedParentPid;
}

// The address-space limit would also starve the sanitizers' shadow memory;
// the sanitizer builds run without it.
void limitMemory() {
#ifndef VELTRANO_ADDRESS_SANITIZER
    // Far above what libmdb needs for any real database (the answer goes out
    // in pieces as it is made), far below what a runaway loop would take.
    constexpr rlim_t kAddressSpaceLimit = rlim_t{1} << 30;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
    limit.rlim_cur = std::min(limit.rlim_cur, kAddressSpaceLimit);
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: veltrano-mdb-reader PARENT_PID DATABASE [TABLE]\n"
                   "Reads an Access database for Veltrano; Veltrano starts it.\n",
                   stderr);
        return kUsageStatus;
    }
    if (!endWithParent(argv[1])) return 1;
    limitMemory();
    try {
        engine::mdb_reader::StreamOutput out(STDOUT_FILENO);
        if (argc == 3)
            engine::mdb_reader::sendTableList(argv[2], out);
        else
            engine::mdb_reader::sendTable(argv[2], argv[3], out);
    } catch (const std::exception&) {
        return 1;  // out of memory, most likely; the driver reports a failed read
    }
    return 0;
}
