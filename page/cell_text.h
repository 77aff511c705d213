// The display text of one field value: the default rendering of the value
// by its field kind under the regional settings. Appends to a buffer the
// caller owns; a null value of a non-byte, non-BLOB kind appends nothing.
#pragma once

#include <string>

#include "engine/field_type.h"
#include "engine/value.h"
#include "page/regional_settings.h"

namespace page {

void appendDisplayText(std::string& out, engine::TFieldType kind, const engine::Value& value,
                       const RegionalSettings& settings);

inline std::string displayText(engine::TFieldType kind, const engine::Value& value,
                               const RegionalSettings& settings) {
    std::string s;
    appendDisplayText(s, kind, value, settings);
    return s;
}

}  // namespace page
