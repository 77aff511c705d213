// Sets the locale environment variables for a test and puts the former
// values back afterwards.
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

}  // namespace testing_support
