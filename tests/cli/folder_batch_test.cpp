// -d with folders: a tree of tables, companions, damage and files that are
// no tables becomes a mirrored tree of pages, with a count at the end and the
// exit status of the worst table; the site index and the report list them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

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
        const ToolRun run = callTool({"-j", jobs, "-d", dir / "out", dir / "tree"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "4 tables: 4 published, 0 salvaged, 0 failed, 17 companion files skipped, "
                           "1 other file skipped\n");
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

std::string cutTable() {
    std::string cut = singleValueDbf("D1");
    putLe32(cut, kDbfRecordCountOffset, 5);
    return cut;
}

std::string encryptedTable() {
    std::string encrypted = paradox::singleValueTable("E1");
    putLe32(encrypted, paradox::at::kEncryption, 0x12345678);
    return encrypted;
}

TEST(FolderBatch, TheWorstTableDecidesTheExitStatusAndNoFailureStopsTheBatch) {
    const std::string cut = cutTable();
    const std::string encrypted = encryptedTable();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::pair<const char*, std::string>> extra;  // files added to the tree
        int exitCode;
        const char* summary;
    };
    const Case cases[] = {
        {"a damaged table", {}, {{"sub/cut.dbf", cut}}, 1, "5 tables: 4 published, 0 salvaged, 1 failed"},
        {"a damaged table salvaged", {"--salvage"}, {{"sub/cut.dbf", cut}}, 2,
         "5 tables: 4 published, 1 salvaged, 0 failed"},
        {"an encrypted table", {"--salvage"}, {{"sub/cut.dbf", cut}, {"locked.db", encrypted}}, 1,
         "6 tables: 4 published, 1 salvaged, 1 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeTree(dir / "tree");
        for (const auto& [name, bytes] : c.extra) writeFile(dir / "tree" / name, bytes);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-d", dir / "out", dir / "tree"});
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(std::string("\n") + c.summary + ", 17 companion files skipped, 1 other file skipped\n"),
                  std::string::npos)
            << run.err;
        for (const auto& page : kPages) EXPECT_TRUE(fs::exists(dir / "out" / page[0])) << page[0];
    }
}

namespace {

// The files below `root` but those below `except`.
std::map<std::string, std::string> filesOutside(const fs::path& root, const fs::path& except) {
    std::map<std::string, std::string> files = filesBelow(root);
    const std::string prefix = except.lexically_relative(root).string() + "/";
    std::erase_if(files, [&](const auto& file) { return file.first.rfind(prefix, 0) == 0; });
    return files;
}

// The targets of the links of a page, as written.
std::set<std::string> linkTargets(const std::string& page) {
    std::set<std::string> targets;
    const std::string open = "<a href=\"";
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
        at += open.size();
        targets.insert(page.substr(at, page.find('"', at) - at));
    }
    return targets;
}

}  // namespace

