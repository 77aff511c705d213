#include "engine/drivers/access/mdb_reader/stream_output.h"

#include <unistd.h>

#include <cerrno>

namespace engine::mdb_reader {

namespace {

constexpr std::size_t kPieceSize = 1 << 16;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);  // the driver went away; nobody is left to tell
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void StreamOutput::send(ValueStreamWriter& w) {
    buffer_.append(w.bytes());
    w.clear();
    if (buffer_.size() >= kPieceSize) flush();
}

void StreamOutput::flush() {
    writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

}  // namespace engine::mdb_reader
