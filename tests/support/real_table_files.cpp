#include "support/real_table_files.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/ascii_case.h"
#include "support/test_support.h"

namespace testing_support {

std::vector<std::filesystem::path> realTableFiles(std::string_view extension) {
    std::vector<std::filesystem::path> files;
    if (realTablesMissing()) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(realTablesDir()))
        if (entry.is_regular_file() && vel::equalsIgnoreAsciiCase(entry.path().extension().string(), extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::string> realTablesMissing() {
    if (std::filesystem::is_directory(realTablesDir())) return std::nullopt;
    return "the real tables are not at " + realTablesDir().string() +
           " (the shared material beside the source folder); the tests reading them are skipped";
}

bool everyTestMustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace testing_support
