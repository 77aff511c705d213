// Runs of the command-line tool whose table fails it half-way: cut short by
// another program while it is read, or larger than the memory the tool may
// have. Each ends with exit status 1 and the engine's message naming the
// table, keeps the old page byte for byte and leaves no temporary; it never
// ends by a signal (SIGBUS, or the abort of an uncaught std::bad_alloc).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOldPage = "<p>the page of yesterday</p>\r\n";

// Bytes the tool has written so far (to its page; the rest is noise).
std::uint64_t bytesWritten(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

std::string oneLineOf(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = '|';
    return line;
}

// A data packet declaring this many fields, with two rows of one value each.
std::string widePacket(int fields) {
    std::string xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (int i = 0; i < fields; ++i)
        xml += "<FIELD attrname=\"F" + std::to_string(i) + "\" fieldtype=\"string\" WIDTH=\"20\"/>";
    return xml + "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW F0=\"a\"/><ROW F1=\"b\"/></ROWDATA></DATAPACKET>\n";
}

}  // namespace

TEST(FailingTable, TableCutWhileTheToolReadsItKeepsTheOldPage) {
    TempDir dir;
    const fs::path table = dir / "goods.dbf";
    const fs::path pages = dir / "pages";
    writeFile(table, slowTable());
    fs::create_directory(pages);
    writeFile(pages / "p.html", kOldPage);

    const pid_t pid = startTool({{table.string(), (pages / "p.html").string()}, dir / "stderr.txt", {}});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(holdMidPage(pid, pages)) << "the run ended before it could be held: make the table bigger";
    int status = 0;
    // The page is several times the table: a run held before writing half
    // the table's size has far to go in its walk.
    const std::uint64_t tableSize = fs::file_size(table);
    ASSERT_LT(bytesWritten(pid), tableSize / 2) << "the run was held too late: make the table bigger";
    fs::resize_file(table, tableSize / 2);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(dir / "stderr.txt"), "veltrano-publish: " + table.string() +
                                                ": The table file was cut short by another program while it was "
                                                "being read.\n");
    EXPECT_EQ(readFile(pages / "p.html"), kOldPage);
    EXPECT_EQ(entries(pages), std::vector<std::string>{"p.html"});
}

// Caps from too little to start the program up to enough to publish: every
// run either publishes the whole page or fails with a message and exit
// status 1; the caps in between fail at every step of the run (opening the
// file, parsing it, the fields, the page's buffers), most of them with the
// engine's message. (Where the C library cannot load a converter for lack
// of memory, it says only that it cannot convert the code page.) The caps
// count address space, and the collation library the tool links maps some
// 35 MB of data before anything is read.
TEST(FailingTable, ToolUnderAMemoryCapFailsWithAMessageOrPublishes) {
    if (sanitizedBuild()) GTEST_SKIP() << "the sanitizer reserves more address space than any cap allows";
    TempDir dir;
    const fs::path table = dir / "wide.xml";
    writeFile(table, widePacket(30000));
    const fs::path pages = dir / "pages";
    fs::create_directory(pages);
    const fs::path page = pages / "p.html";
    const std::string tooLittle =
        "veltrano-publish: " + table.string() + ": There is not enough memory to read the table.\n";

    std::set<int> outcomes;
    int toldTooLittle = 0;
    for (rlim_t megabytes = 8; megabytes <= 128; megabytes += 2) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        writeFile(page, kOldPage);
        const pid_t pid = startTool({{table.string(), page.string()}, dir / "stderr.txt", megabytes << 20});
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        const std::string errors = readFile(dir / "stderr.txt");
        const int code = WEXITSTATUS(status);
        // Too little even to load the program's libraries: the program never ran.
        if (code == 127 && errors.find("error while loading shared libraries") != std::string::npos) continue;
        outcomes.insert(code);
        if (code == 0) {
            EXPECT_TRUE(readFile(page).ends_with("</HTML>\r\n"));
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(errors.starts_with("veltrano-publish: ") && errors.find('\n') == errors.size() - 1)
                << oneLineOf(errors);
            toldTooLittle += errors == tooLittle;
            EXPECT_EQ(readFile(page), kOldPage);
        }
        EXPECT_EQ(entries(pages), std::vector<std::string>{"p.html"});
    }
    EXPECT_EQ(outcomes, (std::set<int>{0, 1})) << "the caps must reach from failing to publishing";
    EXPECT_GT(toldTooLittle, 0);
}
