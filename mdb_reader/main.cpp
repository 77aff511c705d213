// veltrano-mdb-reader: reads an Access database through libmdb for the
// engine's Access driver, which starts it and asks for the database's
// tables over a socket (mdb_reader_protocol.h). Not meant to be started by
// hand.
//
// libmdb trusts the file: on a damaged database it may crash, or loop with
// its memory growing. So this process must never outlive the driver that
// started it, and its memory is bounded; the driver ends it after a stall.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "common/secret.h"
#include "mdb_reader/mdb_table_stream.h"
#include "mdb_reader/stream_output.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr int kUsageStatus = 64;

// The driver keeps its end of the socket for as long as it wants this
// reader. When it closes it, or its process ends however it ends, the
// reader ends too, even in the middle of a libmdb call that never returns.
// (The kernel's parent-death signal would not do: it follows the thread
// that started the reader, and another thread of the driver may use it.)
void endWithDriver() {
    std::thread([] {
        pollfd driver{STDIN_FILENO, POLLRDHUP, 0};
        while (::poll(&driver, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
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

// libmdb prints to standard output on some damaged pages (a dump of the
// bytes it met), which would break into the answers: they go out on a copy
// of the socket, and standard output goes nowhere. -1 when that fails.
int answerChannel() {
    const int channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (channel < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0) return -1;
    ::close(nowhere);
    return channel;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace engine::mdb_reader;
    if (argc != 2) {
        std::fputs("usage: veltrano-mdb-reader DATABASE\n"
                   "Reads an Access database for Veltrano; Veltrano starts it.\n",
                   stderr);
        return kUsageStatus;
    }
    endWithDriver();
    limitMemory();
    try {
        DatabaseReader database(argv[1]);
        const int channel = answerChannel();
        if (channel < 0) return 1;
        StreamOutput out(channel);
        while (std::optional<IncomingRequest> request = readRequest(STDIN_FILENO)) {
            switch (request->kind) {
            case Request::PageKey: {
                std::string& bytes = request->payload;
                std::shared_ptr<const engine::access::PageKey> key = engine::access::PageKey::parse(bytes);
                vel::wipe(bytes.data(), bytes.size());
                if (!key) return kUsageStatus;
                database.usePageKey(std::move(key));
                break;
            }
            case Request::ListTables: database.sendTableList(out); break;
            case Request::ReadTable: database.sendTable(request->payload, out); break;
            default: return kUsageStatus;
            }
        }
    } catch (const std::exception&) {
        return 1;  // out of memory, most likely; the driver reports a failed read
    }
    return 0;
}
