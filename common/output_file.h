// The one door every output file goes through: pages, exports, BLOB files,
// the SQLite database, the site index and the run report, from the window
// and from the tool alike. The bytes go to a temporary file beside the
// chosen one, which they replace by a rename only once every byte is
// written and on the disk, so a failed save never costs the user the file
// that was there; on failure no temporary file is left behind. Where the
// file system allows, the temporary file has no name until the end, so not
// even a killed program leaves one; where it must have one, it is locked
// for as long as it is written, and a later run into its folder removes it
// once nobody holds the lock (see stale_temporaries.h). A chosen name that
// is a symbolic link keeps the link: the file it leads to is replaced (see
// output_target.h for the links that are refused). A replaced page keeps
// its permission bits and, where the caller may set them, its owner and
// group.
//
// Folders are made through the same door (output_folder.h), and both ask
// the run's rules (output_rules.h) before they make anything.
//
// Two targets cannot take a temporary file beside them. A file that is no
// regular file (a pipe, a terminal, /dev/stdout, /dev/null), or the one
// standard output goes to, is written straight through, as the shell's
// redirection gives it. A file the caller may
// write in a folder the caller may not is rewritten in place, as a careful
// editor saves it: the whole new content is built first (in an unnamed
// scratch file, or in memory), room for it is taken, and only then are the
// old bytes overwritten; notice() then says the replacement was not atomic.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/output_rules.h"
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
    // Asks the kernel to start writing `size` bytes of the file from `from`
    // to the disk now, without waiting for them: flush() then has only the
    // rest to wait for. A hint: where it fails, flush() does it all.
    virtual void startWriting(int fd, off_t from, off_t size);
    virtual bool close(int fd);
    virtual bool rename(int folder, const char* from, const char* to);
    virtual void remove(int folder, const char* name);
};

FileOps& systemFileOps();

// An output file being written: the bytes go to a temporary file beside the
// chosen one, which replaces it on commit(). Until then the chosen file is
// untouched; an OutputFile that goes without commit() (a failure on the way)
// removes its temporary file.
// Failures: EFCreateError("Cannot create file <fileName>") when the file
// cannot be created or put in place, with a second line saying why when the
// chosen file is a link that is not followed, a folder, a block device or
// socket, a file the caller may not write, or one `rules` refuse;
// EWriteError when not every byte is written or flushed.
class OutputFile {
public:
    // `rules` (where given) are asked before anything is made.
    OutputFile(const std::string& fileName, FileOps& ops = systemFileOps(), const OutputRules* rules = nullptr);
    // The process's standard output, written straight through like a pipe
    // (a shell's ">>" keeps appending); failures name it "standard output".
    struct StandardOutput {};
    explicit OutputFile(StandardOutput, FileOps& ops = systemFileOps());
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes);
    // For a writer that must open the file by a path itself (a database
    // library): the temporary file, given a name now if it has none. Its
    // bytes are then written through that path, not write(); the file must
    // be closed there before commit(). Only a file that is replaced whole
    // has one: EFCreateError for a target written through or in place.
    std::string temporaryPath();
    void commit();
    // commit() with the bytes of `built`, a file open for reading (from its
    // start) in place of write(). Where `built` lies on the chosen file's
    // file system it takes the chosen file's place itself, without a copy
    // (and so takes the replaced file's owner and mode); elsewhere its bytes
    // are copied. `built` stays open for its owner to close.
    void commitFrom(int built);

    // After commit(): what the user should be told of how the file was
    // written (that it was rewritten in place, not replaced whole); empty
    // when it simply replaced the old one.
    std::string notice() const;

private:
    enum class Way { Replace, InPlace, Through };

    void openThrough(const std::string& fileName);
    void openFolder(const std::string& target);
    void createTemporary();
    bool createNamedTemporary(mode_t mode);
    void openInPlace();
    void holdLock(int fd);
    void writeBehind(std::size_t written);
    void nameTemporary();
    bool commitUnderChosenName();
    bool adopt(int built);
    void copyFrom(int built);
    void copyThroughMemory(int built);
    void commitInPlace(int built);
    void commitThrough();
    [[noreturn]] void failWrite(int error);
    void discard();

    std::string fileName_;
    FileOps& ops_;
    Way way_ = Way::Replace;
    int folder_ = -1;
    std::string folderPath_;
    bool folderFlushable_ = false;
    // The replaced file's name in its folder, and what it was.
    std::string name_;
    std::optional<struct stat> replaced_;
    // The temporary file's name, once it has one, and a descriptor holding
    // its lock while it does.
    std::string temporary_;
    std::optional<PendingTemporary> pending_;
    int lock_ = -1;
    // The file the bytes are written to: the temporary, the target written
    // through, or the scratch file of a rewrite in place (-1 when its bytes
    // are held in `scratch_`).
    int fd_ = -1;
    // A rewrite in place: the chosen file, open for writing, and the new
    // content where no scratch file could be had.
    int target_ = -1;
    std::string scratch_;
    // A replacing file's bytes written so far, and where those not yet
    // handed to startWriting() begin.
    off_t written_ = 0;
    off_t writingFrom_ = 0;
    bool committed_ = false;
};
// The whole file at once; its notice(), empty for a plain replacement.
std::string writeOutputFile(std::string_view bytes, const std::string& fileName, FileOps& ops = systemFileOps(),
                            const OutputRules* rules = nullptr);

}  // namespace vel
