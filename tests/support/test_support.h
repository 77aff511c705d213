// Shared helpers of the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ttable.h"
#include "page/regional_settings.h"

namespace testing_support {

// The real tables made by real database software (read, never copied).
std::filesystem::path realTablesDir();

// Whether this build runs under AddressSanitizer, which reserves far more
// address space than any memory cap a test sets would allow.
bool sanitizedBuild();

// A fresh, empty folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// `utf8` in the code page iconv calls `iconvName` ("CP866", "SHIFT_JIS"); a
// failure of the test when a character has no place there.
std::string encodedIn(std::string_view utf8, const char* iconvName);

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, std::string_view bytes);
// The kilobytes of the mappings of the file at `path` that are in this
// process's memory (the Rss of its lines in /proc/self/smaps).
std::size_t residentKbOfMappings(const std::filesystem::path& path);
// The names of the entries of `folder`, sorted.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

// The driver the engine's door builds for the file at `path` (its only
// table), as opening a table with `options` does.
std::unique_ptr<engine::TableDriver> openTableDriver(const std::string& path, const engine::OpenOptions& options = {});

// Options that salvage what is intact of a damaged table.
engine::OpenOptions salvaging();

// Every cell of an opened table as display text under the given settings,
// row by row (header row of field names first).
std::vector<std::vector<std::string>> tableCells(engine::TTable& table,
                                                 const page::RegionalSettings& settings = {});

// Little-endian byte builders for synthetic tables.
void putLe16(std::string& s, std::size_t offset, std::uint16_t v);
void putLe32(std::string& s, std::size_t offset, std::uint32_t v);

}  // namespace testing_support
