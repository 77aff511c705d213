// Writing the page file: the bytes, replacing, and failures that must not
// cost the user the file that was there.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

#include "common/file_errors.h"
#include "common/output_file.h"
#include "common/stale_temporaries.h"
#include "common/temporary_cleanup.h"
#include "support/failing_file_ops.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Users other than the caller, for files of someone else's (only root can
// make those); each has a group of the same number.
constexpr uid_t kOtherUser = 4242;
// Differs from kOtherUser so that a test can have an owner who is neither root nor the caller, and
// a group number that is not the owner's.
constexpr uid_t kThirdUser = 4343;

// Runs `body` in a child process that has become `uid`; returns what `body`
// returned, or -1 when the child did not get that far.
int runAs(uid_t uid, const std::function<int()>& body) {
    // The child leaves through _exit on both paths, so it never returns into the copied test: no
    // destructor there removes the parent's folder, and no buffered output is printed twice.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. A failure of any of the three ends the child with 100, which is none of the
        // values the tests expect.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit status carries eight bits, so `body` should return 0 to 255. A child ended by a
    // signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writing "new" to `page`, as a child process can report it.
enum Outcome { kWritten = 0, kRefused = 1, kOtherFailure = 2 };

// An exception cannot cross from the child to the parent, so it is turned into a number here. The
// last handler also keeps an unexpected one from unwinding out of the child's `body`.
int writeNew(const fs::path& page) {
    try {
        vel::writeOutputFile(std::string_view("new"), page.string());
        return kWritten;
    } catch (const vel::EFCreateError&) {
        return kRefused;
    } catch (...) {
        return kOtherFailure;
    }
}

// Whether this process may hand files to other users and become them: root,
// where those user numbers exist (a user namespace may map none of them).
bool mayActAsOtherUsers() {
    if (::geteuid() != 0) return false;
    TempDir dir;
    writeFile(dir / "probe", "");
    // Being root is not proof enough, so a real change of owner is tried, with one number as the
    // user and the other as the group.
    return ::chown((dir / "probe").c_str(), kOtherUser, kThirdUser) == 0;
}
constexpr const char* kNeedsOtherUsers = "needs root, and other users' numbers, to make files of another user's";

// Hands a file, folder or link (not what it leads to) to another user.
void giveTo(const fs::path& path, uid_t owner) { ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path; }

}  // namespace

// The new text is far shorter than the old 10000 bytes, so any rest of the old file would show in
// the comparison. The "\r\n" must arrive as it is, without translation of line ends.
TEST(PageWriter, ReplacesALongerFileExactly) {
    TempDir dir;
    writeFile(dir / "p.html", std::string(10000, 'x'));
    vel::writeOutputFile(std::string_view("<p>\r\n"), (dir / "p.html").string());
    EXPECT_EQ(readFile(dir / "p.html"), "<p>\r\n");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
}

