// Writing the page file. The page goes to a temporary file beside the chosen
// one and replaces it by a rename only once every byte is written, so a
// failed save never costs the user the file that was there; on failure no
// temporary file is left behind. A chosen name that is a symbolic link keeps
// the link: the file it points to is replaced.
#pragma once

#include <string>
#include <string_view>

#include "page/page_lines.h"

namespace page {

// The file operations the writer needs; tests substitute failing ones.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Creates a new, empty file whose name starts with `prefix` (a path) and
    // stores its name in `path`; returns a descriptor or -1.
    virtual int createTemporary(const std::string& prefix, std::string& path);
    // Writes at most `size` bytes; returns how many were written or -1.
    virtual long write(int fd, const char* data, std::size_t size);
    virtual bool close(int fd);
    virtual bool rename(const std::string& from, const std::string& to);
    virtual void remove(const std::string& path);
};

FileOps& systemFileOps();

// A page file being written: the bytes go to a temporary file beside the
// chosen one, which replaces it on commit(). Until then the chosen file is
// untouched; a PageFile that goes without commit() (a failure on the way)
// removes its temporary file.
// Failures: EFCreateError("Cannot create file <fileName>") when the file
// cannot be created or put in place, EWriteError when not every byte is
// written.
class PageFile {
public:
    PageFile(const std::string& fileName, FileOps& ops = systemFileOps());
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    void discard();

    std::string fileName_;
    std::string target_;
    std::string temporary_;
    FileOps& ops_;
    int fd_ = -1;
};

// The whole page at once.
void writePageFile(std::string_view bytes, const std::string& fileName, FileOps& ops = systemFileOps());

inline void writePageFile(const PageLines& lines, const std::string& fileName,
                          FileOps& ops = systemFileOps()) {
    writePageFile(lines.bytes(), fileName, ops);
}

}  // namespace page
