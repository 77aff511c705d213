// --blobs DIR: binary contents as files of their own instead of base64 in
// the cell. A table's files are DIR/TABLE/FIELD/RECORD.bin (records counted
// from 1), and the cell holds the file's path relative to the folder the
// export is read from. TABLE and FIELD are made safe as file names: no name
// taken from a table reaches outside DIR or hides a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_rules.h"
#include "engine/ttable.h"

namespace exports {

// `name` as one file name: '/', control characters and a leading '.' become
// '_', an empty name is "_", and it is cut to 200 bytes.
std::string safeFileName(std::string_view name);

class BlobFiles {
public:
    // The files of `table` (open) in `tableFolder`, DIR/TABLE, whose TABLE
    // the run gave it (a safe file name no other table of the run has),
    // written under `rules` (which outlive this); paths in cells are
    // relative to `readFrom`.
    BlobFiles(const std::string& tableFolder, const std::string& readFrom, engine::TTable& table,
              const vel::OutputRules& rules);

    // Writes one value's bytes; returns the relative path for the cell.
    // Failures: EFCreateError, EWriteError naming the file.
    std::string write(std::size_t field, std::uint64_t record, std::string_view bytes);

private:
    const vel::OutputRules& rules_;
    std::string folder_;    // DIR/TABLE
    std::string shownAs_;   // DIR/TABLE relative to where the export is read
    std::vector<std::string> fieldFolders_;
    std::vector<bool> created_;
};

}  // namespace exports
