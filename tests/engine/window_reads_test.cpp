// Reads through a thread's window on a file: whatever the order and the
// spacing of the reads, each gives the file's bytes, and no page of the
// file is mapped into the process for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/mapped_file.h"
#include "engine/window_reads.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

std::string patterned(std::size_t size, unsigned seed) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * seed + i / 4093) & 0xFF);
    return content;
}

std::string bytesAt(const engine::WindowReads& reads, std::uint64_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(reads.read(offset, size)), size);
}

// What the file holds there, with zeros past its end.
std::string expected(const std::string& content, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        if (offset + i < content.size()) bytes[i] = content[offset + i];
    return bytes;
}

}  // namespace

TEST(WindowReads, EveryOrderAndSpacingReadsTheFilesBytes) {
    TempDir dir;
    const std::string content = patterned((3u << 20) + 1234, 7);
    writeFile(dir / "memo.dbt", content);
    const engine::MappedFile file((dir / "memo.dbt").string(), "memo file");
    const engine::WindowReads reads(file);
    const std::size_t end = content.size();
    // Heads a few hundred bytes apart, then memos of 40 KB and 200 KB, then
    // close again; a memo far behind that many records share, between
    // them; back to front; reads across a page's end and past the file's.
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t at = 512; at < (1u << 20); at += 512 + (at % 7) * 512) offsets.push_back(at);
    for (std::uint64_t at = 1u << 20; at < (2u << 20); at += 40 << 10) offsets.insert(offsets.end(), {at, 512});
    for (std::uint64_t at = 2u << 20; at < end; at += 200 << 10) offsets.push_back(at);
    for (std::uint64_t at = end - 3000; at < end; at += 300) offsets.push_back(at);
    for (std::uint64_t at = end; at > 10000; at -= 9000) offsets.push_back(at - 10000);
    offsets.insert(offsets.end(), {4090, 4096 * 3 - 1, 0, end - 8, end - 3, end, end + 100});
    for (const std::uint64_t offset : offsets)
        for (const std::size_t size : {std::size_t{1}, std::size_t{8}, engine::WindowReads::kMostBytes})
            ASSERT_EQ(bytesAt(reads, offset, size), expected(content, offset, size)) << "at " << offset;
    EXPECT_EQ(residentKbOfMappings(dir / "memo.dbt"), 0u) << "KB of the file mapped in for the reads";
}

TEST(WindowReads, EachFileAndThreadReadsItsOwnBytes) {
    TempDir dir;
    const std::string first = patterned(1u << 20, 7);
    const std::string second = patterned(1u << 20, 13);
    writeFile(dir / "a.dbt", first);
    writeFile(dir / "b.dbt", second);
    const engine::MappedFile a((dir / "a.dbt").string()), b((dir / "b.dbt").string());
    // Two files read in turn on one thread, and objects made anew where
    // the last one was.
    const engine::WindowReads readsA(a), readsB(b);
    for (std::uint64_t at = 0; at < first.size(); at += 777) {
        ASSERT_EQ(bytesAt(readsA, at, 8), expected(first, at, 8));
        ASSERT_EQ(bytesAt(readsB, at, 8), expected(second, at, 8));
    }
    for (int round = 0; round < 4; ++round) {
        const auto reads = std::make_unique<engine::WindowReads>(round % 2 ? b : a);
        const std::string& content = round % 2 ? second : first;
        ASSERT_EQ(bytesAt(*reads, 100, 8), expected(content, 100, 8)) << "round " << round;
    }
    // Threads reading the two halves of one file at once.
    std::vector<std::string> failures(2);
    std::vector<std::thread> threads;
    for (std::size_t half = 0; half < 2; ++half)
        threads.emplace_back([&, half] {
            for (std::uint64_t at = half * first.size() / 2; at < (half + 1) * first.size() / 2; at += 301)
                if (bytesAt(readsA, at, 8) != expected(first, at, 8)) failures[half] = "at " + std::to_string(at);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<std::string>(2));
}
