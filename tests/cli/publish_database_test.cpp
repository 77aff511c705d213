// veltrano-publish with Access databases: --table and -d, and the reader
// program the tool starts for them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/child_processes.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

// As the tool names them: without ".." steps.
std::filesystem::path mdb(const char* name) { return (realTablesDir() / "mdb" / name).lexically_normal(); }

// A copy of a real database cut after `size` bytes.
std::filesystem::path cutDatabase(const TempDir& dir, const char* name, std::size_t size) {
    const std::filesystem::path cut = dir / (std::string("cut-") + name);
    writeFile(cut, readFile(mdb(name)).substr(0, size));
    return cut;
}

// Starts `tool` (the tool or a copy of it) with `arguments`, without a
// shell: its standard error goes to `errors`, and its standard input and
// output are closed when `closed` says so.
pid_t startTool(const std::string& tool, std::vector<std::string> arguments, const std::filesystem::path& errors,
                bool closed = false) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (closed) {
        ::posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    arguments.insert(arguments.begin(), tool);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << tool;
    return pid;
}

// Waits for a tool started by startTool; its exit code, -1 after a signal.
int exitCodeOf(pid_t tool) {
    int status = 0;
    if (::waitpid(tool, &status, 0) != tool) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to `limit` for `pid`, a child of this process, to end.
bool reapedWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(PublishDatabase, FolderGetsOnePagePerTable) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const ToolRun o = callTool({"-d", dir.path(), mdb("testV1997.mdb"), mdb("ASampleDatabase.accdb"),
                               realTablesDir() / "xml" / "country.xml"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (const char* page : {"testV1997_Table1.html", "testV1997_Table2.html", "testV1997_Table3.html",
                             "testV1997_Table4.html", "ASampleDatabase_Asset Items.html", "country.html"})
        EXPECT_TRUE(std::filesystem::exists(dir / page)) << page;
    EXPECT_NE(readFile(dir / "testV1997_Table1.html").find("<td>abcdefg</td>"), std::string::npos);
}

TEST(PublishDatabase, TableOptionPicksOneTable) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    ToolRun o = callTool({"--table", "Orders", mdb("nwind.mdb"), dir / "orders.html"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(readFile(dir / "orders.html").find("<th>ShipName</th>"), std::string::npos);

    o = callTool({"--table", "Shippers", "-d", dir.path(), mdb("nwind.mdb")});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "nwind_Shippers.html"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nwind_Orders.html"));
}

TEST(PublishDatabase, TableChoiceErrors) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string errorStart;
    };
    for (const Case& c : {
             Case{{mdb("nwind.mdb"), dir / "p.html"}, 1,
                  "veltrano-publish: " + mdb("nwind.mdb").string() + ": The database holds several tables (Order Details, Orders, Products, Shippers, "
                  "Categories, Customers, Employees, Suppliers); the table to publish must be named."},
             Case{{"--table", "Nope", mdb("MyDB.mdb"), dir / "p.html"}, 1,
                  "veltrano-publish: " + mdb("MyDB.mdb").string() + ": The database has no table named \"Nope\"; its tables are Debtor, Loaner, "
                  "Status."},
             Case{{"--table", "X", realTablesDir() / "xml" / "country.xml", dir / "p.html"}, 1,
                  "veltrano-publish: " + (realTablesDir() / "xml" / "country.xml").lexically_normal().string() + ": The file is a single table and holds no table named \"X\"."},
             Case{{"--table"}, 64, "veltrano-publish: option --table needs a value\nTry 'veltrano-publish --help'.\n"},
         }) {
        SCOPED_TRACE(c.errorStart);
        const ToolRun o = callTool(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.err.substr(0, c.errorStart.size()), c.errorStart);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "p.html"));
}

// Every live row of a table whose stored count is stale is published, with
// or without --salvage, and stderr says so; the exports keep every digit of
// a Decimal (the oracle's 102030405060.654321, where the fixed-point form
// keeps four places) and write a Single as its shortest text.
TEST(PublishDatabase, CalculatedColumnsAndAStaleCountInTheExports) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::filesystem::path database = (realTablesDir() / "jackcess" / "calcFieldTestV2010.accdb").lexically_normal();
    for (const bool salvage : {false, true}) {
        std::vector<std::string> arguments = {"--format=csv", database, dir / "calc.csv"};
        if (salvage) arguments.insert(arguments.begin(), "--salvage");
        const ToolRun o = callTool(arguments);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.err, "veltrano-publish: " + database.string() +
                             ": its table definition counts 3 records, but its data pages hold 4: the count was "
                             "stale; all 4 are published.\n");
        const std::string csv = readFile(dir / "calc.csv");
        EXPECT_NE(csv.find("\n4,Test,User,\"User, Test\",Hockessin,10,100,8.3333,false,\"User, Test=User, Test\","
                           "1.92307692307692,100,true,102030405060.654321,102030405060.654321,1.27413e-10,"
                           "0.0000002787019289824216980830\r\n"),
                  std::string::npos)
            << csv;
    }
    const ToolRun nwind = callTool({"--format=csv", "--table=Order Details", mdb("nwind.mdb"), dir / "od.csv"});
    EXPECT_EQ(nwind.exitCode, 0) << nwind.err;
    EXPECT_NE(readFile(dir / "od.csv").find("\r\n10250,51,42.4,35,0.15\r\n"), std::string::npos);
}

