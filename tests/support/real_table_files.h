// The real table files of one format among the shared sample tables.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace testing_support {

// Every file under realTablesDir() whose extension is `extension` (with its
// dot, compared without regard to ASCII case), sorted by path.
std::vector<std::filesystem::path> realTableFiles(std::string_view extension);

}  // namespace testing_support
