// Every file the tool writes goes through one door: a failed table leaves
// no trace in the run's database, folders are never made through a link
// another user planted, a page in a folder the user may not write is
// rewritten in place, named temporaries a killed run left are removed by
// the next run (and no other file), and pipes, terminals and the shell's
// standard output are written straight through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A user other than the caller, for files of someone else's.
constexpr uid_t kOtherUser = 4242;

bool runsAsRoot() { return ::geteuid() == 0; }

// The rows of `query` on the database at `path`, each row's columns joined by '|'.
std::vector<std::string> query(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row += (i > 0 ? "|" : "") + std::string(text ? text : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// A dBASE table with a memo field whose last record points past the end
// of its memo file, so that it fails only once every other record is in.
void writeTableFailingAtItsLastRecord(const fs::path& table, std::size_t records, std::uint32_t textWidth) {
    DbfLayout definition;
    definition.version = 0x83;
    definition.fields = {{"T", 'C', textWidth}, {"M", 'M', 10}};
    definition.records.assign(records - 1, dbfRecord({std::string(textWidth, 'x'), "         1"}));
    definition.records.push_back(dbfRecord({std::string(textWidth, 'y'), "        99"}));
    writeFile(table, buildDbf(definition));
    std::string memo(512, '\0');
    memo += "memo\x1A\x1A";
    memo.resize(1024, '\0');
    fs::path memoFile = table;
    writeFile(memoFile.replace_extension(".dbt"), memo);
}

}  // namespace

TEST(OutputDoor, AFailedTableLeavesNothingOfItInTheRunsDatabase) {
    // 45,000 records of 1,500 bytes: more than the database's page cache
    // holds, so part of the failed table has gone to the file before it fails.
    struct Case {
        std::size_t records;
        std::uint32_t width;
    };
    for (const Case c : {Case{20, 10}, Case{45000, 1500}}) {
        SCOPED_TRACE(c.records);
        TempDir dir;
        fs::create_directories(dir / "in");
        writeFile(dir / "in" / "a.dbf", singleValueDbf("A1"));
        writeFile(dir / "in" / "b.dbf", singleValueDbf("B1"));
        writeFile(dir / "in" / "c.dbf", singleValueDbf("C1"));
        const std::string run = "--format=sqlite -d " + quoted(dir / "out") + " " + quoted(dir / "in");
        ASSERT_EQ(runTool(run).exitCode, 0);
        const fs::path database = dir / "out" / "tables.sqlite";
        ASSERT_EQ(query(database, "SELECT name FROM sqlite_master ORDER BY name"),
                  (std::vector<std::string>{"a", "b", "c", "veltrano_fields"}));

        writeTableFailingAtItsLastRecord(dir / "in" / "b.dbf", c.records, c.width);
        const ToolRun failed = runTool(run);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find("b.dbf: The memo file"), std::string::npos) << failed.err;
        EXPECT_EQ(query(database, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(query(database, "SELECT name FROM sqlite_master ORDER BY name"),
                  (std::vector<std::string>{"a", "c", "veltrano_fields"}));
        EXPECT_EQ(query(database, "SELECT DISTINCT table_name FROM veltrano_fields ORDER BY 1"),
                  (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(query(database, "SELECT * FROM a UNION ALL SELECT * FROM c"),
                  (std::vector<std::string>{"A1", "C1"}));
        EXPECT_LT(fs::file_size(database), 65536u) << "the failed table's pages are still in the file";
        EXPECT_EQ(fileNames(dir / "out"), std::vector<std::string>{"tables.sqlite"});
    }
}

TEST(OutputDoor, NoFolderIsMadeThroughALinkAnotherUserPlantedInASharedFolder) {
    if (!runsAsRoot()) GTEST_SKIP() << "needs root to plant a link as another user";
    TempDir dir;
    const fs::path shared = dir / "shared", victim = dir / "victim";
    fs::create_directories(shared);
    fs::create_directories(victim);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directory_symlink(victim, shared / "planted");
    ASSERT_EQ(::lchown((shared / "planted").c_str(), kOtherUser, kOtherUser), 0);
    writeFile(dir / "t.xml",
              R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
              R"(<FIELD attrname="P" fieldtype="bin.hex" SUBTYPE="Binary"/></FIELDS></METADATA>)"
              R"(<ROWDATA><ROW P="AAECAw=="/></ROWDATA></DATAPACKET>)");
    struct Case {
        const char* name;
        std::string arguments;
    };
    const std::string table = quoted(dir / "t.xml");
    for (const Case& c : {Case{"--blobs", "--format=csv --blobs=" + quoted(shared / "planted" / "bl" / "x") + " " +
                                              table + " " + quoted(dir / "t.csv")},
                          Case{"-d", "-d " + quoted(shared / "planted" / "out" / "x") + " " + table}}) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("The symbolic link " + (shared / "planted").string() +
                               " belongs to another user in the shared folder " + shared.string() +
                               " and is not followed."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(fileNames(victim), std::vector<std::string>{});
    }
    // The caller's own link is followed, and the BLOB files are made.
    fs::create_directory_symlink(victim, shared / "own");
    const ToolRun own = runTool("--format=csv --blobs=" + quoted(shared / "own" / "bl") + " " + table + " " +
                                quoted(dir / "t.csv"));
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_EQ(readFile(victim / "bl" / "t" / "P" / "1.bin"), std::string("\x00\x01\x02\x03", 4));
}

TEST(OutputDoor, APageInAFolderTheUserMayNotWriteIsRewrittenInPlace) {
    if (!runsAsRoot()) GTEST_SKIP() << "needs root to run the tool as another user";
    TempDir dir;
    const fs::path folder = dir / "pages", page = folder / "p.html";
    fs::create_directories(folder);
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    writeFile(page, std::string(100000, 'o'));
    fs::create_hard_link(page, folder / "link.html");
    ASSERT_EQ(::chown(page.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string tool = quoted(VELTRANO_CLI) + " " + quoted(dir / "t.dbf") + " ";
    const std::string asOther = "setpriv --reuid=" + std::to_string(kOtherUser) + " --regid=" +
                                std::to_string(kOtherUser) + " --clear-groups ";
    const fs::path err = dir / "err";
    const int status = std::system((asOther + tool + quoted(page) + " 2>" + quoted(err)).c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "setpriv cannot be run";
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(err);
    EXPECT_EQ(readFile(err), "veltrano-publish: " + page.string() +
                                 ": The folder may not be written to, so the file was rewritten in place, not "
                                 "replaced atomically.\n");
    const std::string written = readFile(page);
    EXPECT_NE(written.find("<td>A1</td>"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 9), "</HTML>\r\n");
    // The same file, written in place: its other name shows the new page too.
    EXPECT_EQ(readFile(folder / "link.html"), written);
    EXPECT_EQ(fileNames(folder), (std::vector<std::string>{"link.html", "p.html"}));

    // A new file there is still refused, with the system's reason.
    const int refused = std::system((asOther + tool + quoted(folder / "new.html") + " 2>" + quoted(err)).c_str());
    EXPECT_EQ(WEXITSTATUS(refused), 1);
    EXPECT_EQ(readFile(err), "veltrano-publish: " + (folder / "new.html").string() + ": Permission denied\n");
}

TEST(OutputDoor, TheNextRunRemovesTheTemporaryAKilledRunLeftAndNoOtherFile) {
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    writeFile(dir / "slow.dbf", slowTable());
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const pid_t pid = startTool({{"--format=sqlite", (dir / "slow.dbf").string(), (out / "t.sqlite").string()}, "/dev/null", {}});
    ASSERT_GT(pid, 0);
    // The database has its named temporary once its first table is under way.
    std::vector<std::string> left;
    for (int i = 0; i < 30000 && left.empty(); ++i) {
        left = fileNames(out);
        if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].rfind(".veltrano-", 0), 0u) << left[0];
    const std::string stale = left[0];

    // Names that only look alike, and temporaries that are not stale.
    writeFile(out / ".veltrano-abc12", "too short");
    writeFile(out / ".veltrano-abc_12", "not letters");
    writeFile(out / "veltrano-abc123", "no dot");
    writeFile(out / ".veltrano-Held01", "written by a live run");
    writeFile(out / ".veltrano-Twice1", "a file with another name");
    fs::create_hard_link(out / ".veltrano-Twice1", dir / "elsewhere");
    fs::create_symlink(dir / "t.dbf", out / ".veltrano-Link01");
    const int held = ::open((out / ".veltrano-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<std::string> kept = {".veltrano-Held01", ".veltrano-Link01", ".veltrano-Twice1", ".veltrano-abc12",
                                     ".veltrano-abc_12", "veltrano-abc123"};
    if (runsAsRoot()) {
        writeFile(out / ".veltrano-Other1", "another user's");
        ASSERT_EQ(::chown((out / ".veltrano-Other1").c_str(), kOtherUser, kOtherUser), 0);
        kept.insert(kept.begin() + 2, ".veltrano-Other1");
    }

    const ToolRun next = runTool("--format=sqlite " + quoted(dir / "t.dbf") + " " + quoted(out / "t.sqlite"));
    ::close(held);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    std::vector<std::string> expected = kept;
    expected.insert(expected.end() - 1, "t.sqlite");
    EXPECT_EQ(fileNames(out), expected);
    EXPECT_EQ(query(out / "t.sqlite", "SELECT * FROM t"), std::vector<std::string>{"A1"});
}

TEST(OutputDoor, PipesAndTerminalsAreWrittenStraightThrough) {
    TempDir dir;
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const ToolRun page = runTool(quoted(dir / "t.dbf") + " " + quoted(dir / "p.html"));
    ASSERT_EQ(page.exitCode, 0) << page.err;
    const std::string expected = readFile(dir / "p.html");
    const std::string tool = quoted(VELTRANO_CLI) + " " + quoted(dir / "t.dbf") + " ";
    const fs::path got = dir / "got", err = dir / "err";
    struct Case {
        const char* name;
        std::string command;  // bash
        std::string before = {};  // what `got` holds before the page
    };
    for (const Case& c : {Case{"/dev/stdout into a pipe", tool + "/dev/stdout | cat > " + quoted(got)},
                          Case{"/dev/stdout appended to a file", "echo earlier > " + quoted(got) + "; " + tool +
                                                                     "/dev/stdout >> " + quoted(got),
                               "earlier\n"},
                          Case{"a process substitution", tool + ">(cat > " + quoted(got) + "); wait $!"},
                          Case{"a named pipe", "mkfifo " + quoted(dir / "fifo") + "; timeout 30 cat " + quoted(dir / "fifo") +
                                                   " > " + quoted(got) + " & " + tool + quoted(dir / "fifo") +
                                                   "; wait $!"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(got);
        const int status =
            std::system(("bash -c " + testing_support::quoted("set -o pipefail; " + c.command) + " 2>" + quoted(err)).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(err);
        EXPECT_EQ(readFile(err), "");
        EXPECT_EQ(readFile(got), c.before + expected);
    }
    const ToolRun toNull = runTool(quoted(dir / "t.dbf") + " /dev/null");
    EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
    const ToolRun database = runTool("--format=sqlite " + quoted(dir / "t.dbf") + " /dev/null");
    EXPECT_EQ(database.exitCode, 1);
    EXPECT_EQ(database.err, "veltrano-publish: /dev/null: A database needs a regular file, and this one is not.\n");
    EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"err", "fifo", "got", "p.html", "t.dbf"}));
}
