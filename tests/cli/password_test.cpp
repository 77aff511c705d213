// The password of encrypted tables in the tool: --password asks on the
// terminal without echo and puts the terminal back however the tool ends,
// --password-file reads a file's first line; and the password appears in
// nothing the tool or the engine writes, says or hands a child process.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/secret.h"
#include "engine/table_file.h"
#include "engine/ttable.h"
#include "support/child_processes.h"
#include "support/encrypted_paradox_table.h"
#include "support/locked_access_database.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// Distinctive, so that finding it anywhere can only mean a leak.
constexpr const char* kPassword = "Quartz-Zebra-4711";

fs::path encryptedTable(const TempDir& dir) {
    const fs::path path = dir / "locked.db";
    writeEncryptedTable(path, kPassword, sampleRows(Encryption::Afterwards), Encryption::Afterwards);
    return path;
}

bool holdsPassword(std::string_view bytes) { return bytes.find(kPassword) != std::string_view::npos; }

// Every file below `folder` that holds the password.
std::vector<std::string> filesHoldingPassword(const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && holdsPassword(readFile(entry.path()))) found.push_back(entry.path().string());
    return found;
}

TEST(PasswordFile, FirstLineOpensTheTable) {
    TempDir dir;
    const fs::path table = encryptedTable(dir);
    struct Case {
        std::string contents;
        int exitCode;
        const char* says;  // on stderr; null: nothing
    };
    const std::string password = kPassword;
    const Case cases[] = {
        {password + "\n", 0, nullptr},
        {password, 0, nullptr},                              // no line end
        {password + "\r\nthe second line\n", 0, nullptr},    // a Windows line end
        {password + "x\n", 1, "The password given does not open the table"},
        {"\n" + password + "\n", 64, "holds no password on its first line"},
        {"", 64, "holds no password on its first line"},
        {std::string(2000, 'p') + "\n", 64, "longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 40));
        const fs::path file = dir / "password.txt";
        writeFile(file, c.contents);
        fs::remove(dir / "page.html");
        const ToolRun run = callTool({"--password-file=" + file.string(), table.string(), (dir / "page.html").string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.says) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir / "page.html"));
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_NE(readFile(dir / "page.html").find("Row 400"), std::string::npos);
        }
        EXPECT_FALSE(holdsPassword(run.err));
    }
    const ToolRun missing = callTool({"--password-file=" + (dir / "none.txt").string(), table.string(), "-"});
    EXPECT_EQ(missing.exitCode, 64);
    EXPECT_NE(missing.err.find((dir / "none.txt").string() + "\" cannot be read: No such file"), std::string::npos)
        << missing.err;
}

// A password is never taken from the command line, and a word that might
// hold one is never repeated in a message.
TEST(PasswordOptions, RefuseAPasswordOnTheCommandLine) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{std::string("--password=") + kPassword, "t.db", "p.html"}, "--password takes no value"},
        {{std::string("--pass=") + kPassword, "t.db", "p.html"}, "unknown or ambiguous option --pass"},
        {{std::string("--passwort=") + kPassword, "t.db", "p.html"}, "unknown or ambiguous option --passwort"},
        {{"--password", "--password-file=f", "t.db", "p.html"}, "cannot both be given"},
        {{"--password-file=", "t.db", "p.html"}, "--password-file needs a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(holdsPassword(run.err)) << run.err;
    }
}

// An encrypted Access database, locked with the password.
fs::path encryptedDatabase(const TempDir& dir) {
    const fs::path path = dir / "locked.accdb";
    writeLockedDatabase(realTablesDir() / "mdb" / "ASampleDatabase.accdb", path, AccessLock::Agile, kPassword);
    return path;
}

