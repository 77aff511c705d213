/*
 * Passes the steps to a Python driver through a file and reads its JSON result from another, both
 * in a temporary directory.
 */
#include "support/devtools_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/test_support.h"
#include "support/tool_run.h"

namespace testing_support {

nlohmann::json runInChromium(const std::string& chromium, const std::filesystem::path& page,
                             const nlohmann::json& steps) {
    TempDir dir;
    writeFile(dir / "steps.json", steps.dump());
    const std::string command = "timeout 300 python3 " +
                                quoted(std::filesystem::path(VELTRANO_SOURCE_DIR) / "tests/support/devtools.py") +
                                " " + chromium + " " + quoted(page) + " <" + quoted(dir / "steps.json") + " >" +
                                quoted(dir / "result.json") + " 2>" + quoted(dir / "errors.txt");
    const int status = std::system(command.c_str());
    // A driver stopped by the 300-second limit also ends up here, as timeout then exits with 124.
    // ADD_FAILURE does not stop the test, so the caller gets null and carries on.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << command << "\n" << readFile(dir / "errors.txt");
        return nullptr;
    }
    return nlohmann::json::parse(readFile(dir / "result.json"));
}

}  // namespace testing_support
