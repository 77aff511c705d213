// Reads an Access / Jet database through libmdb and answers the driver's
// requests (mdb_reader_protocol.h). A problem with the database becomes a
// refusal in the answer.
#pragma once

#include <memory>
#include <string>

#include "engine/drivers/access/office_encryption.h"
#include "mdb_reader/stream_output.h"

namespace engine::mdb_reader {

class DatabaseReader {
public:
    explicit DatabaseReader(std::string path);
    ~DatabaseReader();
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    // The database's pages after the first are decrypted with `key`; before
    // the first request that opens it.
    void usePageKey(std::shared_ptr<const access::PageKey> key) { pageKey_ = std::move(key); }

    void sendTableList(StreamOutput& out);
    // An empty `table` means the database's only user table.
    void sendTable(const std::string& table, StreamOutput& out);

private:
    struct Open;
    // The database as libmdb opened it at the first request that got that
    // far, kept for the next ones.
    Open& open();

    std::string path_;
    std::shared_ptr<const access::PageKey> pageKey_;
    std::unique_ptr<Open> open_;
};

}  // namespace engine::mdb_reader
