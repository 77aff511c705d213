#include "support/locale_environment.h"

#include <cstdlib>

namespace testing_support {

ScopedLocaleEnvironment::ScopedLocaleEnvironment() {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
        if (const char* value = std::getenv(kVariables[i])) saved_[i] = value;
        unsetenv(kVariables[i]);
    }
}

ScopedLocaleEnvironment::~ScopedLocaleEnvironment() {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
        if (saved_[i])
            setenv(kVariables[i], saved_[i]->c_str(), 1);
        else
            unsetenv(kVariables[i]);
    }
}

void ScopedLocaleEnvironment::set(const char* variable, const char* value) { setenv(variable, value, 1); }

}  // namespace testing_support
