// The command-line tool as a user runs it: exit codes, messages on stderr,
// and pages written where asked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "support/test_support.h"

using namespace testing_support;

namespace {

struct Result {
    int exitCode = -1;
    std::string out, err;
};

Result runCli(const std::string& arguments) {
    TempDir dir;
    const std::string command = std::string(VELTRANO_CLI) + " " + arguments + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string();
    const int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir / "out");
    r.err = readFile(dir / "err");
    return r;
}

}  // namespace

TEST(Cli, HelpAndVersion) {
    const Result help = runCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("veltrano-publish [--table NAME] TABLE PAGE"), std::string::npos);
    const Result version = runCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "veltrano-publish 1.0.0.0\n");
}

TEST(Cli, WrongUsageShowsTheUsage) {
    for (const char* args : {"", "only-one.dbf", "--bogus a b", "-d"}) {
        const Result r = runCli(args);
        EXPECT_EQ(r.exitCode, 64) << args;
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << args;
    }
}

TEST(Cli, MissingTableFailsWithTheEngineMessageAndWritesNothing) {
    TempDir dir;
    const std::string table = (dir / "nosuch.dbf").string();
    const Result r = runCli(table + " " + (dir / "p.html").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "veltrano-publish: The table file does not exist.\nTable: " + table + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));
}
