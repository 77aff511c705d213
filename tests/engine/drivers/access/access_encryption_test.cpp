// Access databases locked with a password (locked_access_database.h writes
// them from real open ones), through the tool: with the password they
// publish exactly what the open database does; with a wrong one they are
// refused naming the file; without one an encrypted database is refused as
// needing it, while a Jet database, whose password keys nothing, opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/locked_access_database.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* database;  // under the real tables
    const char* table;
    AccessLock lock;
    const char* password;
};

const Case kCases[] = {
    {"mdb/testV1997.mdb", "Table1", AccessLock::JetPassword, "Jet3-Secret"},
    {"mdb/nwind.mdb", "Customers", AccessLock::JetPasswordEncoded, "Nw-Traders"},
    {"mdb/test2V2000.mdb", "MSP_PROJECTS", AccessLock::JetPassword, "Pässwörd 2000"},
    {"mdb/fixedNumericTestV2000.mdb", "test", AccessLock::JetPasswordEncoded, "encoded"},
    {"mdb/ASampleDatabase.accdb", "Asset Items", AccessLock::Rc4CryptoApi, "Ünïcode-RC4"},
    {"jackcess/extDateTestV2019.accdb", "Table1", AccessLock::Rc4CryptoApi40, "forty bits"},
    {"mdb/ASampleDatabase.accdb", "Asset Items", AccessLock::Agile, "agile Ä"},
    {"jackcess/calcFieldTestV2010.accdb", "Table1", AccessLock::Agile, "Xq9z"},
    {"jackcess/extDateTestV2019.accdb", "Table1", AccessLock::StandardAes, "Standard-128"},
};

bool isJet(AccessLock lock) { return lock == AccessLock::JetPassword || lock == AccessLock::JetPasswordEncoded; }

// The plain and the locked copy of a case's database, of one name in two
// folders, and a file holding the password.
struct Copies {
    fs::path plain, locked, password;
};

Copies copiesOf(const TempDir& dir, const Case& c) {
    const fs::path source = realTablesDir() / c.database;
    Copies copies{dir / "plain" / source.filename(), dir / "locked" / source.filename(), dir / "password.txt"};
    fs::create_directories(copies.plain.parent_path());
    fs::create_directories(copies.locked.parent_path());
    fs::copy_file(source, copies.plain, fs::copy_options::overwrite_existing);
    writeLockedDatabase(source, copies.locked, c.lock, c.password);
    writeFile(copies.password, std::string(c.password) + "\n");
    // The data pages are encrypted unless a Jet password is all there is.
    const std::string plain = readFile(copies.plain);
    const std::string locked = readFile(copies.locked);
    EXPECT_EQ(locked.size(), plain.size());
    EXPECT_EQ(locked.substr(4096) == plain.substr(4096), c.lock == AccessLock::JetPassword);
    return copies;
}

// The tool's output for `database` in `format` and what it says, the
// database's folder taken out of both.
std::string published(const fs::path& database, const std::string& table, const std::string& format,
                      const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"--format=" + format, "--table=" + table};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(database.string());
    arguments.push_back("-");
    const ToolRun run = callTool(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string out = run.out + "\n--- said:\n" + run.err;
    const std::string folder = database.parent_path().string();
    for (std::size_t at; (at = out.find(folder)) != std::string::npos;) out.erase(at, folder.size());
    return out;
}

TEST(LockedAccessDatabase, PublishesWithItsPasswordWhatTheOpenOneDoes) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.database) + ", " + lockName(c.lock));
        TempDir dir;
        const Copies copies = copiesOf(dir, c);
        const std::string password = "--password-file=" + copies.password.string();
        for (const char* format : {"html", "csv", "jsonl"}) {
            SCOPED_TRACE(format);
            const std::string plain = published(copies.plain, c.table, format);
            EXPECT_GE(std::count(plain.begin(), plain.end(), '\n'), 3);  // a record, not just a head
            EXPECT_EQ(published(copies.locked, c.table, format, {password}), plain);
        }
    }
}

TEST(LockedAccessDatabase, AWrongPasswordIsRefusedNamingTheFile) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.database) + ", " + lockName(c.lock));
        TempDir dir;
        const Copies copies = copiesOf(dir, c);
        // One character more, one less, another case: Access passwords are
        // compared exactly.
        const std::string password = c.password;
        std::string otherCase = password;
        for (char& ch : otherCase) {
            if (!std::isalpha(static_cast<unsigned char>(ch))) continue;
            ch = static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch));
            break;
        }
        for (const std::string& wrong : {password + "!", password.substr(0, password.size() - 1), otherCase}) {
            writeFile(copies.password, wrong + "\n");
            const ToolRun run = callTool({"--password-file=" + copies.password.string(), "--table=" + std::string(c.table),
                                          copies.locked.string(), (dir / "page.html").string()});
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(copies.locked.string()), std::string::npos) << run.err;
            const char* says = isJet(c.lock) ? "The password given does not open the Access database: it has a "
                                               "database password."
                                             : "The password given does not open the Access database: it is encrypted";
            EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(wrong), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir / "page.html"));
        }
    }
}

TEST(LockedAccessDatabase, WithoutPasswordOnlyAJetOneOpens) {
    SKIP_WITHOUT_REAL_TABLES();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.database) + ", " + lockName(c.lock));
        TempDir dir;
        const Copies copies = copiesOf(dir, c);
        if (isJet(c.lock)) {
            EXPECT_EQ(published(copies.locked, c.table, "csv"), published(copies.plain, c.table, "csv"));
            continue;
        }
        const ToolRun run = callTool({"--list", copies.locked.string()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::string named = c.lock == AccessLock::Agile         ? "Office agile encryption"
                                  : c.lock == AccessLock::StandardAes ? "Office standard (AES) encryption"
                                                                      : "RC4 CryptoAPI encryption";
        EXPECT_NE(run.err.find(copies.locked.string() + ": The Access database needs a password: it is encrypted (" +
                               named + ")."),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace
