#include "cli/folder_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "cli/diagnostics.h"
#include "cli/table_path.h"
#include "common/exception.h"
#include "engine/table_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

std::string folderProblem(const fs::path& folder, const std::error_code& error) {
    return folder.string() + ": The folder cannot be read: " + error.message();
}

void recognise(FolderEntry& entry, const engine::OpenOptions& open) {
    engine::TableRecognition recognised = engine::recogniseTable(absoluteTablePath(entry.path), open);
    if (recognised.isTable) {
        entry.kind = FolderEntry::Kind::Table;
        entry.table = std::move(recognised.file);
        return;
    }
    // A file the walk may not read is no table as far as anyone can tell:
    // what it is cannot be known, so it is a failure, not a skipped file.
    if (::faccessat(AT_FDCWD, entry.path.c_str(), R_OK, AT_EACCESS) != 0) {
        entry.kind = FolderEntry::Kind::Unreadable;
        entry.problem = entry.path + ": The file cannot be read: " + systemErrorText(errno);
        return;
    }
    entry.kind = engine::isCompanionFileName(entry.path) ? FolderEntry::Kind::Companion : FolderEntry::Kind::Other;
}

class FolderWalk {
public:
    FolderWalk(const fs::path& root, const engine::OpenOptions& open) : root_(root), open_(open) {}

    // The entries of `folder` and of the folders below it.
    void walk(const fs::path& folder) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) {
            if (folder == root_) throw vel::Exception(folderProblem(folder, error));
            return addUnreadable(folder, folderProblem(folder, error));
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            const fs::path& path = it->path();
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                walk(path);
            } else if (it->is_regular_file(ignored)) {
                FolderEntry& entry = entries_.emplace_back();
                entry.path = path.string();
                entry.relative = path.lexically_relative(root_).string();
                recognise(entry, open_);
            }
        }
        // The listing broke off: what was not listed would be missing.
        if (error) addUnreadable(folder, folderProblem(folder, error));
    }

    std::vector<FolderEntry> take() {
        std::sort(entries_.begin(), entries_.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.relative < b.relative; });
        return std::move(entries_);
    }

private:
    void addUnreadable(const fs::path& path, std::string problem) {
        FolderEntry& entry = entries_.emplace_back();
        entry.kind = FolderEntry::Kind::Unreadable;
        entry.path = path.string();
        entry.relative = path.lexically_relative(root_).string();
        entry.problem = std::move(problem);
    }

    fs::path root_;
    const engine::OpenOptions& open_;
    std::vector<FolderEntry> entries_;
};

}  // namespace

std::vector<FolderEntry> walkFolder(const std::string& folder, const engine::OpenOptions& open) {
    FolderWalk walk(folder, open);
    walk.walk(folder);
    return walk.take();
}

}  // namespace cli
