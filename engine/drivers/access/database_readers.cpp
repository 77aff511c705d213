#include "engine/drivers/access/database_readers.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "engine/drivers/access/helper_process.h"
#include "engine/drivers/access/mdb_reader_protocol.h"

namespace engine {

namespace {

// Enough for the databases of a few jobs to keep theirs between tables.
constexpr std::size_t kMostWaitingReaders = 8;

struct WaitingReader {
    const DatabaseReaders* database;
    std::unique_ptr<ReaderConnection> reader;
};

// Every reader of the program that waits for a request, longest waiting first.
std::mutex waitingLock;
std::deque<WaitingReader>& waiting() {
    static std::deque<WaitingReader> readers;
    return readers;
}

}  // namespace

DatabaseReaders::~DatabaseReaders() {
    std::vector<std::unique_ptr<ReaderConnection>> ending;
    const std::lock_guard<std::mutex> hold(waitingLock);
    std::deque<WaitingReader>& readers = waiting();
    for (WaitingReader& w : readers)
        if (w.database == this) ending.push_back(std::move(w.reader));
    readers.erase(std::remove_if(readers.begin(), readers.end(), [](const WaitingReader& w) { return !w.reader; }),
                  readers.end());
}

DatabaseReaders::Lease& DatabaseReaders::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        giveBack();
        owner_ = std::move(other.owner_);
        reader_ = std::move(other.reader_);
    }
    return *this;
}

void DatabaseReaders::Lease::giveBack() {
    std::unique_ptr<ReaderConnection> ending;
    if (reader_ && reader_->idle()) {
        const std::lock_guard<std::mutex> hold(waitingLock);
        std::deque<WaitingReader>& readers = waiting();
        try {
            readers.push_back({owner_.get(), std::move(reader_)});
            if (readers.size() > kMostWaitingReaders) {
                ending = std::move(readers.front().reader);
                readers.pop_front();
            }
        } catch (const std::bad_alloc&) {
            // Not kept, then: the next table starts a reader of its own.
        }
    }
    reader_.reset();
    owner_.reset();
}

void DatabaseReaders::noteDatabaseDamage(const SalvageLog& damage) {
    const std::lock_guard<std::mutex> hold(damageLock_);
    databaseDamage_.append(damage);
}

SalvageLog DatabaseReaders::databaseDamage() const {
    const std::lock_guard<std::mutex> hold(damageLock_);
    return databaseDamage_;
}

DatabaseReaders::Lease DatabaseReaders::acquire() {
    {
        const std::lock_guard<std::mutex> hold(waitingLock);
        std::deque<WaitingReader>& readers = waiting();
        const auto mine = std::find_if(readers.rbegin(), readers.rend(),
                                       [&](const WaitingReader& w) { return w.database == this; });
        if (mine != readers.rend()) {
            std::unique_ptr<ReaderConnection> reader = std::move(mine->reader);
            readers.erase(std::next(mine).base());
            return Lease(shared_from_this(), std::move(reader));
        }
    }
    return Lease(shared_from_this(),
                 std::make_unique<ReaderConnection>(locateHelper(mdb_reader::kProgramName, path_), path_, fileSize_,
                                                    pageKey_.get()));
}

}  // namespace engine
