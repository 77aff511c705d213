// The names in a folder, as the companion look-ups read them (companion_file.h).
// A folder of many tables would be listed again for each table, up to a
// few times each (the memo, the index, the files the table is read from);
// a run of the tool starts a FolderListingScope so that each folder is
// listed once for all its tables. The window starts none: it opens one
// table at a time and sees each folder as it is now.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// While the first scope of the process lives, every thread reads a
// folder's names from one listing, made the first time any thread asks.
// Files that appear in a folder after it was listed are not seen by the
// run: a run reads its tables as they were when it came to them.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;

    class Listings;

private:
    std::unique_ptr<Listings> listings_;
};

// Calls `visit` with the name of every entry of `folder`, in the order the
// folder lists them (the same order each time while it is unchanged); none
// when it cannot be read.
void forEachNameInFolder(const std::string& folder, const std::function<void(std::string_view name)>& visit);

}  // namespace engine