TEST(PageWriter, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case { FailingOps::Step step; const char* message; };
    // With `named` the operations make the writer use a temporary file that has a name in the
    // folder; otherwise the temporary has no name until it is linked in.
    for (const bool named : {false, true})
    for (const Case c : {Case{FailingOps::Step::Create, "Cannot create file "},
                         Case{FailingOps::Step::Write, "Stream write error"},
                         Case{FailingOps::Step::Flush, "Stream write error"},
                         Case{FailingOps::Step::Link, "Cannot create file "},
                         Case{FailingOps::Step::Close, "Stream write error"},
                         Case{FailingOps::Step::Rename, "Cannot create file "}}) {
        if (named && c.step == FailingOps::Step::Link) continue;  // a named temporary is never linked
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        TempDir dir;
        const std::string name = (dir / "p.html").string();
        writeFile(name, "old page");
        FailingOps ops(c.step, named);
        std::string expected = c.message;
        // A message that ends in a blank is a beginning, to be completed with the path: "Cannot
        // create file " becomes "Cannot create file " and the page's full name. The write errors
        // carry no path.
        if (expected.back() == ' ') expected += name;
        try {
            vel::writeOutputFile(std::string_view("new page, long enough to be cut"), name, ops);
            ADD_FAILURE() << "expected a failure for " << c.message;
        } catch (const vel::Exception& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(readFile(name), "old page");
        // A temporary left behind would be a second name in this list.
        EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
    }
}

// A new page: failing at any step leaves no file at all. Where the file
// system keeps unnamed files, the page is linked in under its own name when
// whole, and never renamed.
TEST(PageWriter, ANewPageFailingAtAnyStepLeavesNothing) {
    using Step = FailingOps::Step;
    for (const bool named : {false, true})
    for (const Step step : {Step::Create, Step::Write, Step::Flush, Step::Link, Step::Close, Step::Rename}) {
        if (named && step == Step::Link) continue;  // a named temporary is never linked
        SCOPED_TRACE(std::string(named ? "named temporary, " : "unnamed temporary, ") +
                     std::to_string(static_cast<int>(step)));
        TempDir dir;
        const std::string name = (dir / "p.html").string();
        FailingOps ops(step, named);
        bool written = true;
        try {
            vel::writeOutputFile(std::string_view("new page"), name, ops);
        } catch (const vel::Exception&) {
            written = false;
        }
        // The one combination that succeeds is an unnamed temporary with a failing rename: the new
        // page is linked under its own name, so the failing step is never reached. A named
        // temporary does need the rename and fails there.
        EXPECT_EQ(written, !named && step == Step::Rename);
        EXPECT_EQ(fileNames(dir.path()), written ? std::vector<std::string>{"p.html"} : std::vector<std::string>{});
        if (written) {
            EXPECT_EQ(readFile(name), "new page");
        }
    }
}

// The message must show the path the user asked for, not a temporary's name or the first folder
// that is missing. The comparison is of the whole text, so a further line would fail it too.
TEST(PageWriter, MissingFolderNamesTheChosenPath) {
    TempDir dir;
    const std::string name = (dir / "no" / "such" / "p.html").string();
    try {
        vel::writeOutputFile(std::string_view("x"), name);
        FAIL();
    } catch (const vel::EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + name);
    }
}

TEST(PageWriter, FileTheCallerMayNotWriteIsLeftAsItWas) {
    // Root may write anything: another user, in a folder open to all, may not.
    const bool root = ::geteuid() == 0;
    if (root && !mayActAsOtherUsers()) GTEST_SKIP() << kNeedsOtherUsers;
    TempDir dir;
    const fs::path page = dir / "p.html";
    writeFile(page, "old");
    // The open folder makes this a test of the file's own permissions. Replacing by rename needs
    // write permission on the folder alone, so without a check of the old file the rename would go
    // through.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(page, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (!root) {
        try {
            vel::writeOutputFile(std::string_view("new"), page.string());
            ADD_FAILURE() << "a read-only file was replaced";
        } catch (const vel::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file " + page.string() + "\nYou may not write to the file; it is left as it was.");
        }
    } else {
        // Only the number comes back from the child, so the wording of the refusal is checked just
        // in the branch that runs without root.
        EXPECT_EQ(runAs(kOtherUser, [&] { return writeNew(page); }), kRefused);
    }
    EXPECT_EQ(readFile(page), "old");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
}

