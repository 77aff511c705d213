#include "cli/folder_walk.h"

#include <algorithm>
#include <filesystem>

#include "common/exception.h"
#include "cli/table_path.h"
#include "engine/table_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

void recognise(FolderEntry& entry) {
    engine::TableRecognition recognised = engine::recogniseTable(absoluteTablePath(entry.path));
    if (recognised.isTable) {
        entry.kind = FolderEntry::Kind::Table;
        entry.table = std::move(recognised.file);
    } else {
        entry.kind = engine::isCompanionFileName(entry.path) ? FolderEntry::Kind::Companion : FolderEntry::Kind::Other;
    }
}

}  // namespace

std::vector<FolderEntry> walkFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code ignored;
        if (!walk->is_regular_file(ignored)) continue;
        const std::string path = walk->path().string();
        FolderEntry& entry = entries.emplace_back();
        entry.path = path;
        entry.relative = walk->path().lexically_relative(folder).string();
        recognise(entry);
    }
    if (error) throw vel::Exception(folder + ": The folder cannot be read: " + error.message());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.relative < b.relative; });
    return entries;
}

}  // namespace cli
