// The one door through which the engine opens a file to read from it: a
// table, and every companion file a driver reads (memo, schema, database).
// Only a regular file gets through. A named pipe, a socket or a device would
// block the open or the reads, or never end; a folder has no bytes at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class InputFile {
public:
    // Opens `path` for reading. `role` names the file in the messages ("table
    // file", "memo file" ...). Throws EDBEngineError naming `path`:
    // FileNotFound when nothing is there, NotAFile when it is not a regular
    // file (the message says what it is instead), CannotOpenFile when it
    // cannot be opened.
    InputFile(const std::string& path, std::string_view role);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int descriptor() const { return fd_; }
    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Its size now: another program may have cut it short or made it longer.
    std::uint64_t currentSize() const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace engine
