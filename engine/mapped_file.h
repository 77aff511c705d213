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

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
