/*
 * Gathers framed answers in one buffer and writes them to a descriptor in large pieces, and reads
 * requests back whole. A frame is a kind byte, a 32-bit size in the machine's byte order, then the
 * payload. Answers below the piece size stay in the buffer until flush(), so the last ones need
 * that call. Descriptor failures end the process at once through _exit, while an oversized record
 * is thrown as a Refusal.
 */
#include "mdb_reader/stream_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "mdb_reader/refusal.h"

namespace engine::mdb_reader {

namespace {

constexpr std::size_t kPieceSize = 1 << 16;
// A request names a table at most.
constexpr std::uint32_t kLongestRequest = 1 << 16;
constexpr int kDriverGoneStatus = 3;
constexpr int kBadRequestStatus = 4;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(kDriverGoneStatus);  // nobody is left to tell
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// False at the end of the input before the first byte.
bool readAll(int fd, char* data, std::size_t size) {
    const std::size_t wanted = size;
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // With 10 bytes wanted and 4 read, size is 6, so an end here falls through to the exit.
        if (n == 0 && size == wanted) return false;
        if (n <= 0) ::_exit(kBadRequestStatus);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void StreamOutput::send(Reply kind, ValueStreamWriter& w) {
    const std::string_view bytes = w.bytes();
    // Checked before anything is appended, so a refusal leaves buffer_ ending on a whole frame.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        refuseDamaged("record (longer than one answer can carry)");
    const auto size = static_cast<std::uint32_t>(bytes.size());
    buffer_.push_back(static_cast<char>(kind));
    buffer_.append(reinterpret_cast<const char*>(&size), sizeof size);
    buffer_.append(bytes);
    w.clear();
    if (buffer_.size() >= kPieceSize) flush();
}

void StreamOutput::flush() {
    writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

std::optional<IncomingRequest> readRequest(int fd) {
    char head[kFrameHeadSize];
    if (!readAll(fd, head, sizeof head)) return std::nullopt;
    std::uint32_t size;
    std::memcpy(&size, head + 1, sizeof size);
    if (size > kLongestRequest) ::_exit(kBadRequestStatus);
    IncomingRequest request{static_cast<Request>(head[0]), std::string(size, '\0')};
    // The head has already arrived, so even an end before the first payload byte is a cut request.
    if (size > 0 && !readAll(fd, request.payload.data(), size)) ::_exit(kBadRequestStatus);
    return request;
}

}  // namespace engine::mdb_reader
