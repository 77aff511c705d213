// -d with folders: a tree of tables, companions, damage and files that are
// no tables becomes a mirrored tree of pages, with a count at the end and the
// exit status of the worst table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Two CUSTOMER.DB in different folders, companions of every format, a text
// table, and a file that is no table.
void writeTree(const fs::path& root) {
    fs::create_directories(root / "sub" / "deeper");
    writeFile(root / "CUSTOMER.DB", paradox::singleValueTable("C1"));
    writeFile(root / "sub" / "CUSTOMER.DB", paradox::singleValueTable("C2"));
    writeFile(root / "sub" / "deeper" / "memo.dbf", singleValueDbf("M1"));
    writeFile(root / "goods.txt", "T1  \r\n");
    writeFile(root / "goods.sch", "[goods]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\nField1=NAME,CHAR,4,00,00\r\n");
    for (const char* companion : {"CUSTOMER.PX", "CUSTOMER.MB", "CUSTOMER.VAL", "CUSTOMER.X02", "CUSTOMER.YG0",
                                  "sub/CUSTOMER.TV", "sub/CUSTOMER.FAM", "sub/deeper/memo.DBT", "sub/deeper/memo.FPT",
                                  "sub/deeper/memo.CDX", "sub/deeper/memo.MDX", "sub/deeper/memo.NDX",
                                  "PDOXUSRS.LCK", "PDOXUSRS.NET", "db.ldb", "db.laccdb"})
        writeFile(root / companion, "companion");
    writeFile(root / "readme.doc", "not a table");
}

std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = readFile(entry.path());
    return files;
}

const char* const kPages[][2] = {{"CUSTOMER.html", "C1"},
                                 {"sub/CUSTOMER.html", "C2"},
                                 {"sub/deeper/memo.html", "M1"},
                                 {"goods.html", "T1"}};

}  // namespace

TEST(FolderBatch, ATreeBecomesAMirroredTreeOfPagesWhateverTheJobs) {
    TempDir dir;
    writeTree(dir / "tree");
    const auto before = filesBelow(dir.path());
    std::map<std::string, std::string> firstPages;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(dir / "out");
        const ToolRun run = runTool("-j " + std::string(jobs) + " -d " + quoted(dir / "out") + " " + quoted(dir / "tree"));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "veltrano-publish: " + (dir / "tree" / "readme.doc").string() +
                               ": Skipped: the file is no table.\n"
                               "4 tables: 4 published, 0 salvaged, 0 failed, 17 companion files skipped, "
                               "1 other files skipped\n");
        const auto pages = filesBelow(dir / "out");
        EXPECT_EQ(pages.size(), std::size(kPages));
        for (const auto& page : kPages) {
            ASSERT_TRUE(pages.count(page[0])) << page[0];
            EXPECT_NE(pages.at(page[0]).find(std::string("<td>") + page[1] + "</td>"), std::string::npos) << page[0];
        }
        if (firstPages.empty()) firstPages = pages;
        EXPECT_TRUE(pages == firstPages) << "one at a time and several at once give the same bytes";
        fs::remove_all(dir / "out");
        EXPECT_TRUE(filesBelow(dir.path()) == before) << "nothing is written outside the folder of pages";
    }
}

TEST(FolderBatch, TheWorstTableDecidesTheExitStatusAndNoFailureStopsTheBatch) {
    std::string cut = singleValueDbf("D1");
    putLe32(cut, kDbfRecordCountOffset, 5);
    std::string encrypted = paradox::singleValueTable("E1");
    putLe32(encrypted, paradox::at::kEncryption, 0x12345678);
    struct Case {
        const char* name;
        std::string options;
        std::vector<std::pair<const char*, std::string>> extra;  // files added to the tree
        int exitCode;
        const char* summary;
    };
    const Case cases[] = {
        {"a damaged table", "", {{"sub/cut.dbf", cut}}, 1, "5 tables: 4 published, 0 salvaged, 1 failed"},
        {"a damaged table salvaged", "--salvage ", {{"sub/cut.dbf", cut}}, 2,
         "5 tables: 4 published, 1 salvaged, 0 failed"},
        {"an encrypted table", "--salvage ", {{"sub/cut.dbf", cut}, {"locked.db", encrypted}}, 1,
         "6 tables: 4 published, 1 salvaged, 1 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeTree(dir / "tree");
        for (const auto& [name, bytes] : c.extra) writeFile(dir / "tree" / name, bytes);
        const ToolRun run = runTool(c.options + "-d " + quoted(dir / "out") + " " + quoted(dir / "tree"));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(std::string("\n") + c.summary + ", 17 companion files skipped, 1 other files skipped\n"),
                  std::string::npos)
            << run.err;
        for (const auto& page : kPages) EXPECT_TRUE(fs::exists(dir / "out" / page[0])) << page[0];
    }
}
