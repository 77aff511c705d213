// The names in a folder, as the companion look-ups read them (companion_file.h).
// A folder of many tables would be listed again for each table, up to a
// few times each (the memo, the index, the files the table is read from);
// a run of the tool keeps FolderListings in the options it opens its tables
// with (open_options.h), so that each folder is listed once for all its
// tables. The window keeps none: it opens one table at a time and sees each
// folder as it is now.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A folder's names from one listing, made the first time any thread asks.
// Files that appear in a folder after it was listed are not seen: a run
// reads its tables as they were when it came to them.
class FolderListings {
public:
    // The names of `folder`, in the order it lists them. Listings are never
    // dropped while this lives, so the reference stays good.
    const std::vector<std::string>& of(const std::string& folder);

private:
    std::mutex lock_;
    std::unordered_map<std::string, std::vector<std::string>> names_;
};

// Calls `visit` with the name of every entry of `folder`, in the order the
// folder lists them (the same order each time while it is unchanged), from
// `listings` where given; none when it cannot be read.
void forEachNameInFolder(FolderListings* listings, const std::string& folder,
                         const std::function<void(std::string_view name)>& visit);

}  // namespace engine