// Every output of the tool, every message and every file it writes, for
// runs that open the encrypted `table` in `dir` with the password: none
// holds it. The CSV export holds `record`, so the runs did read the table.
void expectPasswordInNoOutput(const TempDir& dir, const fs::path& table, const std::string& record) {
    const fs::path file = dir / "password.txt";
    writeFile(file, std::string(kPassword) + "\n");
    const fs::path out = dir / "out";
    fs::create_directory(out);
    const std::string password = "--password-file=" + file.string();
    const std::vector<std::vector<std::string>> runs = {
        {password, table.string(), (out / "page.html").string()},
        {password, "--style=interactive", "--blobs=" + (out / "blobs").string(), table.string(),
         (out / "grid.html").string()},
        {password, "--format=csv", table.string(), (out / "t.csv").string()},
        {password, "--format=jsonl", table.string(), (out / "t.jsonl").string()},
        {password, "--format=sqlite", table.string(), (out / "t.sqlite").string()},
        {password, "--format=postgres", table.string(), (out / "t.sql").string()},
        {password, "--format=xlsx", table.string(), (out / "t.xlsx").string()},
        {password, "-v", "--index", "--report=" + (out / "report.json").string(), "-d", (out / "site").string(),
         table.string()},
        {password, "--list", "--report=" + (out / "list.json").string(), table.string()},
        {password, "--list", table.string()},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1]);
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(holdsPassword(run.out));
        EXPECT_FALSE(holdsPassword(run.err));
    }
    EXPECT_EQ(filesHoldingPassword(out), std::vector<std::string>());
    EXPECT_NE(readFile(out / "t.csv").find(record), std::string::npos);
}

TEST(PasswordFile, IsInNoOutputOfTheTool) {
    TempDir dir;
    expectPasswordInNoOutput(dir, encryptedTable(dir), "Row 400");
}

TEST(PasswordFile, IsInNoOutputOfTheToolForAnEncryptedAccessDatabase) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    expectPasswordInNoOutput(dir, encryptedDatabase(dir), "Asset");
}

// The Access reader is a child process: whatever the run's options hold, its
// command line and its environment never carry the password, not even for
// an encrypted database, whose pages it decrypts; nor does it keep a
// decrypted copy of the database in a file of any kind: the only file it
// holds open is the database.
TEST(Password, NeverReachesAChildProcess) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    engine::OpenOptions options;
    options.password = std::make_shared<const vel::Secret>(kPassword);
    std::vector<std::string> opened;  // whose readers may still wait for a request
    for (const fs::path& database : {realTablesDir() / "mdb" / "nwind.mdb", encryptedDatabase(dir)}) {
        SCOPED_TRACE(database.filename().string());
        opened.push_back(fs::canonical(database).string());
        const auto file = engine::TableFile::open(database.string(), engine::tableFormats(), options);
        engine::TTable table;
        table.SetTableFile(file);
        table.SetInnerTableName(database.extension() == ".mdb" ? "Customers" : "");
        table.Open();
        table.First();
        EXPECT_FALSE(table.Eof());
        const std::vector<ChildProcess> children = childProcesses(::getpid());
        ASSERT_FALSE(children.empty()) << "no reader process runs";
        for (const ChildProcess& child : children) {
            const fs::path proc = fs::path("/proc") / std::to_string(child.pid);
            EXPECT_FALSE(holdsPassword(readFile(proc / "cmdline"))) << child.name;
            EXPECT_FALSE(holdsPassword(readFile(proc / "environ"))) << child.name;
            for (const fs::directory_entry& fd : fs::directory_iterator(proc / "fd")) {
                std::error_code error;
                const std::string target = fs::read_symlink(fd.path(), error).string();
                if (error || target.front() != '/') continue;  // a socket, a pipe, gone meanwhile
                EXPECT_TRUE(std::count(opened.begin(), opened.end(), target) == 1 || target == "/dev/null")
                    << child.name << ": " << target;
            }
        }
    }
}

