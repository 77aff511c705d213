// The contents of a Paradox BLOB field (memo, formatted memo, binary, OLE,
// graphic): from the leader in the record when the value is short, else
// from the table's .MB file. The page never needs them: whether a BLOB has
// content is known from the record alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/mapped_file.h"

namespace engine {
class FolderListings;
}

namespace engine::paradox {

class BlobFile {
public:
    // The .MB file beside the table at `tablePath`, or null when there is
    // none or it cannot be read (then only leader-only values can be read).
    // A .MB "file" that is a pipe, a device or a folder is refused. The
    // table's folder is listed through `folders` (companion_file.h). The
    // file of an encrypted table, whose header holds `passwordChecksum`, is
    // unscrambled as it is read; 0 for one that is not.
    static std::unique_ptr<BlobFile> open(const std::string& tablePath, FolderListings* folders,
                                          std::uint32_t passwordChecksum);

    const std::string& path() const { return path_; }

    // After a walk: throws when the file was cut short meanwhile.
    void throwIfCut() const { file_->throwIfCut(); }

    // The value stored at `offsetAndIndex` (the record's pointer) whose
    // record says it is `length` bytes long, in `out`; or what is wrong with
    // the file there (damage). Never reads or allocates beyond the file.
    std::string read(std::uint32_t offsetAndIndex, std::uint32_t length, std::string& out) const;

    // Whether the file still holds there the value of `length` bytes whose
    // record keeps `modification`: the record's own, not space freed with a
    // deleted record and since reused or left empty. Live records match it
    // in every real table; a deleted record's pointer is all that vouches
    // for its value.
    bool holds(std::uint32_t offsetAndIndex, std::uint32_t length, std::uint16_t modification) const;

private:
    // Where the value a record's pointer names lies: its first byte in the
    // file and the modification number the file keeps with it; or what is
    // wrong there.
    struct Place {
        std::uint64_t from = 0;
        std::uint16_t modification = 0;
        std::string problem;
    };
    Place locate(std::uint32_t offsetAndIndex, std::uint32_t length) const;

    BlobFile(std::string path, std::unique_ptr<MappedFile> file, std::uint32_t passwordChecksum)
        : path_(std::move(path)), file_(std::move(file)), passwordChecksum_(passwordChecksum) {}

    // `length` bytes of the file from `from` in `out`, unscrambled.
    void copy(std::uint64_t from, std::uint64_t length, std::uint8_t* out) const;

    std::string path_;
    std::unique_ptr<MappedFile> file_;
    std::uint32_t passwordChecksum_;
    ScatteredReads reads_{*file_};
};

struct BlobContents {
    bool present = false;  // false exactly where the record says the value is empty
    bool needsBlobFile = false;  // the value lives in the .MB file, which is missing
    std::string problem;  // damage in the .MB file
};

// The contents of the BLOB field whose `size` record bytes start at `field`
// into `out`, read from the leader or from `blobFile` (may be null). A
// graphic's picture loses the head its writer puts before it.
// Whether the value of the BLOB field whose `size` record bytes start at
// `field` is where the record says: in its leader, or held by `blobFile`
// (BlobFile::holds); true when the file is missing, which reading the value
// reports.
bool blobStillHeld(const std::uint8_t* field, std::uint16_t size, const BlobFile* blobFile);

BlobContents readBlob(const std::uint8_t* field, std::uint16_t size, bool graphic, const BlobFile* blobFile,
                      std::string& out);

}  // namespace engine::paradox
