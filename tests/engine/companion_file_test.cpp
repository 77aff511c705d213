// Companion files found whatever the case of their names, the same whether
// each look-up lists the folder or a run lists it once for every table.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/companion_file.h"
#include "engine/folder_listing.h"
#include "engine/ttable.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

struct Lookup {
    std::optional<std::string> memo;  // the .MB found, by name
    std::vector<std::string> files;   // every file of the table, by name, sorted
};

// The look-ups through `listings`; each lists the folder itself without.
Lookup lookUp(const TempDir& dir, engine::FolderListings* listings = nullptr) {
    const std::string table = (dir / "T.db").string();
    Lookup found;
    if (const auto memo = engine::findCompanionFile(table, ".MB", listings))
        found.memo = std::filesystem::path(*memo).filename().string();
    for (const std::string& file : engine::findCompanionFiles(table, [](std::string_view) { return true; }, listings))
        found.files.push_back(std::filesystem::path(file).filename().string());
    std::sort(found.files.begin(), found.files.end());
    return found;
}

}  // namespace

TEST(CompanionFile, TheSameFilesAreFoundWithAndWithoutTheRunsListing) {
    struct Case {
        std::vector<std::string> beside;   // besides T.db
        std::vector<std::string> memos;    // the .MB that may be chosen (the first the folder lists)
        std::vector<std::string> files;    // the table's files
    };
    const Case cases[] = {
        {{"T.MB"}, {"T.MB"}, {"T.MB", "T.db"}},
        {{"t.mb", "other.MB"}, {"t.mb"}, {"T.db", "t.mb"}},
        {{"T.mb", "T.MB", "t.MB"}, {"T.MB"}, {"T.MB", "T.db", "T.mb", "t.MB"}},  // the exact spelling wins
        {{"T.MBX", "TT.MB", "T.MB.bak"}, {}, {"T.MBX", "T.db"}},
        {{"t.Mb", "t.mB", "T.PX"}, {"t.Mb", "t.mB"}, {"T.PX", "T.db", "t.Mb", "t.mB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        TempDir dir;
        writeFile(dir / "T.db", "");
        for (const std::string& name : c.beside) writeFile(dir / name, "");
        const Lookup listedEachTime = lookUp(dir);
        engine::FolderListings run;
        const Lookup listedOnce = lookUp(dir, &run);
        EXPECT_EQ(listedOnce.memo, listedEachTime.memo);
        EXPECT_EQ(listedOnce.files, listedEachTime.files);
        if (c.memos.empty()) {
            EXPECT_EQ(listedOnce.memo, std::nullopt);
        } else {
            ASSERT_TRUE(listedOnce.memo.has_value());
            EXPECT_NE(std::find(c.memos.begin(), c.memos.end(), *listedOnce.memo), c.memos.end());
        }
        EXPECT_EQ(listedOnce.files, c.files);
    }
}

TEST(CompanionFile, ARunListsEachFolderOnceForAllItsTablesAndThreads) {
    TempDir dir;
    writeFile(dir / "T.db", "");
    writeFile(dir / "t.px", "");
    engine::FolderListings run;
    EXPECT_EQ(lookUp(dir, &run).memo, std::nullopt);
    // Made after the run listed the folder: only its exact spelling, which
    // is looked for by name, is seen.
    writeFile(dir / "t.mb", "");
    std::vector<std::thread> jobs;
    std::vector<Lookup> seen(4);
    for (Lookup& lookup : seen) jobs.emplace_back([&] { lookup = lookUp(dir, &run); });
    for (std::thread& job : jobs) job.join();
    for (const Lookup& lookup : seen) {
        EXPECT_EQ(lookup.memo, std::nullopt);
        EXPECT_EQ(lookup.files, (std::vector<std::string>{"T.db", "t.px"}));
    }
    writeFile(dir / "T.MB", "");
    EXPECT_EQ(lookUp(dir, &run).memo, "T.MB");
    std::filesystem::remove(dir / "T.MB");
    // Without the run's listing, the folder is listed as it is now.
    EXPECT_EQ(lookUp(dir).memo, "t.mb");
    EXPECT_EQ(lookUp(dir).files, (std::vector<std::string>{"T.db", "t.mb", "t.px"}));
}

// The run's listings reach the driver through the door that opens the table,
// whoever opens it and on whichever thread: a file made after the run listed
// its folder is not among the table's files; without them, it is.
TEST(CompanionFile, TheRunsListingsReachTheDriverThroughTheDoor) {
    TempDir dir;
    const std::string table = (dir / "T.db").string();
    writeFile(table, testing_support::paradox::singleValueTable("A1"));
    const engine::OpenOptions run{{}, false, std::make_shared<engine::FolderListings>()};
    run.folders->of(dir.path().string() + "/");
    writeFile(dir / "t.px", "");
    const auto filesOf = [&](const engine::OpenOptions& options) {
        std::vector<std::string> names;
        std::thread([&] {
            engine::TTable t;
            t.SetOpenOptions(options);
            t.SetTableName(table);
            t.Open();
            for (const std::string& file : t.Files()) names.push_back(std::filesystem::path(file).filename().string());
        }).join();
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(filesOf(run), std::vector<std::string>{"T.db"});
    EXPECT_EQ(filesOf({}), (std::vector<std::string>{"T.db", "t.px"}));
    const engine::TableRecognition recognised = engine::recogniseTable(table, run);
    ASSERT_TRUE(recognised.file);
    EXPECT_EQ(recognised.file->options().folders, run.folders);
}
