#include "support/locale_environment.h"

#include <locale.h>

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

bool localeInstalled(const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale != nullptr) freelocale(locale);
    return locale != nullptr;
}

}  // namespace testing_support
