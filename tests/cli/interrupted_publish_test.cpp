// The command-line tool ended by a signal half-way through a page: the old
// page stays byte for byte, no temporary file is left, and the tool ends by
// the signal it was sent, as the shell expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Sends `signal` to a run of the tool caught in the middle of its page and
// checks what it leaves.
void interruptRun(const std::string& table, const fs::path& pages, int signal) {
    SCOPED_TRACE(::strsignal(signal));
    const fs::path page = pages / "p.html";
    const std::string before = readFile(page);
    const pid_t pid = startTool({{table, page.string()}, "/dev/null", {}});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(holdMidPage(pid, pages)) << "the run ended before it could be held: make the table bigger";
    int status = 0;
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
        writeFile(table, slowTable());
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
