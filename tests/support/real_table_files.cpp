#include "support/real_table_files.h"

#include <algorithm>

#include "engine/companion_file.h"
#include "support/test_support.h"

namespace testing_support {

std::vector<std::filesystem::path> realTableFiles(std::string_view extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(realTablesDir()))
        if (entry.is_regular_file() && engine::equalsIgnoreAsciiCase(entry.path().extension().string(), extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace testing_support
