// A plain, fixed text of a field value for test assertions, independent of
// the cell text and its regional settings: null as "null", BLOB and byte
// kinds as "content" or "null", booleans "true"/"false", numbers in %.15g,
// dates YYYY-MM-DD, times HH:MM:SS.mmm, date-times both joined by a blank.
#pragma once

#include <string>
#include <vector>

#include "engine/ttable.h"

namespace testing_support {

std::string neutralText(engine::TFieldType kind, const engine::Value& v);

// Field names, then every record of an opened table as neutral texts.
std::vector<std::vector<std::string>> neutralCells(engine::TTable& table);

}  // namespace testing_support
