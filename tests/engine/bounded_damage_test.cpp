// Every real dBASE/FoxPro, Paradox and XML table cut at a spread of lengths
// and published in a child process whose memory and processor time are
// capped: each cut must give a page or an engine error naming the file. The
// cap catches what a test inside this process cannot see: an allocation
// sized from a count the file only claims, or a walk that never ends. (Access
// databases are cut by their own driver test; every libmdb call already runs
// in a child with a stall limit.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Far above what any sample table needs, far below what a count read from a
// damaged header could ask for. The sanitizer's own reservations exceed any
// address-space cap, so there only the time is capped (and it reports huge
// allocations itself).
constexpr rlim_t kMemoryCap = rlim_t{1} << 30;
constexpr rlim_t kCpuSecondsCap = 120;

std::vector<std::size_t> cutLengths(std::size_t size) {
    std::set<std::size_t> lengths = {0, 1, 2, 3, 4, 8, 16, 31, 32, 33, 48, 64, 67, 68, 69, 100, 128, 255, 256, 257,
                                     511, 512, 513, 1024, 2048, 2049, 4096, 4097, 8192};
    for (std::size_t i = 1; i < 16; ++i) lengths.insert(size * i / 16);
    lengths.insert(size - 1);
    std::vector<std::size_t> below;
    std::copy_if(lengths.begin(), lengths.end(), std::back_inserter(below), [&](std::size_t n) { return n < size; });
    return below;
}

// The table's companion files (memo, BLOB, schema) beside it, whatever their case.
std::vector<fs::path> companionsOf(const fs::path& table) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(table.parent_path())) {
        const fs::path& p = entry.path();
        if (p != table && p.stem() == table.stem() && p.extension().string().size() == 4) files.push_back(p);
    }
    return files;
}

// Runs in the child: publishes every cut of `table` from `dir`; a problem
// is written to `report` and ends the child with a non-zero status.
[[noreturn]] void publishCuts(const fs::path& table, const fs::path& dir, const fs::path& report) {
    rlimit cpu{kCpuSecondsCap, kCpuSecondsCap};
    setrlimit(RLIMIT_CPU, &cpu);
    if (!testing_support::sanitizedBuild()) {
        rlimit memory{kMemoryCap, kMemoryCap};
        setrlimit(RLIMIT_AS, &memory);
    }
    const auto fail = [&](const std::string& problem) {
        std::ofstream(report) << problem;
        _exit(1);
    };
    const std::string bytes = testing_support::readFile(table);
    const fs::path copy = dir / table.filename();
    for (const std::size_t length : cutLengths(bytes.size())) {
        const std::string where = "cut at " + std::to_string(length) + " bytes: ";
        try {
            fs::remove(copy);
            testing_support::writeFile(copy, std::string_view(bytes).substr(0, length));
            engine::TTable t;
            t.SetTableName(copy.string());
            t.Open();
            const page::PageLines lines = page::buildPage(t, {});
            if (lines.bytes().size() < 2 || !lines.bytes().ends_with("</HTML>\r\n")) fail(where + "page not closed");
        } catch (const engine::EDBEngineError& e) {
            if (std::string(e.what()).find("\nTable: " + copy.string()) == std::string::npos)
                fail(where + "engine error without the table's path: " + e.what());
        } catch (const std::exception& e) {
            fail(where + "not an engine error: " + e.what());
        }
    }
    _exit(0);
}

}  // namespace

TEST(BoundedDamage, EveryCutOfEveryRealTableGivesAPageOrAnEngineErrorWithinItsCaps) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<fs::path> tables;
    for (const char* extension : {".dbf", ".db", ".xml"}) {
        const auto found = testing_support::realTableFiles(extension);
        tables.insert(tables.end(), found.begin(), found.end());
    }
    ASSERT_GE(tables.size(), 80u);
    for (const fs::path& table : tables) {
        SCOPED_TRACE(fs::relative(table, testing_support::realTablesDir()).generic_string());
        testing_support::TempDir dir;
        for (const fs::path& companion : companionsOf(table)) fs::copy_file(companion, dir.path() / companion.filename());
        const fs::path report = dir / "report.txt";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) publishCuts(table, dir.path(), report);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            ADD_FAILURE() << "killed by signal " << WTERMSIG(status) << " (SIGXCPU " << SIGXCPU
                          << ": the time cap)";
        else
            EXPECT_EQ(WEXITSTATUS(status), 0) << testing_support::readFile(report);
    }
}
