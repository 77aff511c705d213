// A file mapped read-only into memory. Opening never creates, locks or
// writes anything; the table is read straight from the page cache.
//
// Another program may cut the file short while it is mapped. Reading there
// then gives zeros instead of ending the process (engine/cut_guard.h), so a
// reader asks throwIfCut() before it trusts what it read: at the end of every
// walk over the file, and before it reports damage it found in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/byte_reader.h"
#include "engine/cut_guard.h"
#include "engine/input_file.h"

namespace engine {

class MappedFile {
public:
    // Throws EDBEngineError (FileNotFound / CannotOpenFile) naming `path`;
    // `role` names the file in the message (engine/input_file.h).
    explicit MappedFile(const std::string& path, std::string_view role = "table file");
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    Bytes bytes() const { return {data_, size_}; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Throws EDBEngineError naming the file when it has been cut short since
    // it was mapped: a read met the cut, or the file is now shorter (a cut
    // inside the last page reads as zeros without a fault).
    void throwIfCut() const;

    // Runs `read` over the file; whatever it returns or throws, a cut the
    // reading met is reported in its place.
    template <typename Read>
    decltype(auto) readChecked(Read&& read) const {
        try {
            decltype(auto) result = read();
            throwIfCut();
            return result;
        } catch (...) {
            throwIfCut();
            throw;
        }
    }

    // Copies `size` bytes of the file from `offset` into `to` with read
    // calls, not through the mapping, so that no page of the file comes into
    // this process; what lies past the file's end now reads as zeros, as in
    // a mapping cut short.
    void copyOut(std::size_t offset, std::uint8_t* to, std::size_t size) const;

    // Lets the system take the mapped pages wholly inside [begin, end) out of
    // this process's memory, unless the file is smaller than a few megabytes. The file and the page cache are untouched; a
    // byte read there again is simply mapped in again, so views into the
    // file stay valid.
    void release(std::size_t begin, std::size_t end) const;

private:
    std::string path_;
    std::string role_;
    InputFile input_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    // Goes before the mapping does, so that no other mapping made at the
    // same place is taken for this one.
    std::optional<CutGuard> guard_;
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

// The trail of reads here and there in a mapped file: a memo or BLOB file
// is read where the records point, not front to back. After every few
// megabytes read, the pages they brought in leave this process's memory
// again, so a walk over a large memo file holds only that much of it at a
// time; only the stretch read since the last release is let go, as a walk
// reads a memo file mostly front to back. Reads may be told of from several
// threads at once: each thread keeps the trail of its own reads, so that
// the threads walking the parts of a table share no counts.
class ScatteredReads {
public:
    explicit ScatteredReads(const MappedFile& file) : file_(&file) {}
    // `bytes` of the file from `offset` (at most one more page than that)
    // have been read.
    void read(std::size_t offset, std::size_t bytes) const;

private:
    const MappedFile* file_;
};

}  // namespace engine