namespace {

// The text `hex` spells in hexadecimal digits.
std::string fromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// Whether an exported JSON value is the oracle's text of it, in the forms
// mdbtools writes: booleans 1 and 0, dates with a blank for the 'T' and no
// milliseconds, a Replication ID as the hexadecimal of its text (short of
// a dash), a Single
// to about eight digits; a byte its code page leaves undefined as '?'.
bool sameAsOracle(const nlohmann::ordered_json& ours, const nlohmann::json& oracle) {
    if (oracle.is_null() || ours.is_null()) return oracle.is_null() && ours.is_null();
    const std::string dumped = oracle.get<std::string>();
    if (ours.is_boolean()) return dumped == (ours.get<bool>() ? "1" : "0");
    if (ours.is_number()) {
        const double value = ours.get<double>(), expected = std::stod(dumped);
        return value == expected || static_cast<float>(value) == static_cast<float>(expected);
    }
    std::string text = ours.get<std::string>();
    if (text.size() >= 19 && text[10] == 'T' && dumped.size() == 19 && dumped[10] == ' ')
        return text.substr(0, 10) + " " + text.substr(11, 8) == dumped;
    if (text.size() == 38 && text.front() == '{') {  // mdbtools leaves out the dash before the last group
        std::string guid = text;
        guid.erase(guid.rfind('-'), 1);
        return fromHex(dumped) == guid;
    }
    if (text.find_first_of("0123456789") != std::string::npos && text.find_first_not_of("-.0123456789") == std::string::npos)
        return std::stod(text) == std::stod(dumped);  // a decimal kept as text
    if (text.size() != dumped.size()) {
        for (const std::string_view undefined : {"\u0081", "\u008D", "\u008F", "\u0090", "\u009D"})
            for (std::size_t at; (at = text.find(undefined)) != std::string::npos;) text.replace(at, undefined.size(), "?");
    }
    return text == dumped;
}

}  // namespace

