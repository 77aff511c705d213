#include "page/locale_settings.h"

namespace page {

RegionalSettings regionalSettingsFromEnvironment() { return RegionalSettings::fallback(); }

}  // namespace page
