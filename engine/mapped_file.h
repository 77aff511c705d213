// A file mapped read-only into memory. Opening never creates, locks or
// writes anything; the table is read straight from the page cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/byte_reader.h"

namespace engine {

class MappedFile {
public:
    // Throws EDBEngineError (FileNotFound / CannotOpenFile) naming `path`.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Bytes bytes() const { return {data_, size_}; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Lets the system take the mapped pages wholly inside [begin, end) out of
    // this process's memory. The file and the page cache are untouched; a
    // byte read there again is simply mapped in again, so views into the
    // file stay valid.
    void release(std::size_t begin, std::size_t end) const;

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The trail of one forward walk through a mapped file: the pages it has
// passed need not stay in memory beside the page being built, so a walk
// over a large table holds only a few megabytes of it at a time. Pages go in
// steps of several megabytes, so telling it of every record is cheap.
// Several walks over different parts of one file each keep their own trail.
class PassedPages {
public:
    // A walk that starts at `from`.
    PassedPages(const MappedFile& file, std::size_t from);
    // The walk has moved on to `offset`.
    void passed(std::size_t offset);
    // The walk has ended before `end`; the page holding `end` stays, since
    // the walk of the next part of the file may be reading it.
    void ended(std::size_t end);

private:
    const MappedFile* file_;
    std::size_t released_;
};

}  // namespace engine