// The tool run on a terminal of its own (a pseudo-terminal this test holds
// the other side of), as a user runs it in a shell.
class TerminalRun {
public:
    explicit TerminalRun(const std::vector<std::string>& arguments, const char* program = VELTRANO_CLI) {
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // What the tool wrote on the terminal until it holds `text`, waiting at
    // most five seconds.
    bool waitFor(std::string_view text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (screen_.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) read();
        return screen_.find(text) != std::string::npos;
    }
    void type(std::string_view keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    // Whether the terminal shows what is typed now.
    bool echoes() const {
        termios settings{};
        return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // The exit code, or minus the signal that ended it.
    int wait() {
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            read();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended_ = true;
        while (read()) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    const std::string& screen() const { return screen_; }

private:
    bool read() {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(master_, &ready);
        timeval wait{0, 20000};
        if (::select(master_ + 1, &ready, nullptr, nullptr, &wait) <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        screen_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string screen_;
};

TEST(PasswordOnTerminal, IsAskedWithoutEchoAndOpensTheTable) {
    TempDir dir;
    const fs::path table = encryptedTable(dir);
    TerminalRun run({"--password", table.string(), (dir / "page.html").string()});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("Password of the encrypted tables: ")) << run.screen();
    EXPECT_FALSE(run.echoes());
    run.type(std::string(kPassword) + "\n");
    EXPECT_EQ(run.wait(), 0) << run.screen();
    EXPECT_TRUE(run.echoes());
    EXPECT_FALSE(holdsPassword(run.screen())) << run.screen();
    EXPECT_NE(readFile(dir / "page.html").find("Row 400"), std::string::npos);
}

// However the tool ends while it asks, the terminal shows what is typed again.
TEST(PasswordOnTerminal, TerminalIsPutBackWhenTheToolEnds) {
    TempDir dir;
    const fs::path table = encryptedTable(dir);
    const struct {
        const char* how;
        std::optional<int> signal;  // else: the input ends (Ctrl-D)
        int ending;
    } cases[] = {
        {"Ctrl-C", SIGINT, -SIGINT},
        {"a kill", SIGTERM, -SIGTERM},
        {"a hang-up", SIGHUP, -SIGHUP},
        {"Ctrl-D", std::nullopt, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TerminalRun run({"--password", table.string(), (dir / "page.html").string()});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitFor("Password of the encrypted tables: ")) << run.screen();
        ASSERT_FALSE(run.echoes());
        run.type("half a pass");
        if (c.signal)
            ::kill(run.pid(), *c.signal);
        else
            run.type("\x04\x04");
        EXPECT_EQ(run.wait(), c.ending) << run.screen();
        EXPECT_TRUE(run.echoes());
        EXPECT_FALSE(fs::exists(dir / "page.html"));
    }
}

// The state letter /proc gives process `pid` ('T': stopped).
char processState(pid_t pid) {
    const std::string stat = readFile(fs::path("/proc") / std::to_string(pid) / "stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Stopped while it asks (Ctrl-Z), the tool gives the shell its terminal back
// as it was; brought back (fg), it asks on without echo. The kernel stops no
// process whose group has no parent in its session, so a shell with job
// control runs it, as a user's does, and brings it back once the test has
// looked at the terminal.
TEST(PasswordOnTerminal, StoppedAndContinuedItAsksOnWithoutEcho) {
    TempDir dir;
    const fs::path table = encryptedTable(dir);
    const fs::path goOn = dir / "go-on";
    TerminalRun run({"-m", "-c",
                     std::string(VELTRANO_CLI) + " --password " + quoted(table) + " " + quoted(dir / "page.html") +
                         "; until [ -e " + quoted(goOn) + " ]; do sleep 0.02; done; fg; exit $?"},
                    "/bin/bash");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("Password of the encrypted tables: ")) << run.screen();
    const std::vector<ChildProcess> children = childProcesses(run.pid());
    ASSERT_EQ(children.size(), 1u);
    const pid_t tool = children.front().pid;
    ::kill(tool, SIGTSTP);
    for (int i = 0; i < 200 && processState(tool) != 'T'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(processState(tool), 'T') << run.screen();
    EXPECT_TRUE(run.echoes());
    writeFile(goOn, "");
    for (int i = 0; i < 200 && run.echoes(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(run.echoes());
    run.type(std::string(kPassword) + "\n");
    EXPECT_EQ(run.wait(), 0) << run.screen();
    EXPECT_FALSE(holdsPassword(run.screen()));
}

}  // namespace
