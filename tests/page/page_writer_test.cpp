// Writing the page file: the bytes, replacing, and failures that must not
// cost the user the file that was there.
#include <gtest/gtest.h>
#include <unistd.h>

#include "page/page_errors.h"
#include "page/page_writer.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Fails one chosen step; everything else is the real file system.
class FailingOps : public page::FileOps {
public:
    // The step is fixed for the object's life, and each override checks it before or after handing
    // over to the real operation.
    enum class Step { Create, Write, Close, Rename } failAt;
    explicit FailingOps(Step s) : failAt(s) {}
    int createTemporary(const std::string& prefix, std::string& path) override {
        // Returns -1 without calling the base, so no temporary exists on disk in this case.
        return failAt == Step::Create ? -1 : FileOps::createTemporary(prefix, path);
    }
    long write(int fd, const char* data, std::size_t size) override {
        // A full disk: half the block goes through, then nothing.
        if (failAt != Step::Write) return FileOps::write(fd, data, size);
        // With the 31-byte page used below, the first call passes 15 bytes on and a further call
        // gets -1, so a partly filled temporary is left to be cleaned up.
        if (wrote_) return -1;
        wrote_ = true;
        return FileOps::write(fd, data, size / 2);
    }
    // The real close runs first, so the descriptor is released even when failure is reported.
    // Swapping the operands would leak it.
    bool close(int fd) override { return FileOps::close(fd) && failAt != Step::Close; }
    bool rename(const std::string& from, const std::string& to) override {
        // Here the step is checked first: a real rename would already have replaced the old page.
        return failAt != Step::Rename && FileOps::rename(from, to);
    }

private:
    bool wrote_ = false;
};

// Sorted because directory iteration has no set order. A temporary left in the folder shows up as
// an extra name.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(PageWriter, ReplacesALongerFileExactly) {
    TempDir dir;
    // The old file is 10000 bytes and the new page 5, so overwriting without truncation would
    // leave a tail of x.
    writeFile(dir / "p.html", std::string(10000, 'x'));
    page::writePageFile(std::string_view("<p>\r\n"), (dir / "p.html").string());
    EXPECT_EQ(readFile(dir / "p.html"), "<p>\r\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.html"});
}

TEST(PageWriter, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case { FailingOps::Step step; const char* message; };
    for (const Case c : {Case{FailingOps::Step::Create, "Cannot create file "},
                         Case{FailingOps::Step::Write, "Stream write error"},
                         Case{FailingOps::Step::Close, "Stream write error"},
                         Case{FailingOps::Step::Rename, "Cannot create file "}}) {
        TempDir dir;
        const std::string name = (dir / "p.html").string();
        writeFile(name, "old page");
        FailingOps ops(c.step);
        std::string expected = c.message;
        // A message ending in a space is a prefix that the chosen path completes; the write errors
        // carry no path.
        if (expected.back() == ' ') expected += name;
        try {
            page::writePageFile(std::string_view("new page, long enough to be cut"), name, ops);
            // Not fatal, so the old file and the folder are still checked below.
            ADD_FAILURE() << "expected a failure for " << c.message;
        } catch (const vel::Exception& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(readFile(name), "old page");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.html"});
    }
}

TEST(PageWriter, MissingFolderNamesTheChosenPath) {
    TempDir dir;
    const std::string name = (dir / "no" / "such" / "p.html").string();
    try {
        page::writePageFile(std::string_view("x"), name);
        FAIL();
    } catch (const page::EFCreateError& e) {
        // The message must give the path the user chose, not that of a temporary beside it.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + name);
    }
}

TEST(PageWriter, ReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    TempDir dir;
    writeFile(dir / "p.html", "old");
    // Only the file is read-only. Its folder stays writable, so a bare rename would succeed, and
    // the refusal has to come from looking at the file itself.
    fs::permissions(dir / "p.html", fs::perms::owner_read);
    EXPECT_THROW(page::writePageFile(std::string_view("new"), (dir / "p.html").string()), page::EFCreateError);
    EXPECT_EQ(readFile(dir / "p.html"), "old");
}

TEST(PageWriter, SymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "p.html", "old");
    // The relative target is resolved from the link's own folder, not the working directory.
    fs::create_symlink("real/p.html", dir / "link.html");
    page::writePageFile(std::string_view("new"), (dir / "link.html").string());
    // Renaming onto the link's own path would have turned it into a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(readFile(dir / "real" / "p.html"), "new");
    EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"p.html"});
}

TEST(PageWriter, KeepsTheModeOfTheReplacedFile) {
    TempDir dir;
    writeFile(dir / "p.html", "old");
    // Mode 0604 gives others more than the group, which a usual umask would not produce by chance.
    fs::permissions(dir / "p.html", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    page::writePageFile(std::string_view("new"), (dir / "p.html").string());
    EXPECT_EQ(fs::status(dir / "p.html").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

TEST(PageWriter, PageWrittenInPiecesReplacesTheFileOnlyOnCommit) {
    TempDir dir;
    const std::string name = (dir / "p.html").string();
    writeFile(name, "old page");
    {
        // A walk that fails half-way: the file goes without commit.
        page::PageFile file(name);
        file.write("first piece ");
        EXPECT_EQ(readFile(name), "old page");
    }
    // Leaving the block destroyed the uncommitted file, which must drop its piece and its
    // temporary.
    EXPECT_EQ(readFile(name), "old page");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.html"});

    page::PageFile file(name);
    // The empty piece must add nothing and must not end the page.
    for (const char* piece : {"<p>", "two ", "", "three</p>\r\n"}) file.write(piece);
    EXPECT_EQ(readFile(name), "old page");
    file.commit();
    EXPECT_EQ(readFile(name), "<p>two three</p>\r\n");
    // The object is still alive here, so the temporary has to be gone after commit itself, not
    // after destruction.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.html"});
}
