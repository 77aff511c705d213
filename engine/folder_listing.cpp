#include "engine/folder_listing.h"

#include <dirent.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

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

class FolderListingScope::Listings {
public:
    // Listings are never dropped while the run lasts, so a reference stays good.
    const Names& of(const std::string& folder) {
        const std::lock_guard<std::mutex> hold(lock_);
        auto found = names_.find(folder);
        if (found == names_.end()) found = names_.emplace(folder, readNames(folder)).first;
        return found->second;
    }

private:
    std::mutex lock_;
    std::unordered_map<std::string, Names> names_;
};

namespace {
std::atomic<FolderListingScope::Listings*> g_runListings{nullptr};
}  // namespace

FolderListingScope::FolderListingScope() : listings_(std::make_unique<Listings>()) {
    Listings* none = nullptr;
    g_runListings.compare_exchange_strong(none, listings_.get());
}

FolderListingScope::~FolderListingScope() {
    Listings* own = listings_.get();
    g_runListings.compare_exchange_strong(own, nullptr);
}

void forEachNameInFolder(const std::string& folder, const std::function<void(std::string_view)>& visit) {
    if (FolderListingScope::Listings* run = g_runListings.load()) {
        for (const std::string& name : run->of(folder)) visit(name);
        return;
    }
    for (const std::string& name : readNames(folder)) visit(name);
}

}  // namespace engine
