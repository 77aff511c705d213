// A driver's values written out plainly, so tests compare what a driver
// delivers (kind and value) without going through the cell text and its
// regional settings. Every test that states values as text uses this one
// form.
#pragma once

#include <string>
#include <vector>

#include "engine/field_type.h"
#include "engine/ttable.h"
#include "engine/value.h"

namespace testing_support {

// "null"; text as it is; booleans "true" or "false"; integers (and BCD
// x 10 000) in decimal; numbers in their shortest round-trip form; dates
// "YYYY-MM-DD", times "hh:mm:ss" (".mmm" when there are milliseconds), both
// joined by a blank; "content" for byte and BLOB kinds; "overflow" for a BCD
// overflow.
std::string describeValue(engine::TFieldType kind, const engine::Value& value);

// The field names and kinds of an open table, as "NAME:kind".
std::vector<std::string> describeFields(engine::TTable& table);

// Every record of an open table, each value described as above.
std::vector<std::vector<std::string>> describeRecords(engine::TTable& table);

}  // namespace testing_support
