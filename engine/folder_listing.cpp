#include "engine/folder_listing.h"

#include <dirent.h>

#include <memory>

namespace engine {

namespace {

using Names = std::vector<std::string>;

Names readNames(const std::string& folder) {
    Names names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(folder.c_str()), ::closedir);
    if (!d) return names;
    while (const dirent* e = ::readdir(d.get())) names.emplace_back(e->d_name);
    return names;
}

}  // namespace

const Names& FolderListings::of(const std::string& folder) {
    const std::lock_guard<std::mutex> hold(lock_);
    auto found = names_.find(folder);
    if (found == names_.end()) found = names_.emplace(folder, readNames(folder)).first;
    return found->second;
}

void forEachNameInFolder(FolderListings* listings, const std::string& folder,
                         const std::function<void(std::string_view)>& visit) {
    if (listings) {
        for (const std::string& name : listings->of(folder)) visit(name);
        return;
    }
    for (const std::string& name : readNames(folder)) visit(name);
}

}  // namespace engine
