// Writing the page file. The page goes to a temporary file beside the chosen
// one and replaces it by a rename only once every byte is written and on the
// disk, so a failed save never costs the user the file that was there; on
// failure no temporary file is left behind. Where the file system allows,
// the temporary file has no name until the end, so not even a killed
// program leaves one. A chosen name that is a symbolic link keeps the link:
// the file it leads to is replaced (see page_target.h for the links that
// are refused). A replaced page keeps its permission bits and, where the
// caller may set them, its owner and group.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "page/page_lines.h"
#include "page/temporary_cleanup.h"

namespace page {

// The file operations the writer needs, in a folder given by a descriptor;
// tests substitute failing ones. Each returns -1 or false on failure, with
// errno set.
class FileOps {
public:
    virtual ~FileOps() = default;
    // A new file in `folder` without a name until linkIn() gives it one; -1
    // where the file system cannot make one.
    virtual int createUnnamed(int folder, mode_t mode);
    virtual int createNamed(int folder, const char* name, mode_t mode);
    virtual bool linkIn(int fd, int folder, const char* name);
    // Writes at most `size` bytes; returns how many were written or -1.
    virtual long write(int fd, const char* data, std::size_t size);
    // Brings a file's bytes, or a folder's entries, to the disk.
    virtual bool flush(int fd);
    virtual bool close(int fd);
    virtual bool rename(int folder, const char* from, const char* to);
    virtual void remove(int folder, const char* name);
};

FileOps& systemFileOps();

// A page file being written: the bytes go to a temporary file beside the
// chosen one, which replaces it on commit(). Until then the chosen file is
// untouched; a PageFile that goes without commit() (a failure on the way)
// removes its temporary file.
// Failures: EFCreateError("Cannot create file <fileName>") when the file
// cannot be created or put in place, with a second line saying why when the
// chosen file is a link that is not followed, a folder, or a file the caller
// may not write; EWriteError when not every byte is written or flushed.
class PageFile {
public:
    PageFile(const std::string& fileName, FileOps& ops = systemFileOps());
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    void openFolder(const std::string& target);
    void createTemporary();
    void nameTemporary();
    void discard();

    std::string fileName_;
    FileOps& ops_;
    int folder_ = -1;
    bool folderFlushable_ = false;
    // The replaced file's name in its folder.
    std::string name_;
    // The temporary file's name, once it has one.
    std::string temporary_;
    std::optional<PendingTemporary> pending_;
    int fd_ = -1;
};

// The whole page at once.
void writePageFile(std::string_view bytes, const std::string& fileName, FileOps& ops = systemFileOps());

inline void writePageFile(const PageLines& lines, const std::string& fileName,
                          FileOps& ops = systemFileOps()) {
    writePageFile(lines.bytes(), fileName, ops);
}

}  // namespace page
