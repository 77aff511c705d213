// The answers of veltrano-mdb-reader (mdb_reader_protocol.h), read through
// libmdb. A problem with the database becomes a refusal in the stream.
#pragma once

#include <string>

#include "engine/drivers/access/mdb_reader/stream_output.h"

namespace engine::mdb_reader {

void sendTableList(const std::string& database, StreamOutput& out);
// An empty `table` means the database's only user table.
void sendTable(const std::string& database, const std::string& table, StreamOutput& out);

}  // namespace engine::mdb_reader