TEST(FolderBatch, TheIndexAndTheReportListEveryTableWithItsFactsAndNothingIsWrittenOutside) {
    TempDir dir;
    writeTree(dir / "tree");
    writeFile(dir / "tree" / "sub" / "cut.dbf", cutTable());
    writeFile(dir / "tree" / "locked.db", encryptedTable());
    // Its page would be the site index's name.
    writeFile(dir / "tree" / "index.dbf", singleValueDbf("I1"));
    const fs::path out = dir / "out";
    const auto before = filesOutside(dir.path(), out);
    const ToolRun run =
        callTool({"-j", "2", "--index", "--report=" + (out / "report.json").string(), "-d", out, dir / "tree"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(": index.html is the page of the site index; this table's page is index-2.html.\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(filesOutside(dir.path(), out) == before) << "nothing is written outside the folder of pages";

    struct Row {
        const char* path;  // below the tree
        const char* status;
        const char* format;
        const char* codePage;
        const char* page;     // below out; empty: none
        const char* message;  // a part of the only message; empty: none
    };
    const Row rows[] = {
        {"CUSTOMER.DB", "published", "Paradox 7", "windows-1252", "CUSTOMER.html", ""},
        {"goods.sch", "", "", "", "", ""},  // a companion: not listed
        {"goods.txt", "published", "Text table (fixed)", "cp850", "goods.html", ""},
        {"index.dbf", "published", "dBASE III", "windows-1251", "index-2.html", "this table's page is index-2.html"},
        {"locked.db", "failed", "", "", "", "password-protected"},
        {"readme.doc", "skipped", "", "", "", "Skipped: the file is no table."},
        {"sub/CUSTOMER.DB", "published", "Paradox 7", "windows-1252", "sub/CUSTOMER.html", ""},
        {"sub/cut.dbf", "failed", "", "", "", "truncated"},
        // Its .FPT and .CDX companions make it a FoxPro table.
        {"sub/deeper/memo.dbf", "published", "FoxPro", "windows-1251", "sub/deeper/memo.html", ""},
    };
    const nlohmann::json report = nlohmann::json::parse(readFile(out / "report.json"));
    std::map<std::string, nlohmann::json> listed;
    for (const nlohmann::json& entry : report)
        listed[fs::path(entry.at("path").get<std::string>()).lexically_relative(dir / "tree").string()] = entry;
    std::set<std::string> pages;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        if (!*row.status) {
            EXPECT_EQ(listed.count(row.path), 0u);
            continue;
        }
        ASSERT_EQ(listed.count(row.path), 1u);
        const nlohmann::json& entry = listed.at(row.path);
        EXPECT_EQ(entry.at("status"), row.status);
        EXPECT_EQ(entry.at("format"), *row.format ? nlohmann::json(row.format) : nlohmann::json());
        if (*row.codePage) {
            EXPECT_EQ(entry.at("code_page").at("name"), row.codePage);
        }
        if (*row.message) {
            ASSERT_EQ(entry.at("messages").size(), 1u);
            EXPECT_NE(entry.at("messages")[0].get<std::string>().find(row.message), std::string::npos);
        }
        if (!*row.page) {
            EXPECT_TRUE(entry.at("page").is_null());
            EXPECT_TRUE(entry.at("records").is_null());
            continue;
        }
        pages.insert(row.page);
        EXPECT_EQ(entry.at("page"), (out / row.page).string());
        EXPECT_EQ(entry.at("records"), 1);
        EXPECT_EQ(entry.at("fields"), 1);
        EXPECT_EQ(entry.at("page_bytes"), fs::file_size(out / row.page));
        EXPECT_EQ(entry.at("messages").empty(), !*row.message);
    }
    EXPECT_EQ(listed.size(), report.size()) << "each table once";
    EXPECT_EQ(report.size(), 8u);

    // The index links every page and nothing else, and names each failure's reason.
    const std::string index = readFile(out / "index.html");
    EXPECT_EQ(linkTargets(index), pages);
    for (const char* reason : {"password-protected", "truncated"}) EXPECT_NE(index.find(reason), std::string::npos);
}

// A folder or file the walk may not read would leave its tables out without
// a word: each is a failure, on stderr, in the report and in the index.
// Root reads everything, so the tool runs as another user.
TEST(FolderBatch, AFolderOrFileTheWalkCannotReadFailsTheRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    constexpr uid_t kOtherUser = 4242;
    TempDir dir;
    fs::create_directories(dir / "tree" / "closed");
    writeFile(dir / "tree" / "good.dbf", singleValueDbf("G1"));
    writeFile(dir / "tree" / "closed" / "hidden.dbf", singleValueDbf("H1"));
    writeFile(dir / "tree" / "locked.dbf", singleValueDbf("L1"));
    fs::create_directories(dir / "out");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir / "tree").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir / "tree" / "good.dbf").c_str(), 0644), 0);
    ASSERT_EQ(::chown((dir / "out").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod((dir / "tree" / "closed").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir / "tree" / "locked.dbf").c_str(), 0), 0);
    const ToolRun run = runToolAs(kOtherUser, "--index --report=" + quoted(dir / "out" / "report.json") + " -d " +
                                                  quoted(dir / "out") + " " + quoted(dir / "tree"));
    if (run.exitCode == 127) GTEST_SKIP() << "setpriv cannot be run: " << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string closed = (dir / "tree" / "closed").string() + ": The folder cannot be read: Permission denied";
    const std::string locked = (dir / "tree" / "locked.dbf").string() + ": The file cannot be read: Permission denied";
    EXPECT_EQ(run.err, "veltrano-publish: " + closed + "\nveltrano-publish: " + locked +
                           "\n3 tables: 1 published, 0 salvaged, 2 failed, 0 companion files skipped\n");
    const nlohmann::json report = nlohmann::json::parse(readFile(dir / "out" / "report.json"));
    ASSERT_EQ(report.size(), 3u) << report.dump();
    EXPECT_EQ(report[0].at("status"), "failed");
    EXPECT_EQ(report[0].at("messages"), nlohmann::json::array({closed}));
    EXPECT_EQ(report[1].at("status"), "published");
    EXPECT_EQ(report[2].at("status"), "failed");
    EXPECT_EQ(report[2].at("messages"), nlohmann::json::array({locked}));
    const std::string index = readFile(dir / "out" / "index.html");
    for (const char* shown : {"closed", "locked.dbf", "Permission denied"})
        EXPECT_NE(index.find(shown), std::string::npos) << shown;
}