TEST(PageWriter, AFileInAFolderTheCallerMayNotWriteIsRewrittenInPlaceOnceWhole) {
    // Root may write in any folder: another user, in root's folder, may not.
    if (!mayActAsOtherUsers()) GTEST_SKIP() << kNeedsOtherUsers;
    TempDir dir;
    // Others may pass through the folder and list it but not create or rename anything in it. That
    // rules out a temporary beside the page and leaves writing into the existing file as the one
    // way.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path page = dir / "p.html";
    writeFile(dir / "built", "built page");
    // Opened before the forks, so the child inherits the descriptor and can hand it to commitFrom.
    const int built = ::open((dir / "built").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(built, 0);
    struct Case {
        const char* name;
        std::function<std::string(vel::OutputFile&)> write;  // its notice
        const char* expected;
        const char* scratchFolder;  // TMPDIR
    };
    // The notice is asked for after the commit, when the way the file was written is settled.
    const auto inPieces = [](vel::OutputFile& file) {
        file.write("new ");
        file.write("page");
        file.commit();
        return file.notice();
    };
    const Case cases[] = {
        {"written in pieces", inPieces, "new page", "/tmp"},
        {"held in memory where no scratch file can be had", inPieces, "new page", "/no/such/folder"},
        {"built elsewhere", [&](vel::OutputFile& file) { file.commitFrom(built); return file.notice(); }, "built page",
         "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 5000 old bytes are more than any of the new contents, so a rewrite that forgot to
        // shorten the file would leave a tail. The page is also filled and given away anew for
        // each case, as the last one changed it.
        writeFile(page, std::string(5000, 'o'));
        giveTo(page, kOtherUser);
        struct stat before {};
        ASSERT_EQ(::stat(page.c_str(), &before), 0);
        // The environment is changed in the child, so TMPDIR stays as it was for the test process
        // and for the next case. The notice is compared there too, with 0 for the expected text
        // and 3 for another.
        const int outcome = runAs(kOtherUser, [&] {
            ::setenv("TMPDIR", c.scratchFolder, 1);
            vel::OutputFile file(page.string());
            return c.write(file) == "The folder may not be written to, so the file was rewritten in place, not "
                                    "replaced atomically."
                       ? 0
                       : 3;
        });
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(readFile(page), c.expected);
        struct stat after {};
        ASSERT_EQ(::stat(page.c_str(), &after), 0);
        // A rename would put a different file under the name, with another inode number. The same
        // number shows that the bytes went into the old file, which also keeps its owner.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not rewritten";
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"built", "p.html"}));
    }
    // Before commit the old bytes are all there; without it they stay.
    writeFile(page, "old page");
    giveTo(page, kOtherUser);
    // `file` is destroyed when the lambda returns, before the child exits, so the check after this
    // covers dropping the writer without a commit, and the one inside covers the time while it is
    // open.
    EXPECT_EQ(runAs(kOtherUser,
                    [&] {
                        vel::OutputFile file(page.string());
                        file.write("new page that is never committed");
                        return readFile(page) == "old page" ? 0 : 3;
                    }),
              0);
    EXPECT_EQ(readFile(page), "old page");
    ::close(built);
}

TEST(PageWriter, ANamedTemporaryIsLockedWhileItIsWrittenAndSoNeverTakenForAStaleOne) {
    TempDir dir;
    const fs::path page = dir / "p.html";
    writeFile(page, "old page");
    // No step is made to fail here; the operations are used just to get a temporary with a name.
    FailingOps named(FailingOps::Step::None, true);
    vel::OutputFile file(page.string(), named);
    file.write("new page");
    const std::vector<std::string> during = fileNames(dir.path());
    // Stops the test if the list has another size, since the next line reads its first entry. The
    // temporary is expected there, ahead of p.html.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(vel::isTemporaryFileName(during[0])) << during[0];
    // What the next run does in the folder, while this one still writes.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The writer is still open at this point. If the cleaning took its temporary, the list would
    // shrink and the commit below would have no file to rename.
    vel::removeStaleTemporaries(folder);
    ::close(folder);
    EXPECT_EQ(fileNames(dir.path()), during);
    file.commit();
    EXPECT_EQ(readFile(page), "new page");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
}

// A child sends itself SIGTERM while it holds the signals, and writes a file 100 ms later. The
// parent then needs to see both: the file complete, and the child ended by that signal.
TEST(PageWriter, ASignalWaitsUntilAFileRewrittenInPlaceIsWhole) {
    // The signal reaches the thread that holds the signals, or another one.
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "another thread" : "the rewriting thread");
        TempDir dir;
        const fs::path whole = dir / "whole";
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGTERM, SIG_DFL);
            vel::removeTemporariesOnSignals();
            // The thread is started before the signals are held, because a new thread takes over
            // the signal mask of the one that starts it. It is thus a thread to which the kernel
            // may deliver the signal in the meantime.
            if (otherThread) std::thread([] { for (;;) ::pause(); }).detach();
            {
                // The inner block sets how long the signals are held: its end releases them, after
                // the file is written.
                const vel::SignalsHeld held;
                ::kill(::getpid(), SIGTERM);
                ::usleep(100000);
                // Written well after the signal was sent, so the file can exist only if the signal
                // did not end the process at once.
                writeFile(whole, "the rewrite ended");
            }
            // The held signal has to take effect by now. Returning instead would run the rest of
            // the test in the child.
            for (;;) ::pause();
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(readFile(whole), "the rewrite ended");
    }
}

