// The regional settings of the user's locale, as Linux programs read it.
#pragma once

#include "page/regional_settings.h"

namespace page {

// Read from the environment's locale (LC_ALL, then the category variable,
// then LANG); items the locale does not give take the fallback values.
RegionalSettings regionalSettingsFromEnvironment();

}  // namespace page
