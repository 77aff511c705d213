// A Paradox table written by pxlib, an independent writer, whose records
// pxlib then deletes as the format does: the records after a deleted one
// move up a slot in its block, the slots past the used ones keep their
// bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Writes records Name (Alpha 20) = `names[i]`, Count (Long) = i at `path`,
// then deletes the records at `deletions` in turn, each a position among
// the records left (from 0). A failure of the test when pxlib fails.
void writeTableThenDelete(const std::filesystem::path& path, const std::vector<std::string>& names,
                          const std::vector<int>& deletions);

}  // namespace testing_support