// The link's target is relative and so counts from the link's own folder, not from the current
// one. A rename onto the link's name would have turned the link into a file and left the real page
// old.
TEST(PageWriter, SymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "p.html", "old");
    fs::create_symlink("real/p.html", dir / "link.html");
    vel::writeOutputFile(std::string_view("new"), (dir / "link.html").string());
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(readFile(dir / "real" / "p.html"), "new");
    EXPECT_EQ(fileNames(dir / "real"), std::vector<std::string>{"p.html"});
}

TEST(PageWriter, KeepsOwnerGroupAndPermissionsButNoSpecialBits) {
    TempDir dir;
    const fs::path page = dir / "p.html";
    writeFile(page, "old");
    // Without root the owner and group cannot be changed, so those checks are left out, while the
    // permission bits are still tested.
    const bool root = mayActAsOtherUsers();
    if (root) {
        ASSERT_EQ(::chown(page.c_str(), kOtherUser, kThirdUser), 0);
    }
    // Set after the chown, because on Linux a change of owner can clear the set-user and set-group
    // bits. Of 07754 the 07000 part is to be dropped, which leaves 0754.
    ASSERT_EQ(::chmod(page.c_str(), 07754), 0);
    vel::writeOutputFile(std::string_view("new"), page.string());
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    if (root) {
        EXPECT_EQ(st.st_uid, kOtherUser);
        EXPECT_EQ(st.st_gid, kThirdUser);
    }
    EXPECT_EQ(readFile(page), "new");
}

// The page belongs to one user and is replaced by another, who may write to it but may not hand
// files to its owner. The new page then belongs to the caller, and that alone must not make the
// writing fail.
TEST(PageWriter, CallerWhoMayNotGiveThePageAwayStillReplacesAFileItMayWrite) {
    if (!mayActAsOtherUsers()) GTEST_SKIP() << kNeedsOtherUsers;
    TempDir dir;
    const fs::path page = dir / "p.html";
    writeFile(page, "old");
    fs::permissions(dir.path(), fs::perms::all);
    giveTo(page, kThirdUser);
    // Set with chmod, which the umask does not touch. The new page must end with the same 0666,
    // although a file created under a usual umask would have fewer bits.
    ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
    EXPECT_EQ(runAs(kOtherUser, [&] { return writeNew(page); }), kWritten);
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(readFile(page), "new");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
}

