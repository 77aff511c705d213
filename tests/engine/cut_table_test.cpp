// Tables cut short by another program after they were opened, before their
// walk and in its middle, walked in order and in parts on several threads:
// every driver that reads its files mapped must fail naming the file that
// was cut, never end the process with SIGBUS nor publish the zeros a cut
// reads as. A SIGBUS that is not ours keeps its default action.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/mapped_file.h"
#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace px = testing_support::paradox;

namespace {

constexpr int kRecords = 4000;

// The record's text: a different one for every record, so zeros would show.
std::string recordText(int i, std::size_t width) {
    std::string text = "record " + std::to_string(i) + " ";
    text.resize(width, static_cast<char>('a' + i % 26));
    return text;
}

// A table on disk and the one of its files the test cuts.
struct CutTable {
    fs::path table;
    fs::path cut;
    std::string role;
    bool walksInParts;
};

CutTable dbaseTable(const TempDir& dir) {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 99}};
    for (int i = 0; i < kRecords; ++i) definition.records.push_back(dbfRecord({recordText(i, 99)}));
    writeFile(dir / "t.dbf", buildDbf(definition));
    return {dir / "t.dbf", dir / "t.dbf", "table file", true};
}

CutTable paradoxTable(const TempDir& dir) {
    px::TableSpec definition;
    definition.fields = {{0x01, 60, "NAME"}};
    constexpr int kPerBlock = 16;  // (1024 - 6) / 60 records fill a 1 KB block
    for (int i = 0; i < kRecords; ++i) {
        if (i % kPerBlock == 0) definition.blocks.emplace_back();
        definition.blocks.back().push_back(px::alpha(recordText(i, 60), 60));
    }
    writeFile(dir / "t.db", px::buildTable(definition));
    return {dir / "t.db", dir / "t.db", "table file", true};
}

CutTable textTable(const TempDir& dir) {
    std::string lines;
    for (int i = 0; i < kRecords; ++i) lines += recordText(i, 99) + "\r\n";
    writeFile(dir / "t.txt", lines);
    writeFile(dir / "t.sch", "[T]\nFILETYPE=FIXED\nField1=NAME,CHAR,99,0,0\n");
    return {dir / "t.txt", dir / "t.txt", "table file", false};
}

// A FoxPro table whose records point at memos spread over its memo file.
CutTable memoTable(const TempDir& dir) {
    constexpr std::size_t kBlock = 64;
    std::string fpt(512, '\0');
    fpt[7] = static_cast<char>(kBlock);
    DbfLayout definition;
    definition.version = 0xF5;
    definition.fields = {{"NOTE", 'M', 10}};
    for (int i = 0; i < kRecords; ++i) {
        const std::size_t block = fpt.size() / kBlock;
        std::string memo(kBlock, '\0');
        memo[3] = 1;                       // text
        memo[7] = static_cast<char>(20);   // its length
        fpt += memo;
        std::string pointer = std::to_string(block);
        definition.records.push_back(dbfRecord({std::string(10 - pointer.size(), ' ') + pointer}));
    }
    writeFile(dir / "t.dbf", buildDbf(definition));
    writeFile(dir / "t.fpt", fpt);
    return {dir / "t.dbf", dir / "t.fpt", "memo file", true};
}

struct Case {
    const char* name;
    std::function<CutTable(const TempDir&)> write;
};

const Case kCases[] = {
    {"dBASE", dbaseTable},
    {"Paradox", paradoxTable},
    {"text table", textTable},
    {"FoxPro memo", memoTable},
};

// Lengths to cut the file to: past the first pages, so that reads further
// on fault; and one byte short, a cut inside the last page that reads as a
// zero without any fault.
std::vector<std::size_t> cutLengths(std::size_t size) { return {size / 4 + 100, size - 1}; }

const page::PartPlan kInOrder{1, 4096, 0};
const page::PartPlan kInParts{3, 37, 0};

std::string cutMessage(const CutTable& t) {
    return "The " + t.role + " was cut short by another program while it was being read.\nTable: " + t.cut.string();
}

// Runs `walk` and expects it to fail with the cut of `t`.
void expectCutError(const CutTable& t, const std::function<void()>& walk) {
    try {
        walk();
        ADD_FAILURE() << "the walk over the cut file ended without an error";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::FileCut);
        EXPECT_EQ(std::string(e.what()), cutMessage(t));
    }
}

}  // namespace

TEST(CutTable, CutAfterOpeningFailsTheWalkInOrderAndInParts) {
    for (const Case& c : kCases) {
        TempDir dir;
        const CutTable t = c.write(dir);
        for (const std::size_t length : cutLengths(fs::file_size(t.cut))) {
            for (const page::PartPlan& plan : {kInOrder, kInParts}) {
                if (plan.parts.threads > 1 && !t.walksInParts) continue;
                SCOPED_TRACE(std::string(c.name) + ", cut to " + std::to_string(length) + " bytes, " +
                             (plan.parts.threads > 1 ? "in parts" : "in order"));
                const std::string whole = readFile(t.cut);
                engine::TTable table;
                table.SetTableName(t.table.string());
                table.Open();
                fs::resize_file(t.cut, length);
                expectCutError(t, [&] { page::buildPage(table, page::RegionalSettings::fallback(), {}, plan); });
                table.Close();
                writeFile(t.cut, whole);
            }
        }
    }
}

TEST(CutTable, CutWhileWalkingFailsBeforeTheWalkEnds) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CutTable t = c.write(dir);
        engine::TTable table;
        table.SetTableName(t.table.string());
        table.Open();
        for (int i = 0; i < 100; ++i) {
            ASSERT_FALSE(table.Eof());
            table.Fields(0).GetValue();
            table.Next();
        }
        fs::resize_file(t.cut, fs::file_size(t.cut) / 2);
        expectCutError(t, [&] {
            for (; !table.Eof(); table.Next()) table.Fields(0).GetValue();
        });
    }
}

TEST(CutTable, SigbusOutsideTheEnginesMappingsKeepsItsDefaultAction) {
    TempDir dir;
    writeFile(dir / "guarded", std::string(3 * 4096, 'g'));
    writeFile(dir / "other", std::string(3 * 4096, 'o'));
    const auto readPastTheCut = [&] {
        const engine::MappedFile guarded((dir / "guarded").string());  // the handler is in place
        void* mapped = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, ::open((dir / "other").c_str(), O_RDONLY), 0);
        if (mapped == MAP_FAILED || ::truncate((dir / "other").c_str(), 0) != 0) std::_Exit(2);
        std::fprintf(stderr, "read %d\n", static_cast<const volatile char*>(mapped)[2 * 4096]);
        std::_Exit(0);
    };
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler came before ours: it reports the fault and exits.
    EXPECT_EXIT(readPastTheCut(), testing::ExitedWithCode(1), "BUS");
#elif defined(__SANITIZE_THREAD__)
    // The same, with the thread sanitizer's exit status.
    EXPECT_EXIT(readPastTheCut(), testing::ExitedWithCode(66), "BUS");
#else
    EXPECT_EXIT(readPastTheCut(), testing::KilledBySignal(SIGBUS), "");
#endif
}
