// The memo file beside a dBASE-family table (.DBT or .FPT), asked only
// whether a memo block holds content: memo and BLOB values are never shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/drivers/dbase/dbase_layout.h"
#include "engine/mapped_file.h"

namespace engine::dbase {

class MemoFile {
public:
    // The memo file of the table at `tablePath` in the given style, or null
    // when there is none: a missing memo file does not stop the table from
    // opening, its memo fields are then judged by their block pointers. A
    // memo "file" that is a pipe, a device or a folder is refused.
    static std::unique_ptr<MemoFile> open(const std::string& tablePath, MemoStyle style);

    // Whether the memo starting at block `block` (> 0) holds content. A block
    // beyond the end of the file counts as content, as without a memo file.
    bool hasContent(std::uint64_t block) const;

    // After a walk: throws when the memo file was cut short meanwhile.
    void throwIfCut() const { file_->throwIfCut(); }

private:
    MemoFile(std::unique_ptr<MappedFile> file, MemoStyle style);

    std::unique_ptr<MappedFile> file_;
    MemoStyle style_;
    std::uint32_t blockSize_;
};

}  // namespace engine::dbase
