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

    // Called as a forward walk moves on: lets the system take the mapped
    // pages below `offset` out of this process's memory, so that a walk over
    // a large table holds only a few megabytes of it at a time. The file and
    // the page cache are untouched; a byte read again below `offset` is
    // simply mapped in again, so views into the file stay valid. Pages go in
    // steps of several megabytes, so calling this once per record is cheap.
    void releaseBefore(std::size_t offset);

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // a multiple of the page size
};

}  // namespace engine