// With several folders, the same path below two of them is told apart by
// the folder it was found in; with one, paths are shown below it.
TEST(FolderBatch, TheIndexNamesEachTableBelowTheFolderOperandItCameFrom) {
    TempDir dir;
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(dir / folder / "x");
        writeFile(dir / folder / "x" / "T.dbf", singleValueDbf(folder));
    }
    struct Case {
        const char* operands;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {"a", {"x/T.dbf"}},
        {"a b", {"a/x/T.dbf", "b/x/T.dbf"}},
        {"a/ b", {"a/x/T.dbf", "b/x/T.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        fs::remove_all(dir / "out");
        const ToolRun run = runTool(std::string("--index -d out ") + c.operands, "cd " + quoted(dir.path()));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string index = readFile(dir / "out" / "index.html");
        std::set<std::string> shown;
        const std::string open = "\">";
        for (std::size_t at = index.find("<a href="); at != std::string::npos; at = index.find("<a href=", at + 1)) {
            const std::size_t text = index.find(open, at) + open.size();
            shown.insert(index.substr(text, index.find("</a>", text) - text));
        }
        EXPECT_EQ(shown, c.shown) << index;
    }
}

// A message printed while the progress line is on a terminal starts a line of
// its own: the progress line is wiped first, then drawn again below it.
TEST(FolderBatch, SkippedFilesAreOneCountUnlessVerboseAndQuietLeavesOnlyErrors) {
    TempDir dir;
    writeTree(dir / "tree");
    writeFile(dir / "tree" / "sub" / "cut.dbf", cutTable());
    fs::create_directories(dir / "one");
    writeFile(dir / "one" / "t.dbf", singleValueDbf("A1"));
    const std::string skipped = "veltrano-publish: " + (dir / "tree" / "readme.doc").string() +
                                ": Skipped: the file is no table.\n";
    const std::string cut = "veltrano-publish: " + (dir / "tree" / "sub" / "cut.dbf").string() + ": ";
    const std::string summary = "5 tables: 4 published, 0 salvaged, 1 failed, 17 companion files skipped, "
                                "1 other file skipped\n";
    struct Case {
        const char* option;
        bool named, summarised;
    };
    for (const Case& c : {Case{nullptr, false, true}, Case{"-v", true, true}, Case{"--verbose", true, true},
                          Case{"-q", false, false}, Case{"--quiet", false, false}}) {
        SCOPED_TRACE(c.option ? c.option : "default");
        fs::remove_all(dir / "out");
        std::vector<std::string> arguments{"-j", "1", "-d", dir / "out", dir / "tree"};
        if (c.option) arguments.insert(arguments.begin(), c.option);
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.find(skipped) != std::string::npos, c.named) << run.err;
        EXPECT_EQ(run.err.ends_with(summary), c.summarised) << run.err;
        // The failure is told whatever the verbosity, as the only line under -q.
        EXPECT_TRUE(run.err.starts_with(cut) || run.err.find("\n" + cut) != std::string::npos) << run.err;
        if (!c.summarised) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
    const ToolRun one = callTool({"-d", dir / "out1", dir / "one"});
    EXPECT_EQ(one.err, "1 table: 1 published, 0 salvaged, 0 failed, 0 companion files skipped\n");
}

TEST(FolderBatch, MessagesNeverLandInTheProgressLine) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script (util-linux) is missing";
    TempDir dir;
    writeTree(dir / "tree");
    writeFile(dir / "tree" / "sub" / "cut.dbf", cutTable());
    // A table whose path is far longer than the terminal is wide.
    const fs::path deep = dir / "tree" / "a-folder-with-a-long-name" / "and-another-below-it";
    fs::create_directories(deep);
    writeFile(deep / "a-table-with-a-long-name-too.dbf", singleValueDbf("L1"));
    // `script` gives the tool a terminal of 50 columns and keeps what it
    // wrote there.
    const std::string tool = "stty cols 50; " + quoted(VELTRANO_CLI) + " -v -j 1 -d " + quoted(dir / "out") + " " +
                             quoted(dir / "tree");
    const std::string command =
        "script -qefc " + quoted(fs::path(tool)) + " " + quoted(dir / "screen") + " </dev/null >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command << " (the cut table fails)";
    const std::string screen = readFile(dir / "screen");
    ASSERT_NE(screen.find(" of 6: "), std::string::npos) << "the progress line was shown";
    ASSERT_NE(screen.find("long-name-too.dbf"), std::string::npos) << "the end of a long path stays in view";
    // Every status line (drawn after a wipe and left for the next one, not
    // ended as the lines of messages are) fits in 49 columns: it never
    // wraps into a trail of lines.
    std::size_t statusLines = 0;
    for (std::size_t at = screen.find("\r\033[K"); at != std::string::npos; at = screen.find("\r\033[K", at + 1)) {
        const std::size_t start = at + 4;
        const std::size_t end = std::min(screen.find('\r', start), screen.find('\n', start));
        // The terminal ends a line with "\r\n".
        if (end != std::string::npos && (screen[end] == '\n' || screen.compare(end, 2, "\r\n") == 0)) continue;
        const std::string drawn = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto characters = std::count_if(drawn.begin(), drawn.end(),
                                              [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
        EXPECT_LE(characters, 49) << drawn;
        ++statusLines;
    }
    EXPECT_GE(statusLines, 6u) << screen;
    ASSERT_NE(screen.find("truncated"), std::string::npos) << screen;
    std::size_t messages = 0;
    for (std::size_t at = screen.find("veltrano-publish: "); at != std::string::npos;
         at = screen.find("veltrano-publish: ", at + 1)) {
        ++messages;
        const std::size_t lineStart = screen.rfind('\n', at) == std::string::npos ? 0 : screen.rfind('\n', at) + 1;
        const std::string before = screen.substr(lineStart, at - lineStart);
        EXPECT_TRUE(before.empty() || before.ends_with("\r\033[K")) << "a message after " << before;
    }
    EXPECT_EQ(messages, 2u) << screen;
}
