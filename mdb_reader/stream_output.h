// The reader's end of its socket: requests in, answers out, framed as
// mdb_reader_protocol.h says. Answers go out in large pieces.
#pragma once

#include <optional>
#include <string>

#include "engine/drivers/access/mdb_reader_protocol.h"
#include "engine/drivers/access/value_stream.h"

namespace engine::mdb_reader {

class StreamOutput {
public:
    explicit StreamOutput(int fd) : fd_(fd) {}
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // A message of `kind` holding what `w` holds; leaves `w` empty.
    void send(Reply kind, ValueStreamWriter& w);
    void flush();

private:
    int fd_;
    std::string buffer_;
};

struct IncomingRequest {
    Request kind;
    std::string payload;
};

// The next request read from `fd`; none at the end of the input. A request
// that is cut short or too long to be one ends the reader.
std::optional<IncomingRequest> readRequest(int fd);

}  // namespace engine::mdb_reader
