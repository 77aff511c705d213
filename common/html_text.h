// Text of any origin (a table's name, a path on the disk, a message) as the
// text of a UTF-8 page: control characters and bytes that are no UTF-8 as
// the escapes messages show them, markup characters as entities, so it can
// neither act as markup nor leave an attribute.
#pragma once

#include <string>
#include <string_view>

namespace vel {

std::string htmlText(std::string_view text);

}  // namespace vel
