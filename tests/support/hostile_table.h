// A dBASE table whose field names and texts hold markup, quotes,
// ampersands, comment openers and line breaks, for the tests that publish
// it and check that a browser shows all of it as text and runs none of it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// What a script of the table would put in the title if it ran; the table
// itself spells it in two halves, so the word appears only if one runs.
inline constexpr const char* kHostileRanMarker = "PWNED";

extern const std::vector<std::string> kHostileFieldNames;
extern const std::vector<std::vector<std::string>> kHostileRecords;

// The table's bytes: a character field per name, a record per row of texts.
std::string hostileTable();

}  // namespace testing_support
