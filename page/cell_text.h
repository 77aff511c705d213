// The display text of one field value: the default rendering of the value
// by its field kind under the regional settings. Appends to a buffer the
// caller owns; a null value of a non-byte, non-BLOB kind appends nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_type.h"
#include "engine/value.h"
#include "page/regional_settings.h"

namespace page {

void appendDisplayText(std::string& out, engine::TFieldType kind, const engine::Value& value,
                       const RegionalSettings& settings);

// The text kinds show their value's text itself, up to its first NUL (as
// the table component delivers it): their display text is a view into the
// value, which the page can take without a copy.
constexpr bool showsTextAsIs(engine::TFieldType kind) { return engine::isTextKind(kind); }
// The display text of a value of such a kind; empty for null.
inline std::string_view textAsShown(const engine::Value& value) {
    if (value.isNull()) return {};
    return value.text.substr(0, value.text.find('\0'));
}

inline std::string displayText(engine::TFieldType kind, const engine::Value& value,
                               const RegionalSettings& settings) {
    std::string s;
    appendDisplayText(s, kind, value, settings);
    return s;
}

}  // namespace page
