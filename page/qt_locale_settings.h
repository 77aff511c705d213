// The regional settings of a locale from Qt's own locale data: the
// fallback for a locale that is named but not installed on the machine.
#pragma once

#include <string>

#include "page/regional_settings.h"

namespace page {

// Each reads one category of the locale `name` ("sr_RS.UTF-8@latin") into
// `s` and says whether Qt has data for it; `s` is left as it was when not.
bool readQtNumbers(RegionalSettings& s, const std::string& name);
bool readQtCurrency(RegionalSettings& s, const std::string& name);
bool readQtDatesAndTimes(RegionalSettings& s, const std::string& name);

}  // namespace page
