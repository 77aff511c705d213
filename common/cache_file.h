// A file built before anyone knows where it goes: the window walks the table
// before its save dialog, and a page of ten million records is over a
// gigabyte, which the user's cache folder holds far more cheaply than memory.
// The file never has a name there, so nothing of it outlives the program,
// whether it ends normally, by an error, by a signal or by a crash; once the
// user has chosen, an OutputFile puts it in place (OutputFile::commitFrom).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vel {

class CacheFile {
public:
    // A new empty file in `folder`, made with mode 0700 (missing parents
    // too) when it is not there. Null when none can be had there: no folder
    // of the caller's own, or a file system that keeps no unnamed files; the
    // caller then holds its bytes in memory as before.
    static std::unique_ptr<CacheFile> create(const std::string& folder);
    ~CacheFile();
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    // Appends `bytes`. A failure (a full disk) is not thrown: whole() tells,
    // and nothing more is written after one.
    void write(std::string_view bytes);
    // Whether every byte given to write() is in the file.
    bool whole() const { return whole_; }
    // The file, open for reading and writing.
    int descriptor() const { return fd_; }

private:
    explicit CacheFile(int fd) : fd_(fd) {}

    int fd_;
    bool whole_ = true;
};

}  // namespace vel
