// The mapped table file: releasing the pages a walk has passed must never
// change what the file or the mapping reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "engine/mapped_file.h"
#include "support/test_support.h"

using namespace testing_support;

TEST(MappedFile, ReleasedPagesReadBackUnchangedAndTheFileStaysWhole) {
    TempDir dir;
    std::string content(20u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    writeFile(dir / "table.dbf", content);

    engine::MappedFile file((dir / "table.dbf").string());
    // Two walks over halves of the file, as parts walked side by side.
    engine::PassedPages lowerHalf(file, 0);
    engine::PassedPages upperHalf(file, (10u << 20) + 7);
    const std::size_t offsets[] = {1u << 20, (9u << 20) + 123, (9u << 20) + 124, (19u << 20) + 5, content.size(),
                                   content.size() + 1, 0};
    for (std::size_t offset : offsets) {
        lowerHalf.passed(offset);
        upperHalf.passed(offset);
        file.release(offset, offset + 3 * 4096 + 1);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), content)
            << "after releasing around " << offset;
    }
    EXPECT_EQ(readFile(dir / "table.dbf"), content);
}

TEST(MappedFile, ScatteredReadsGiveBackTheirPagesWhichReadBackUnchanged) {
    TempDir dir;
    std::string content(32u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
    writeFile(dir / "memo.dbt", content);

    // Memos read back to front, as records may point; front to back, as a
    // walk mostly reads; from both halves in turn, as two parts walked at
    // once read.
    constexpr std::size_t kMemo = 3000;
    const std::size_t memos = content.size() / kMemo;
    const std::size_t half = memos / 2;
    const std::vector<std::pair<const char*, std::function<std::size_t(std::size_t)>>> orders = {
        {"back to front", [&](std::size_t n) { return memos - 1 - n; }},
        {"front to back", [](std::size_t n) { return n; }},
        {"two halves", [&](std::size_t n) { return n % 2 ? half + n / 2 : n / 2; }},
    };
    for (const auto& [name, memoAt] : orders) {
        SCOPED_TRACE(name);
        const engine::MappedFile file((dir / "memo.dbt").string());
        const engine::ScatteredReads reads(file);
        std::size_t sum = 0;
        for (std::size_t n = 0; n < memos; ++n) {
            const std::size_t at = memoAt(n) * kMemo;
            for (std::size_t i = at; i < at + kMemo; i += 512) sum += file.data()[i];
            reads.read(at, kMemo);
        }
        EXPECT_GT(sum, 0u);
        EXPECT_LT(residentKbOfMappings(dir / "memo.dbt"), std::size_t{16} << 10) << "KB of the 32 MB file still in memory";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), content);
    }
}

// A walk over a small file keeps its pages until the file is closed (the
// next walk over it would only map them in again); a large file's passed
// pages go.
TEST(MappedFile, OnlyAFileOfSeveralMegabytesGivesBackThePagesPassed) {
    TempDir dir;
    for (const auto& [megabytes, kept] : {std::pair{1u, true}, {7u, true}, {24u, false}}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const std::filesystem::path path = dir / ("table" + std::to_string(megabytes) + ".db");
        writeFile(path, std::string(megabytes << 20, 'x'));
        const engine::MappedFile file(path.string());
        engine::PassedPages passed(file, 0);
        std::size_t sum = 0;
        for (std::size_t at = 0; at < file.size(); at += 4096) {
            sum += file.data()[at];
            passed.passed(at);
        }
        passed.ended(file.size());
        EXPECT_EQ(sum, (file.size() / 4096) * 'x');
        if (kept)
            EXPECT_GT(residentKbOfMappings(path), std::size_t{megabytes} << 9) << "KB still in memory";
        else
            EXPECT_LT(residentKbOfMappings(path), std::size_t{16} << 10) << "KB still in memory";
    }
}