// Linux can protect links in folders that are sticky and open to all: a link is followed there if
// it belongs to the one who follows it or to the folder's owner. The writer is to keep the same
// rule.
TEST(PageWriter, LinksInSharedFoldersAreFollowedOnlyWhereTheKernelWould) {
    if (!mayActAsOtherUsers()) GTEST_SKIP() << kNeedsOtherUsers;
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    struct Case {
        const char* what;
        uid_t folderOwner;
        fs::perms folderMode;
        uid_t linkOwner;
        uid_t caller;
        bool followed;
    };
    // In the third case the folder and the link both belong to kOtherUser, so root may follow it.
    // In the last one the folder is root's, the link kThirdUser's and the caller kOtherUser;
    // nothing matches and the link is refused. Without the sticky bit the owners do not matter.
    for (const Case c : {Case{"another user's link", 0, shared, kOtherUser, 0, false},
                         Case{"the caller's own link", 0, shared, 0, 0, true},
                         Case{"the folder owner's link", kOtherUser, shared, kOtherUser, 0, true},
                         Case{"a folder without the sticky bit", 0, fs::perms::all, kOtherUser, 0, true},
                         Case{"a user's own link", 0, shared, kOtherUser, kOtherUser, true},
                         Case{"a third user's link", 0, shared, kThirdUser, kOtherUser, false}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::all);
        // The caller's own page, which the link leads to.
        fs::create_directory(dir / "home");
        writeFile(dir / "home" / "p.html", "old");
        // The caller owns the folder and the page, so nothing but the link can be a reason for
        // refusal.
        giveTo(dir / "home", c.caller);
        giveTo(dir / "home" / "p.html", c.caller);
        fs::create_directory(dir / "shared");
        giveTo(dir / "shared", c.folderOwner);
        fs::permissions(dir / "shared", c.folderMode);
        const fs::path link = dir / "shared" / "link.html";
        fs::create_symlink(dir / "home" / "p.html", link);
        giveTo(link, c.linkOwner);

        // Root's cases need no other user and run in this process; the others report the same
        // outcome numbers through the child's exit status.
        const int outcome = c.caller == 0 ? writeNew(link) : runAs(c.caller, [&] { return writeNew(link); });
        EXPECT_EQ(outcome, c.followed ? kWritten : kRefused);
        EXPECT_EQ(readFile(dir / "home" / "p.html"), c.followed ? "new" : "old");
        EXPECT_EQ(fileNames(dir / "home"), std::vector<std::string>{"p.html"});
        // Followed or refused, the link itself must stay a link.
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// It is not enough to look at the last link of the chosen path. One case reaches the foreign link
// through the caller's own link, the other passes it as a folder in the middle of the path.
TEST(PageWriter, AnotherUsersLinkAnywhereOnTheWayIsRefusedByName) {
    if (!mayActAsOtherUsers()) GTEST_SKIP() << kNeedsOtherUsers;
    TempDir dir;
    fs::create_directory(dir / "home");
    writeFile(dir / "home" / "p.html", "old");
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    // Planted: a link to the page and one to its folder.
    fs::create_symlink(dir / "home" / "p.html", shared / "trap.html");
    // Here the page's own name is no link at all; the foreign link stands for the folder before
    // it.
    fs::create_symlink(dir / "home", shared / "folder");
    giveTo(shared / "trap.html", kOtherUser);
    giveTo(shared / "folder", kOtherUser);
    // The caller's own link, in an ordinary folder, to the planted one.
    fs::create_symlink("shared/trap.html", dir / "mine.html");

    struct Case { fs::path page, refusedLink; };
    for (const Case& c : {Case{dir / "mine.html", shared / "trap.html"},
                          Case{shared / "folder" / "p.html", shared / "folder"}}) {
        try {
            vel::writeOutputFile(std::string_view("new"), c.page.string());
            ADD_FAILURE() << "followed " << c.refusedLink;
        } catch (const vel::EFCreateError& e) {
            // The first line names the path that was asked for, the second the link that stopped
            // it. For mine.html these differ, and the link is shown with its full path though
            // mine.html names it by a relative one.
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + c.page.string() + "\nThe symbolic link " +
                                                 c.refusedLink.string() +
                                                 " belongs to another user in the shared folder " + shared.string() +
                                                 " and is not followed.");
        }
    }
    EXPECT_EQ(readFile(dir / "home" / "p.html"), "old");
    EXPECT_EQ(fileNames(dir / "home"), std::vector<std::string>{"p.html"});
}

// File names commonly end at 255 bytes. A temporary's name made by adding to the page's name would
// be too long for such a page, so both kinds of temporary are tried with it.
TEST(PageWriter, PageNamesUpToTheLongestAFolderAllows) {
    for (const bool named : {false, true})
        for (const std::size_t length : {248u, 255u}) {
            SCOPED_TRACE(std::to_string(length) + (named ? " bytes, named temporary" : " bytes"));
            TempDir dir;
            // The five bytes taken off are those of ".html": 250 letters and the ending make 255.
            const std::string name = std::string(length - 5, 'p') + ".html";
            FailingOps ops(FailingOps::Step::None, named);
            vel::writeOutputFile(std::string_view("first"), (dir / name).string(), ops);
            // The first call creates the page and the second replaces it, so with an unnamed
            // temporary both ways of putting a page in place meet the long name.
            vel::writeOutputFile(std::string_view("second"), (dir / name).string(), ops);
            EXPECT_EQ(readFile(dir / name), "second");
            EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{name});
        }
}

