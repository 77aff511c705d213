// The window's page waits for the save dialog in a file of the cache folder:
// saved by moving that file into place where it can, by copying it where it
// cannot, and leaving nothing in the cache whatever happens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "common/file_errors.h"
#include "page/page_generator.h"
#include "support/failing_file_ops.h"
#include "support/memory_table.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<MemoryTable> goodsTable() {
    auto t = std::make_shared<MemoryTable>();
    t->fields = {{"NAME", engine::ftString}, {"QTY", engine::ftSmallint}};
    engine::Value qty;
    for (int i = 0; i < 3000; ++i) {
        qty.setInteger(i);
        t->records.push_back({t->text(i % 2 ? "Чай & <сахар>" : "Кофе"), qty});
    }
    return t;
}

// Inodes of the files this process holds open inside `folder`.
std::vector<ino_t> openFilesIn(const fs::path& folder) {
    std::vector<ino_t> inodes;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error || target.parent_path() != folder) continue;
        struct stat facts {};
        if (::stat(entry.path().c_str(), &facts) == 0) inodes.push_back(facts.st_ino);
    }
    return inodes;
}

// The save dialog's answer; while it is asked, notes which files of the
// cache folder the run holds open.
class SaveDialog : public page::FileDialogPresenter {
public:
    SaveDialog(std::optional<std::string> page, fs::path cache) : page_(std::move(page)), cache_(std::move(cache)) {}
    std::optional<page::DialogChoice> present(const page::TFileDialog&) override {
        heldInCache = openFilesIn(cache_);
        if (!page_) return std::nullopt;
        return page::DialogChoice{*page_, 1};
    }
    std::vector<ino_t> heldInCache;

private:
    std::optional<std::string> page_;
    fs::path cache_;
};

class OpenDialog : public page::FileDialogPresenter {
public:
    std::optional<page::DialogChoice> present(const page::TFileDialog&) override {
        return page::DialogChoice{"/data/goods.db", 1};
    }
};

struct SaveRun {
    std::optional<std::string> page;
    fs::path cache;
    vel::FileOps& ops = vel::systemFileOps();
};

// One generation run of the goods table; what the save dialog saw.
SaveDialog generate(const SaveRun& run) {
    engine::TTable table("Table1");
    useMemoryTable(table, goodsTable());
    page::TFileDialog open = page::makeOpenDialog();
    page::TFileDialog save = page::makeSaveDialog();
    OpenDialog openAnswer;
    SaveDialog saveAnswer(run.page, run.cache);
    open.setPresenter(&openAnswer);
    save.setPresenter(&saveAnswer);
    page::runGeneration(table, open, save, page::RegionalSettings::fallback(), run.ops, {}, run.cache.string());
    return saveAnswer;
}

// The page as the window built it before it had a cache.
std::string pageBuiltInMemory() {
    TempDir dir;
    generate({(dir / "memory.html").string(), {}});
    return readFile(dir / "memory.html");
}

dev_t deviceOf(const fs::path& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_dev : 0;
}

// A folder on /dev/shm where there is one: another file system than the
// temporary folder's on most machines.
struct OtherTempDir {
    fs::path path;
    OtherTempDir() {
        char name[] = "/dev/shm/veltrano-test-XXXXXX";
        if (::mkdtemp(name) != nullptr) path = name;
    }
    ~OtherTempDir() {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
};

// A cache folder beside the page, and, where the machine has one, on
// another file system than the page's.
struct CachePlace {
    const char* name;
    fs::path folder;
    bool samePlace;
};

std::vector<CachePlace> cachePlaces(const TempDir& pages, const OtherTempDir& other) {
    std::vector<CachePlace> places{{"on the page's file system", pages / "cache" / "veltrano", true}};
    if (!other.path.empty() && deviceOf(other.path) != deviceOf(pages.path()))
        places.push_back({"on another file system", other.path / "cache" / "veltrano", false});
    else
        std::cout << "[ SKIPPED  ] no second file system (/dev/shm): the copy is not tested\n";
    return places;
}

}  // namespace

TEST(PageCache, PageIsMovedIntoPlaceOrCopiedWithTheBytesOfTheMemoryPage) {
    const std::string expected = pageBuiltInMemory();
    TempDir pages;
    const OtherTempDir shm;
    for (const CachePlace& place : cachePlaces(pages, shm)) {
        SCOPED_TRACE(place.name);
        const fs::path page = pages / "p.html";
        writeFile(page, "old page");
        ASSERT_EQ(::chmod(page.c_str(), 0640), 0);

        const SaveDialog seen = generate({page.string(), place.folder});

        // The page waited in one file of the cache folder, which the run made
        // for the user alone.
        ASSERT_EQ(seen.heldInCache.size(), 1u);
        EXPECT_EQ(fs::status(place.folder).permissions(), fs::perms::owner_all);
        EXPECT_EQ(readFile(page), expected);
        struct stat facts {};
        ASSERT_EQ(::stat(page.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_ino == seen.heldInCache[0], place.samePlace) << "moved, not copied, on one file system";
        EXPECT_EQ(facts.st_mode & 07777, 0640u) << "the replaced page's mode";
        EXPECT_EQ(fileNames(pages.path()), (std::vector<std::string>{"cache", "p.html"}));
        EXPECT_TRUE(fs::is_empty(place.folder));
        EXPECT_TRUE(openFilesIn(place.folder).empty());
        fs::remove(page);
    }
}

TEST(PageCache, CancelOrFailedSaveLeavesTheOldPageAndNothingInTheCache) {
    TempDir pages;
    const OtherTempDir shm;
    using Step = FailingOps::Step;
    for (const CachePlace& place : cachePlaces(pages, shm))
    for (const Step step : {Step::None, Step::Write, Step::Flush, Step::Rename}) {
        SCOPED_TRACE(std::string(place.name) + ", step " + std::to_string(static_cast<int>(step)));
        // Moving the cache file into place writes nothing itself.
        if (step == Step::Write && place.samePlace) continue;
        const fs::path page = pages / "p.html";
        writeFile(page, "old page");
        FailingOps ops(step);
        const SaveRun run{step == Step::None ? std::nullopt : std::optional(page.string()), place.folder, ops};
        if (step == Step::None) {
            const SaveDialog seen = generate(run);  // the save dialog cancelled
            EXPECT_EQ(seen.heldInCache.size(), 1u);
        } else {
            EXPECT_THROW(generate(run), vel::Exception);
        }
        EXPECT_EQ(readFile(page), "old page");
        EXPECT_EQ(fileNames(pages.path()), (std::vector<std::string>{"cache", "p.html"}));
        EXPECT_TRUE(fs::is_empty(place.folder));
        EXPECT_TRUE(openFilesIn(place.folder).empty());
    }
}

TEST(PageCache, CacheFolderThatCannotBeMadeLeavesThePageInMemory) {
    const std::string expected = pageBuiltInMemory();
    TempDir dir;
    writeFile(dir / "cache", "a file where the folder would go");
    const SaveDialog seen = generate({(dir / "p.html").string(), dir / "cache" / "veltrano"});
    EXPECT_TRUE(seen.heldInCache.empty());
    EXPECT_EQ(readFile(dir / "p.html"), expected);
}
