// Sets the locale environment variables for a test and puts the former
// values back afterwards; says whether the C library has a locale.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace testing_support {

class ScopedLocaleEnvironment {
public:
    // Starts with none of the locale variables set.
    ScopedLocaleEnvironment();
    ~ScopedLocaleEnvironment();
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

    void set(const char* variable, const char* value);

    static constexpr std::array<const char*, 5> kVariables = {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LC_TIME",
                                                              "LANG"};

private:
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

// Whether the C library has the locale `name` (the test command builds the
// ones the tests read into LOCPATH).
bool localeInstalled(const char* name);

}  // namespace testing_support

// Skips the test when the C library lacks the locale it needs.
#define SKIP_UNLESS_LOCALE_INSTALLED(name)                                                 \
    if (!testing_support::localeInstalled(name))                                          \
    GTEST_SKIP() << "the locale " << (name) << " is not installed (LOCPATH, localedef)"