namespace {

// Notes the steps that bring the page to the disk and put it in place.
class RecordingOps : public vel::FileOps {
public:
    // Holds the steps in the order they were called. The overrides note a step and then pass it on
    // to the real operation, so the page is truly written.
    std::vector<std::string> steps;
    bool flush(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        // The page and its folder are flushed through the same call; the kind of file behind the
        // descriptor tells them apart.
        steps.push_back(S_ISDIR(st.st_mode) ? "flush folder" : "flush page");
        return FileOps::flush(fd);
    }
    bool rename(int folder, const char* from, const char* to) override {
        steps.push_back("rename");
        return FileOps::rename(folder, from, to);
    }
    void startWriting(int fd, off_t from, off_t size) override {
        steps.push_back("start writing " + std::to_string(from) + "+" + std::to_string(size));
        FileOps::startWriting(fd, from, size);
    }
};

}  // namespace

TEST(PageWriter, PageAndItsFolderReachTheDiskBeforeSuccess) {
    TempDir dir;
    writeFile(dir / "p.html", "old");
    RecordingOps ops;
    vel::writeOutputFile(std::string_view("new"), (dir / "p.html").string(), ops);
    // The page is flushed before the rename, so that after a crash the name cannot lead to bytes
    // that never reached the disk. The folder is flushed after it, because the new name is itself
    // kept in the folder.
    EXPECT_EQ(ops.steps, (std::vector<std::string>{"flush page", "rename", "flush folder"}));
}

// A large page starts for the disk in steps as it is written, each step
// the bytes written since the last one; the flush still comes before the
// rename, and the page is whole.
TEST(PageWriter, LargePageGoesToTheDiskInStepsBeforeItsFlush) {
    TempDir dir;
    writeFile(dir / "p.html", "old");
    const std::string piece(3 << 20, 'x');
    RecordingOps ops;
    vel::OutputFile file((dir / "p.html").string(), ops);
    for (int i = 0; i < 5; ++i) file.write(piece);
    file.commit();
    const std::string mb3 = std::to_string(3 << 20), mb6 = std::to_string(6 << 20);
    // Five pieces of 3 MiB make 15 MiB. A start is noted after the second piece, for bytes 0 to 6
    // MiB, and after the fourth, for the next 6 MiB. The last 3 MiB get no start of their own and
    // go to the disk with the flush.
    EXPECT_EQ(ops.steps, (std::vector<std::string>{"start writing 0+" + mb6, "start writing " + mb6 + "+" + mb6,
                                                   "flush page", "rename", "flush folder"}));
    EXPECT_EQ(fs::file_size(dir / "p.html"), 5u * piece.size());
}

TEST(PageWriter, SignalRemovesTheNamedTemporaryAndEndsTheProgramByIt) {
    struct Case {
        // A signal that was ignored when the program began must stay ignored. In the last case
        // SIGHUP is sent first and must do nothing, so that SIGTERM is what ends the child.
        int ignoredAtStart;  // as under nohup; 0 for none
        std::vector<int> sent;
        int ending;
    };
    for (const Case& c : {Case{0, {SIGINT}, SIGINT}, Case{0, {SIGTERM}, SIGTERM}, Case{0, {SIGHUP}, SIGHUP},
                          Case{SIGHUP, {SIGHUP, SIGTERM}, SIGTERM}}) {
        SCOPED_TRACE(::strsignal(c.ending));
        TempDir dir;
        const std::string name = (dir / "p.html").string();
        writeFile(name, "old");
        // The pipe tells the parent when the child has set up its signals and written to the
        // temporary. A signal sent sooner could end the child before there was anything to remove.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // A program on a file system without unnamed files, stopped
            // half-way through a page.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                ::signal(signal, signal == c.ignoredAtStart ? SIG_IGN : SIG_DFL);
            vel::removeTemporariesOnSignals();
            // A temporary without a name disappears with the process that holds it, so only the
            // named kind needs removing when a signal arrives.
            FailingOps ops(FailingOps::Step::None, true);
            vel::OutputFile file(name, ops);
            file.write("new, but not all of it");
            if (::write(ready[1], "!", 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own writing end, so a child that died early gives an end of
        // file here and a failed test, not an endless wait.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(fileNames(dir.path()).size(), 2u) << "the temporary file is there";
        for (const int signal : c.sent) ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must end by the signal itself and not by an ordinary exit, so that whoever
        // started the program can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.ending) << status;
        EXPECT_EQ(readFile(name), "old");
        EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
    }
}

// The writer is used twice on the same page: dropped after one piece, then filled and committed.
// The old page must be readable up to the commit in both runs.
TEST(PageWriter, PageWrittenInPiecesReplacesTheFileOnlyOnCommit) {
    TempDir dir;
    const std::string name = (dir / "p.html").string();
    writeFile(name, "old page");
    {
        // A walk that fails half-way: the file goes without commit.
        vel::OutputFile file(name);
        file.write("first piece ");
        EXPECT_EQ(readFile(name), "old page");
    }
    EXPECT_EQ(readFile(name), "old page");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});

    vel::OutputFile file(name);
    // An empty piece is among them and must neither fail nor end the page.
    for (const char* piece : {"<p>", "two ", "", "three</p>\r\n"}) file.write(piece);
    EXPECT_EQ(readFile(name), "old page");
    file.commit();
    EXPECT_EQ(readFile(name), "<p>two three</p>\r\n");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"p.html"});
}

