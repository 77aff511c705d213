// The memo file beside a dBASE-family table (.DBT or .FPT): whether a memo
// block holds content (all the page needs) and, when asked, the memo's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/drivers/dbase/dbase_layout.h"
#include "engine/mapped_file.h"
#include "engine/stored_field.h"
#include "engine/window_reads.h"

namespace engine {
class FolderListings;
}

namespace engine::dbase {

// The extension of memo files in `style` (".DBT" or ".FPT").
std::string_view memoExtension(MemoStyle style);

class MemoFile final : public MemoContents {
public:
    // The memo file of the table at `tablePath` in the given style, or null
    // when there is none: a missing memo file does not stop the table from
    // opening, its memo fields are then judged by their block pointers. A
    // memo "file" that is a pipe, a device or a folder is refused. The
    // table's folder is listed through `folders` (companion_file.h).
    static std::unique_ptr<MemoFile> open(const std::string& tablePath, MemoStyle style, FolderListings* folders);

    // Whether the memo starting at block `block` (> 0) holds content. A block
    // beyond the end of the file counts as content, as without a memo file.
    bool hasContent(std::uint64_t block) const override;

    struct Contents {
        bool present = false;  // false exactly where hasContent() is
        std::string problem;   // why the file cannot hold the memo: damage
    };
    // The bytes of the memo starting at block `block` (> 0), in `out`. `text`
    // memos lose the end marks their writers leave inside the stored length.
    // A block beyond the end of the file, a stored length running past it or
    // a dBASE III memo without its end mark is damage, found without reading
    // or allocating beyond the file.
    Contents contents(std::uint64_t block, bool text, std::string& out) const;

    const std::string& path() const { return path_; }

    // After a walk: throws when the memo file was cut short meanwhile.
    void throwIfCut() const { file_->throwIfCut(); }

private:
    MemoFile(std::string path, std::unique_ptr<MappedFile> file, MemoStyle style);

    std::string path_;
    std::unique_ptr<MappedFile> file_;
    ScatteredReads reads_{*file_};
    WindowReads heads_{*file_};
    MemoStyle style_;
    std::uint32_t blockSize_;
};

}  // namespace engine::dbase
