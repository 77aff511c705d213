#include "page/locale_settings.h"

#include <algorithm>
#include <cstdlib>

#include "common/message_quote.h"
#include "page/system_locale_settings.h"

namespace page {

namespace {

using CategoryReader = bool (*)(RegionalSettings&, const std::string&);

struct Category {
    const char* variable;
    CategoryReader read;
};

constexpr Category kCategories[] = {
    {"LC_NUMERIC", readSystemNumbers},
    {"LC_MONETARY", readSystemCurrency},
    {"LC_TIME", readSystemDatesAndTimes},
};

// The locale name that a category follows, as the C library decides it:
// LC_ALL, then the category's own variable, then LANG. An empty variable
// counts as unset.
std::string localeNameFor(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// The C and POSIX locales in any spelling ("C.UTF-8", "C.utf8") keep the
// fallback values: theirs are the program's own, not the C library's.
bool isPlainLocale(const std::string& name) {
    const std::string base = name.substr(0, name.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

// Whether the category could be read from the locale `name`.
bool readCategory(RegionalSettings& s, const Category& category, const std::string& name) {
    return isPlainLocale(name) || category.read(s, name);
}

}  // namespace

RegionalSettings regionalSettingsFromEnvironment() {
    RegionalSettings s = RegionalSettings::fallback();
    for (const Category& category : kCategories) readCategory(s, category, localeNameFor(category.variable));
    return s;
}

std::vector<std::string> uninstalledLocalesOfEnvironment() {
    std::vector<std::string> names;
    for (const Category& category : kCategories) {
        const std::string name = localeNameFor(category.variable);
        RegionalSettings unused = RegionalSettings::fallback();
        if (!readCategory(unused, category, name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::string uninstalledLocaleNote(const std::string& name) {
    return "locale " + vel::quoteForMessage(name) +
           " is not installed ('locale -a' lists the installed ones): numbers, money and dates are written as under C";
}

std::optional<RegionalSettings> regionalSettingsOfLocale(const std::string& name) {
    RegionalSettings s = RegionalSettings::fallback();
    for (const Category& category : kCategories)
        if (!readCategory(s, category, name)) return std::nullopt;
    return s;
}

}  // namespace page
