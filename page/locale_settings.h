// The regional settings of the user's locale, as Linux programs read it:
// from the C library's locale data, or from Qt's for a locale that is named
// but not installed on the machine. A C or POSIX locale (C.UTF-8 too), and
// items a locale does not give, take the fallback values.
#pragma once

#include <optional>
#include <string>

#include "page/regional_settings.h"

namespace page {

// Each category (LC_NUMERIC, LC_MONETARY, LC_TIME) from the locale the
// environment names for it: LC_ALL, then the category's own variable, then
// LANG. Reads the environment anew on every call: call it again when the
// application learns that the locale changed.
RegionalSettings regionalSettingsFromEnvironment();

// Every category from the locale `name`, whatever the environment says;
// nothing when neither the C library nor Qt's data knows the locale.
std::optional<RegionalSettings> regionalSettingsOfLocale(const std::string& name);

}  // namespace page
