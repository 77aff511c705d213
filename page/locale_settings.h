// The regional settings of the user's locale, as Linux programs read it:
// from the C library's locale data. A C or POSIX locale (C.UTF-8 too),
// items a locale does not give, and a locale that is named but not
// installed on the machine take the fallback values, as the C library
// itself falls back to C.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page/regional_settings.h"

namespace page {

// Each category (LC_NUMERIC, LC_MONETARY, LC_TIME) from the locale the
// environment names for it: LC_ALL, then the category's own variable, then
// LANG. Reads the environment anew on every call: call it again when the
// application learns that the locale changed.
RegionalSettings regionalSettingsFromEnvironment();

// The locales the environment names for those categories that the C
// library does not have, each once: their categories took the fallback
// values, which the user is told.
std::vector<std::string> uninstalledLocalesOfEnvironment();

// What the user is told of such a locale, after the program's name.
std::string uninstalledLocaleNote(const std::string& name);

// Every category from the locale `name`, whatever the environment says;
// nothing when the C library does not have the locale as named (an empty
// name, a path to a folder of locale files, a modifier it does not have).
std::optional<RegionalSettings> regionalSettingsOfLocale(const std::string& name);

}  // namespace page