// The JSON Lines export of every table of the three databases with oracle
// dumps, value by value against them. Left out are only what the oracle
// (mdbtools) cannot know: its 1900-01-00 for dates before 1900, the
// Date/Time Extended column it does not read, and the calculated columns it
// reads from their wrapper (checked against their expressions in the
// engine's tests).
TEST(PublishDatabase, ExportsOfTheDumpedDatabasesAgreeWithTheirOracles) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::map<std::string, std::set<std::string>> unknownToTheOracle = {
        {"extDateTestV2019.accdb", {"DateExt"}},
        {"calcFieldTestV2010.accdb",
         {"LastFirst", "LastFirstLen", "MonthlySalary", "IsRich", "AllNames", "WeeklySalary", "SalaryTest", "BoolTest",
          "DecimalTest", "FloatTest", "BigNumTest"}},
        {"testIndexCodesV1997.mdb", {}}};
    std::size_t compared = 0;
    for (const auto& [database, leftOut] : unknownToTheOracle) {
        SCOPED_TRACE(database);
        const std::filesystem::path file = (realTablesDir() / "jackcess" / database).lexically_normal();
        const ToolRun o = callTool({"--format=jsonl", "-d", dir / "out", file});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const std::filesystem::path oracles = file.string() + ".oracle";
        for (const auto& entry : std::filesystem::directory_iterator(oracles)) {
            std::ifstream in(entry.path());
            const nlohmann::json oracle = nlohmann::json::parse(in);
            const std::string table = oracle.at("table");
            SCOPED_TRACE(table);
            std::ifstream lines(dir / "out" / (file.stem().string() + "_" + table + ".jsonl"));
            std::vector<nlohmann::ordered_json> records;  // in field order
            for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::ordered_json::parse(line));
            ASSERT_EQ(records.size(), oracle.at("records").size());
            for (std::size_t r = 0; r < records.size(); ++r) {
                const nlohmann::json& dumped = oracle.at("records")[r];
                std::size_t f = 0;
                ASSERT_EQ(records[r].size(), dumped.size());
                for (const auto& [name, value] : records[r].items()) {
                    const nlohmann::json& expected = dumped[f++];
                    if (leftOut.count(name) != 0) continue;
                    if (expected.is_string() && expected.get<std::string>().starts_with("1900-01-00")) continue;
                    EXPECT_TRUE(sameAsOracle(value, expected))
                        << "record " << r + 1 << " field " << name << ": " << value << ", oracle " << expected;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 3000U);
}

// libmdb loops for good on test2V2000.mdb cut after 32 pages. Killing the
// tool meanwhile must end the reader too, not leave it running at full CPU.
// This process adopts orphans (a subreaper), so it sees the reader end.
TEST(PublishDatabase, ReaderEndsWithAKilledTool) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::filesystem::path database = cutDatabase(dir, "test2V2000.mdb", 4096 * 32);
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t tool = startTool(VELTRANO_CLI, {"-d", dir.path().string(), database.string()}, dir / "stderr.txt");
    ASSERT_GT(tool, 0);

    std::vector<pid_t> readers;
    for (int tries = 0; readers.empty() && tries < 250; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        readers.clear();
        for (const ChildProcess& child : childProcesses(tool)) readers.push_back(child.pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the loop
    ::kill(tool, SIGKILL);
    EXPECT_EQ(exitCodeOf(tool), -1);
    ASSERT_EQ(readers.size(), 1U) << "the tool started no reader, or several";
    if (!reapedWithin(readers.front(), std::chrono::seconds(5))) {
        ::kill(readers.front(), SIGKILL);
        ::waitpid(readers.front(), nullptr, 0);
        FAIL() << "the reader outlived the tool";
    }
}

// Started with standard input and output closed (as by some service
// managers), the tool still reads a sound database and still names damage.
TEST(PublishDatabase, StandardStreamsClosed) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    const std::filesystem::path errors = dir / "stderr.txt";
    EXPECT_EQ(exitCodeOf(startTool(VELTRANO_CLI, {"--table", "Status", mdb("MyDB.mdb"), dir / "status.html"}, errors,
                                   true)),
              0)
        << readFile(errors);
    EXPECT_NE(readFile(dir / "status.html").find("<th>StatusCode</th>"), std::string::npos);

    const std::filesystem::path cut = cutDatabase(dir, "nwind.mdb", 2048 * 60);
    EXPECT_EQ(exitCodeOf(startTool(VELTRANO_CLI, {"--table", "Orders", cut, dir / "orders.html"}, errors, true)), 1);
    EXPECT_EQ(readFile(errors), "veltrano-publish: " + cut.string() +
                                    ": The table is damaged: table catalog (it counts 103 objects, but its pages "
                                    "hold 67).\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "orders.html"));
}

// A tool installed without its reader says what is missing and where it
// belongs.
TEST(PublishDatabase, MissingReaderIsNamed) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    std::filesystem::create_directory(dir / "bin");
    const std::filesystem::path lonelyTool = dir / "bin" / "veltrano-publish";
    std::filesystem::copy_file(VELTRANO_CLI, lonelyTool);
    const std::filesystem::path errors = dir / "stderr.txt";
    const pid_t tool = startTool(lonelyTool, {"--table", "Status", mdb("MyDB.mdb"), dir / "status.html"}, errors);
    EXPECT_EQ(exitCodeOf(tool), 1);
    EXPECT_EQ(readFile(errors), "veltrano-publish: " + mdb("MyDB.mdb").string() +
                                    ": The database reader veltrano-mdb-reader is not installed: it belongs in " +
                                    (dir / "bin").string() + " or " + (dir / "libexec" / "veltrano").string() + ".\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "status.html"));
}

// Databases are recognised and their tables listed before any is published;
// none is held open from then until its turn, so a folder of many more
// databases than the descriptors a process may have is published whole.
TEST(PublishDatabase, AFolderOfManyDatabasesNeedsNoDescriptorForEach) {
    SKIP_WITHOUT_REAL_TABLES();
    TempDir dir;
    std::filesystem::create_directory(dir / "dbs");
    constexpr int kDatabases = 40;
    for (int i = 0; i < kDatabases; ++i)
        std::filesystem::create_symlink(mdb("DateTestDatabase.mdb"), dir / "dbs" / ("d" + std::to_string(i) + ".mdb"));
    const ToolRun run = runTool("-j 1 -d " + quoted(dir / "out") + " " + quoted(dir / "dbs"), "ulimit -n 20");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "40 tables: 40 published, 0 salvaged, 0 failed, 0 companion files skipped\n");
}
