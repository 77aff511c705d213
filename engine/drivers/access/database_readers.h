// The reader processes of one database file. A reader is started the first
// time the file is asked something, answers the listing and then each table
// in turn, and ends with the last user of the file (the shared TableFile and
// the drivers over it). Tables of the file read at the same time, on
// several threads, each have a reader of their own: libmdb walks one table
// at a time through one page buffer.
//
// A reader waiting for the next request holds a process and a descriptor,
// so the whole program keeps only a few of them, whatever the databases: a
// run that lists thousands of databases before it reads them ends the
// readers that waited longest, and those databases start new ones.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/salvage.h"

#include "engine/drivers/access/reader_connection.h"

namespace engine {

class DatabaseReaders : public std::enable_shared_from_this<DatabaseReaders> {
public:
    // `pageKey`: the key of the database's pages, which every reader is
    // handed; null when they are not encrypted.
    DatabaseReaders(std::string path, std::uint64_t fileSize, std::shared_ptr<const access::PageKey> pageKey)
        : path_(std::move(path)), fileSize_(fileSize), pageKey_(std::move(pageKey)) {}
    // Ends the readers of the file that are waiting.
    ~DatabaseReaders();
    DatabaseReaders(const DatabaseReaders&) = delete;
    DatabaseReaders& operator=(const DatabaseReaders&) = delete;

    // A reader for one request or one table's walk. Given back when the
    // lease ends, if the reader is free for the next request; a reader
    // that failed, or whose answer was left unread, ends with its lease.
    class Lease {
    public:
        Lease() = default;
        Lease(std::shared_ptr<DatabaseReaders> owner, std::unique_ptr<ReaderConnection> reader)
            : owner_(std::move(owner)), reader_(std::move(reader)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease() { giveBack(); }

        ReaderConnection& operator*() const { return *reader_; }
        ReaderConnection* operator->() const { return reader_.get(); }
        explicit operator bool() const { return reader_ != nullptr; }
        void giveBack();

    private:
        std::shared_ptr<DatabaseReaders> owner_;
        std::unique_ptr<ReaderConnection> reader_;
    };

    // A free reader of the file, started when none is.
    Lease acquire();

    // With salvage: the damage to the database as a whole that its opening
    // or its listing stepped around, told with each of its tables.
    void noteDatabaseDamage(const SalvageLog& damage);
    SalvageLog databaseDamage() const;

private:
    std::string path_;
    std::uint64_t fileSize_;
    std::shared_ptr<const access::PageKey> pageKey_;
    mutable std::mutex damageLock_;
    SalvageLog databaseDamage_;
};

}  // namespace engine
