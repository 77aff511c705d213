// The command-line tool ended by a signal half-way through a page: the old
// page stays byte for byte, no temporary file is left, and the tool ends by
// the signal it was sent, as the shell expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "support/dbf_builder.h"
#include "support/test_support.h"

extern char** environ;

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Enough records that publishing them takes a good part of a second.
std::string bigTable() {
    DbfSpec definition;
    definition.fields = {{"NAME", 'C', 20}, {"QTY", 'N', 8}, {"NOTE", 'C', 40}};
    const std::string record = dbfRecord({"Name of the goods   ", "    1234", std::string(40, 'n')});
    definition.records.assign(400000, record);
    return buildDbf(definition);
}

pid_t startTool(const std::string& table, const std::string& page) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string tool = VELTRANO_CLI;
    std::vector<char*> argv = {tool.data(), const_cast<char*>(table.c_str()), const_cast<char*>(page.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits until the tool holds a file open in `folder`: its page is being
// written. False when that never happens within a minute.
bool waitForPageInProgress(pid_t pid, const fs::path& folder) {
    const std::string prefix = folder.string() + "/";
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 60000; ++i) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator(descriptors, ec)) {
            const std::string target = fs::read_symlink(fd.path(), ec).string();
            if (!ec && target.rfind(prefix, 0) == 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// Sends `signal` to a run of the tool caught in the middle of its page and
// checks what it leaves.
void interruptRun(const std::string& table, const fs::path& pages, int signal) {
    SCOPED_TRACE(::strsignal(signal));
    const fs::path page = pages / "p.html";
    const std::string before = readFile(page);
    const pid_t pid = startTool(table, page.string());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForPageInProgress(pid, pages));
    // Held still, so that the signal surely comes before the page is done.
    ::kill(pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before it could be stopped: make the table bigger";
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_TRUE(readFile(page) == before);
    EXPECT_EQ(entries(pages), std::vector<std::string>{"p.html"});
}

struct PublishSetting {
    TempDir dir;
    std::string table = (dir / "goods.dbf").string();
    fs::path pages = dir / "pages";
    PublishSetting() {
        writeFile(table, bigTable());
        fs::create_directory(pages);
        writeFile(pages / "p.html", "<p>the page of yesterday</p>\r\n");
    }
};

}  // namespace

TEST(CliSignals, InterruptedRunKeepsTheOldPageAndLeavesNoTemporary) {
    PublishSetting run;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) interruptRun(run.table, run.pages, signal);
}

TEST(CliSignals, KilledRunLeavesNoTemporaryWhereTheFileSystemHasUnnamedFiles) {
    PublishSetting run;
    const int probe = ::open(run.pages.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system of " << run.pages << " makes no unnamed files";
    ::close(probe);
    interruptRun(run.table, run.pages, SIGKILL);
}
