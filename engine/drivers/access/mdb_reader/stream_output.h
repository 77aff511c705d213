// The reader's end of the pipe: collects what the value stream writer made
// and writes it in large pieces.
#pragma once

#include <string>

#include "engine/drivers/access/value_stream.h"

namespace engine::mdb_reader {

class StreamOutput {
public:
    explicit StreamOutput(int fd) : fd_(fd) {}
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // Takes what `w` holds and leaves it empty.
    void send(ValueStreamWriter& w);
    void flush();

private:
    int fd_;
    std::string buffer_;
};

}  // namespace engine::mdb_reader
