#include "engine/drivers/access/reader_connection.h"

#include <cstring>

#include "common/secret.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

using mdb_reader::Reply;

// A working libmdb call never goes this long without a row to show for it.
constexpr std::chrono::milliseconds kStallLimit{10000};

// A message holds one row or one listing. Every value in it is stored in the
// database, and text at most doubles from UCS-2 or a code page to UTF-8, so
// twice the file's size and room for the framing of each value bound it.
std::uint64_t longestMessageOf(std::uint64_t fileSize) { return 2 * fileSize + (std::uint64_t{1} << 20); }

bool endsAnAnswer(Reply kind) { return kind == Reply::TableList || kind == Reply::End || kind == Reply::Refusal; }

bool isReply(std::uint8_t kind) {
    switch (static_cast<Reply>(kind)) {
    case Reply::TableList: case Reply::Fields: case Reply::LostValue: case Reply::Row: case Reply::LostRecords:
    case Reply::End: case Reply::Refusal: return true;
    }
    return false;
}

}  // namespace

ReaderConnection::ReaderConnection(const std::string& program, const std::string& path, std::uint64_t fileSize,
                                   const access::PageKey* pageKey)
    : path_(path), longestMessage_(longestMessageOf(fileSize)), process_(program, {path}, path) {
    if (!pageKey) return;
    std::string key = pageKey->serialize();
    const bool sent = send(mdb_reader::Request::PageKey, key);
    vel::wipe(key.data(), key.size());
    if (!sent) tableDamaged("database (reading it failed)", path_);
}

bool ReaderConnection::send(mdb_reader::Request kind, std::string_view payload) {
    std::string message;
    message.reserve(mdb_reader::kFrameHeadSize + payload.size());
    message.push_back(static_cast<char>(kind));
    const auto size = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(payload);
    const bool sent = process_.send(message);
    vel::wipe(message.data(), message.size());
    return sent;
}

void ReaderConnection::request(mdb_reader::Request kind, std::string_view payload) {
    answering_ = true;
    if (!send(kind, payload)) tableDamaged("database (reading it failed)", path_);
}

void ReaderConnection::fill(std::size_t size) {
    while (buffer_.size() < size) {
        switch (process_.receive(buffer_, kStallLimit)) {
        case HelperProcess::Received::Data: break;
        case HelperProcess::Received::Stalled: tableDamaged("database (reading it did not come to an end)", path_);
        case HelperProcess::Received::Ended:
        case HelperProcess::Received::Failed: tableDamaged("database (reading it failed)", path_);
        }
    }
}

ReaderConnection::Message ReaderConnection::receive() {
    if (!answering_) tableDamaged("database reader output", path_);
    buffer_.erase(0, handedOut_);
    handedOut_ = 0;
    fill(mdb_reader::kFrameHeadSize);
    const auto kind = static_cast<std::uint8_t>(buffer_[0]);
    std::uint32_t size;
    std::memcpy(&size, buffer_.data() + 1, sizeof size);
    if (!isReply(kind) || size > longestMessage_) tableDamaged("database reader output", path_);
    fill(mdb_reader::kFrameHeadSize + size);
    handedOut_ = mdb_reader::kFrameHeadSize + size;
    const Message message{static_cast<Reply>(kind),
                          std::string_view(buffer_).substr(mdb_reader::kFrameHeadSize, size)};
    if (endsAnAnswer(message.kind)) answering_ = false;
    return message;
}

}  // namespace engine
