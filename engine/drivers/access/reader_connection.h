// One veltrano-mdb-reader process serving one database, and the driver's
// side of their conversation (mdb_reader_protocol.h): requests out, the
// answer's messages in, one at a time, so that a table's rows stream
// through a bounded buffer however many the table holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/drivers/access/helper_process.h"
#include "engine/drivers/access/mdb_reader_protocol.h"
#include "engine/drivers/access/office_encryption.h"

namespace engine {

class ReaderConnection {
public:
    // Starts the reader `program` for the database at `path`, a file of
    // `fileSize` bytes, and hands it `pageKey` when its pages are encrypted
    // (null when they are not). Throws EDBEngineError naming the file when it
    // cannot be started.
    ReaderConnection(const std::string& program, const std::string& path, std::uint64_t fileSize,
                     const access::PageKey* pageKey = nullptr);

    void request(mdb_reader::Request kind, std::string_view payload = {});

    struct Message {
        mdb_reader::Reply kind;
        std::string_view payload;  // valid until the next receive()
    };
    // The next message of the answer. A reader that fails, stalls, or sends
    // what no reader sends (a message larger than the database could fill
    // among them) is a damaged-table error naming the file; the connection
    // can then take no other request.
    Message receive();

    // Whether the last answer has been read to its end, so that the reader
    // is free for another request.
    bool idle() const { return !answering_; }

private:
    // Sends a request; false when the reader is gone.
    bool send(mdb_reader::Request kind, std::string_view payload);
    // Reads until `size` bytes past the last message are at hand.
    void fill(std::size_t size);

    std::string path_;
    std::uint64_t longestMessage_;
    HelperProcess process_;
    std::string buffer_;         // received, starting with what receive() has not yet handed out
    std::size_t handedOut_ = 0;  // the bytes of the last message handed out
    bool answering_ = false;
};

}  // namespace engine
