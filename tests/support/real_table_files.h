// The real table files among the shared sample tables, and what a test
// reading them does when they are not there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Every file under realTablesDir() whose extension is `extension` (with its
// dot, compared without regard to ASCII case), sorted by path; none when the
// real tables are absent.
std::vector<std::filesystem::path> realTableFiles(std::string_view extension);

// Why the real tables cannot be read (they live beside the project, so a
// clone elsewhere has none), or nothing when they are there.
std::optional<std::string> realTablesMissing();

// True in CI (CI=true), which must run every test: a missing input fails
// there instead of skipping.
bool everyTestMustRun();

}  // namespace testing_support

// Opens a test that reads the real tables: skips it with the reason when
// they are absent, or fails it in CI.
#define SKIP_WITHOUT_REAL_TABLES()                                                \
    do {                                                                          \
        if (const auto missing = testing_support::realTablesMissing()) {          \
            if (testing_support::everyTestMustRun()) FAIL() << *missing;          \
            GTEST_SKIP() << *missing;                                             \
        }                                                                         \
    } while (false)