namespace {

// A file built elsewhere, on what the writer takes for another file system
// (it cannot be linked in), so that its bytes are copied; the kernel's copy
// can be refused, as for files it cannot pair, or run out of room half-way.
class CopyingOps : public vel::FileOps {
public:
    // InKernel lets the real copy run, Refused fails it from the first call, and DiskFull lets a
    // first part through and then fails.
    enum class Copy { InKernel, Refused, DiskFull };
    CopyingOps(int built, Copy copy) : built_(built), copy_(copy) {}
    bool linkIn(int fd, int folder, const char* name) override {
        // Just the built file is refused; any other descriptor is linked in as usual. EXDEV is the
        // error a link across file systems gives.
        if (fd != built_) return FileOps::linkIn(fd, folder, name);
        errno = EXDEV;
        return false;
    }
    long copy(int from, off_t* at, int fd, std::size_t size) override {
        // For DiskFull the first call, at offset 0, copies at most 1000 bytes. That moves *at on,
        // so the next call comes past this line and fails with part of the page already written.
        if (copy_ == Copy::InKernel || (copy_ == Copy::DiskFull && *at == 0))
            return FileOps::copy(from, at, fd, copy_ == Copy::DiskFull ? std::size_t{1000} : size);
        // The two errors must be told apart: EINVAL means that this way of copying is not to be
        // had and the bytes can go through memory, while ENOSPC is a real failure that has to
        // reach the caller.
        errno = copy_ == Copy::Refused ? EINVAL : ENOSPC;
        return -1;
    }

private:
    // Kept to recognise the descriptor; it belongs to the test, which closes it.
    int built_;
    Copy copy_;
};

}  // namespace

TEST(PageWriter, BuiltFileThatCannotBeLinkedInIsCopiedWhole) {
    TempDir dir;
    // Larger than the pieces the copy through memory takes.
    std::string bytes(3 * (1 << 20) + 17, '\0');
    // The pattern repeats after 23 bytes, which does not divide a power of two, so a piece copied
    // twice, left out or put in the wrong place changes the result. The 17 extra bytes leave a
    // last piece that is not full.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    writeFile(dir / "built", bytes);
    const int built = ::open((dir / "built").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(built, 0);
    using Copy = CopyingOps::Copy;
    for (const Copy copy : {Copy::InKernel, Copy::Refused, Copy::DiskFull}) {
        SCOPED_TRACE(static_cast<int>(copy));
        const fs::path page = dir / "p.html";
        writeFile(page, "old page");
        CopyingOps ops(built, copy);
        vel::OutputFile file(page.string(), ops);
        if (copy == Copy::DiskFull) {
            // The first 1000 bytes went to the temporary, not to the page, so the old page is
            // still whole.
            EXPECT_THROW(file.commitFrom(built), vel::EWriteError);
            EXPECT_EQ(readFile(page), "old page");
        } else {
            // The same descriptor serves each round, so a commit must take the bytes from the
            // file's beginning, wherever the round before left the reading position.
            file.commitFrom(built);
            // Compared as a plain condition, so that a failure does not print two texts of 3 MiB
            // each.
            EXPECT_TRUE(readFile(page) == bytes) << "the page is not the built file's bytes";
        }
        EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"built", "p.html"}));
    }
    ::close(built);
}
