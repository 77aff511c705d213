// Writing an output file (a page, an export). The bytes go to a temporary
// file beside the chosen one, which they replace by a rename only once every
// byte is written and on the disk, so a failed save never costs the user the
// file that was there; on failure no temporary file is left behind. Where
// the file system allows, the temporary file has no name until the end, so
// not even a killed program leaves one. A chosen name that is a symbolic
// link keeps the link: the file it leads to is replaced (see output_target.h
// for the links that are refused). A replaced page keeps its permission bits and, where the
// caller may set them, its owner and group.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/temporary_cleanup.h"

namespace vel {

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
    // Appends at most `size` bytes of `from`, read at `*at` (which moves on
    // past them), to `fd`; the kernel moves them from file to file without a
    // pass through this process. Returns how many were copied, 0 at the end
    // of `from`, or -1 (EINVAL where the kernel cannot copy between these two
    // files).
    virtual long copy(int from, off_t* at, int fd, std::size_t size);
    // Brings a file's bytes, or a folder's entries, to the disk.
    virtual bool flush(int fd);
    virtual bool close(int fd);
    virtual bool rename(int folder, const char* from, const char* to);
    virtual void remove(int folder, const char* name);
};

FileOps& systemFileOps();

// A page file being written: the bytes go to a temporary file beside the
// chosen one, which replaces it on commit(). Until then the chosen file is
// untouched; a OutputFile that goes without commit() (a failure on the way)
// removes its temporary file.
// Failures: EFCreateError("Cannot create file <fileName>") when the file
// cannot be created or put in place, with a second line saying why when the
// chosen file is a link that is not followed, a folder, or a file the caller
// may not write; EWriteError when not every byte is written or flushed.
class OutputFile {
public:
    OutputFile(const std::string& fileName, FileOps& ops = systemFileOps());
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes);
    // For a writer that must open the file by a path itself (a database
    // library): the temporary file, given a name now if it has none. Its
    // bytes are then written through that path, not write(); the file must
    // be closed there before commit().
    std::string temporaryPath();
    void commit();
    // commit() with the bytes of `built`, a file open for reading (from its
    // start) in place of write(). Where `built` lies on the chosen file's
    // file system it takes the chosen file's place itself, without a copy
    // (and so takes the replaced file's owner and mode); elsewhere its bytes
    // are copied. `built` stays open for its owner to close.
    void commitFrom(int built);

private:
    void openFolder(const std::string& target);
    void createTemporary();
    void nameTemporary();
    bool adopt(int built);
    void copyFrom(int built);
    void copyThroughMemory(int built);
    void discard();

    std::string fileName_;
    FileOps& ops_;
    int folder_ = -1;
    std::string folderPath_;
    bool folderFlushable_ = false;
    // The replaced file's name in its folder, and what it was.
    std::string name_;
    std::optional<struct stat> replaced_;
    // The temporary file's name, once it has one.
    std::string temporary_;
    std::optional<PendingTemporary> pending_;
    int fd_ = -1;
};

// The whole page at once.
void writeOutputFile(std::string_view bytes, const std::string& fileName, FileOps& ops = systemFileOps());

}  // namespace vel
