// The regional settings of the user's locale, as Linux programs read it.
#pragma once

#include "page/regional_settings.h"

namespace page {

// Read from the environment's locale (LC_ALL, then the category variable
// LC_NUMERIC, LC_MONETARY or LC_TIME, then LANG) through Qt's own locale
// data, so locales need not be generated on the machine; a C or POSIX
// locale, and items the locale does not give, take the fallback values.
// Reads the environment anew on every call: call it again when the
// application learns that the locale changed.
RegionalSettings regionalSettingsFromEnvironment();

}  // namespace page
