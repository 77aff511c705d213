#include "page/locale_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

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

// The codeset of a locale name as the C library compares it: letters in
// lower case and digits, nothing else ("UTF-8" and "utf8" are one).
std::string normalisedCodeset(std::string_view codeset) {
    std::string normalised;
    for (const char c : codeset)
        if (std::isalnum(static_cast<unsigned char>(c)))
            normalised += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return normalised;
}

// The C and POSIX locales, also as C.UTF-8 in either spelling, keep the
// fallback values: theirs are the program's own, not the C library's. The
// unset locale (empty) is C too.
bool isPlainLocale(const std::string& name) {
    if (name.empty() || name == "C" || name == "POSIX") return true;
    return name.starts_with("C.") && normalisedCodeset(name.substr(2)) == "utf8" &&
           name.find('@') == std::string::npos;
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

namespace {

// A name the C library would take for a folder of locale files: never a
// locale the user may name.
bool isPathLike(const std::string& name) {
    return name.find('/') != std::string::npos || name.starts_with('.');
}

std::optional<RegionalSettings> settingsOfInstalledLocale(const std::string& name) {
    RegionalSettings s = RegionalSettings::fallback();
    for (const Category& category : kCategories)
        if (!readCategory(s, category, name)) return std::nullopt;
    return s;
}

}  // namespace

std::optional<RegionalSettings> regionalSettingsOfLocale(const std::string& name) {
    if (name.empty() || isPathLike(name)) return std::nullopt;
    std::optional<RegionalSettings> settings = settingsOfInstalledLocale(name);
    // The C library drops a modifier ("@euro", "@latin") it has no locale
    // for and reads the locale without it: a modifier that changes nothing
    // is taken for one that is not there.
    const std::size_t at = name.find('@');
    if (settings && at != std::string::npos) {
        const std::string base = name.substr(0, at);
        if (isPlainLocale(base) || settingsOfInstalledLocale(base) == settings) return std::nullopt;
    }
    return settings;
}

}  // namespace page
