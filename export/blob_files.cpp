#include "export/blob_files.h"

#include <filesystem>

#include "common/output_file.h"
#include "common/output_folder.h"
#include "common/unique_names.h"

namespace exports {

namespace {

constexpr std::size_t kLongestName = 200;

}  // namespace

std::string safeFileName(std::string_view name) {
    std::string safe(name.substr(0, kLongestName));
    for (char& c : safe)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (safe.empty() || safe.front() == '.') safe.insert(0, "_");
    return safe;
}

BlobFiles::BlobFiles(const std::string& tableFolder, const std::string& readFrom, engine::TTable& table,
                     const vel::OutputRules& rules)
    : rules_(rules), folder_(tableFolder) {
    namespace fs = std::filesystem;
    shownAs_ = fs::proximate(fs::absolute(folder_), fs::absolute(readFrom)).generic_string();
    // Two fields whose safe names are alike (or alike but for case, as FAT
    // media compare them) get folders of their own: "A", "A-2", ...
    vel::UniqueNames folders;
    for (int i = 0; i < table.FieldCount(); ++i) fieldFolders_.push_back(folders.claim(safeFileName(table.Fields(i).FieldName())));
    created_.assign(fieldFolders_.size(), false);
}

std::string BlobFiles::write(std::size_t field, std::uint64_t record, std::string_view bytes) {
    const std::string relative = fieldFolders_[field] + "/" + std::to_string(record) + ".bin";
    const std::string path = folder_ + "/" + relative;
    if (!created_[field]) {
        vel::makeOutputFolder(folder_ + "/" + fieldFolders_[field]);
        created_[field] = true;
    }
    vel::writeOutputFile(bytes, path, vel::systemFileOps(), &rules_);
    return shownAs_ + "/" + relative;
}

}  // namespace exports
