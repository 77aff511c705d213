#include "support/tool_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/tool.h"
#include "support/dbf_builder.h"
#include "support/test_support.h"

namespace testing_support {

std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    for (const char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

namespace {

// Points standard output and standard error at files for its lifetime.
class CaughtOutput {
public:
    CaughtOutput(const std::filesystem::path& out, const std::filesystem::path& err) {
        std::fflush(stdout);
        std::fflush(stderr);
        divert(STDOUT_FILENO, out, savedOut_);
        divert(STDERR_FILENO, err, savedErr_);
    }
    ~CaughtOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
    }
    CaughtOutput(const CaughtOutput&) = delete;
    CaughtOutput& operator=(const CaughtOutput&) = delete;

private:
    static void divert(int fd, const std::filesystem::path& file, int& saved) {
        saved = ::dup(fd);
        const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saved < 0 || to < 0 || ::dup2(to, fd) < 0) std::abort();
        ::close(to);
    }

    int savedOut_ = -1;
    int savedErr_ = -1;
};

}  // namespace

ToolRun callTool(const std::vector<std::string>& arguments) {
    const TempDir dir;
    std::vector<std::string> words = {"veltrano-publish"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ToolRun run;
    {
        const CaughtOutput caught(dir / "out", dir / "err");
        cli::CommandLine line;
        const std::optional<int> refused = cli::readCommandLine(static_cast<int>(words.size()), argv.data(), line);
        run.exitCode = refused ? *refused : cli::runTool(line);
    }
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

namespace {

ToolRun runToolThrough(std::string_view before, std::string_view wrapper, std::string_view arguments) {
    const TempDir dir;
    std::string command(before);
    if (!command.empty()) command += "; ";
    // The arguments come last, so that a redirection among them wins.
    command += std::string(wrapper) + quoted(VELTRANO_CLI) + " >" + quoted(dir / "out") + " 2>" + quoted(dir / "err") +
               " " + std::string(arguments);
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

}  // namespace

ToolRun runTool(std::string_view arguments, std::string_view before) { return runToolThrough(before, {}, arguments); }

ToolRun runToolAs(uid_t user, std::string_view arguments) {
    const std::string id = std::to_string(user);
    return runToolThrough({}, "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups ", arguments);
}

namespace fs = std::filesystem;

std::string slowTable() {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 20}, {"QTY", 'N', 8}, {"NOTE", 'C', 40}};
    const std::string record = dbfRecord({"Name of the goods   ", "    1234", std::string(40, 'n')});
    definition.records.assign(400000, record);
    return buildDbf(definition);
}

pid_t startTool(const ToolStart& start) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    std::string tool = VELTRANO_CLI;
    std::vector<std::string> arguments = start.arguments;
    std::vector<char*> argv = {tool.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errors = start.errors.string();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (start.addressSpace) {
        const rlimit cap{*start.addressSpace, *start.addressSpace};
        ::setrlimit(RLIMIT_AS, &cap);
    }
    const int out = ::open("/dev/null", O_WRONLY);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
}

namespace {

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

}  // namespace

bool holdMidPage(pid_t pid, const fs::path& folder) {
    if (!waitForPageInProgress(pid, folder)) return false;
    ::kill(pid, SIGSTOP);
    int status = 0;
    return ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
