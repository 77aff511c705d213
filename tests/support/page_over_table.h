// Page names that lead to a file of the very table being published, for the
// tests of the window and the tool that must refuse them: tables with their
// companion files in one folder, and the ways a page name reaches them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct PageOverTableCase {
    const char* name;
    const char* table;  // in the folder
    const char* page;   // as the user gives it, relative to the folder
    // Why the tool refuses it, where the page is no file of this table.
    const char* otherReason = nullptr;
};

// The table itself (of every kind), its memo, schema and BLOB files, the
// same files reached through a hard link, a symbolic link and another
// spelling, another table and another table's memo file.
const std::vector<PageOverTableCase>& pageOverTableCases();

// Writes every table the cases name, with its companions and the links,
// into the empty folder `dir`.
void writeTablesWithCompanions(const std::filesystem::path& dir);

// The bytes of every regular file under `dir` by relative path (links are
// left out: their targets are among the files).
using FolderBytes = std::map<std::string, std::string>;
FolderBytes folderBytes(const std::filesystem::path& dir);

// The files under `dir` whose bytes are no longer those of `before`, or that
// came or went since.
std::vector<std::string> filesChangedSince(const FolderBytes& before, const std::filesystem::path& dir);

}  // namespace testing_support
