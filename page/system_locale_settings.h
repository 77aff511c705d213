// The regional settings of a locale as the C library's locale data gives
// them (what `locale` shows): LC_NUMERIC, LC_MONETARY and LC_TIME, each read
// on its own, so a category may come from another locale than the rest.
// Reads through a locale object of its own: the process's locale is never
// touched, and several threads may read at once.
#pragma once

#include <string>

#include "page/regional_settings.h"

namespace page {

// Each reads one category of the locale `name` ("de_DE.UTF-8") into `s`
// and says whether the C library has that locale; `s` is left as it was
// when it has not.
bool readSystemNumbers(RegionalSettings& s, const std::string& name);
bool readSystemCurrency(RegionalSettings& s, const std::string& name);
bool readSystemDatesAndTimes(RegionalSettings& s, const std::string& name);

}  // namespace page
