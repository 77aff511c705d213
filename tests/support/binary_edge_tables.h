// Tables whose binary stored fields hold the edges of each form, for the
// tests that compare a reader of the record's bytes (the page's row plan,
// the exports' cells) with the general path through read().
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The binary forms at their edges: null (all bytes 0; for a short -32768
// stores that way), zero and negative zero, the least and greatest values,
// not-a-number and the infinities, days and times at and past the ends of
// the calendar, logical bytes no writer makes; beside them an Alpha field
// whose text a NUL ends.
std::string paradoxBinaryEdges();

// Paradox tables of a Long and a Time or Timestamp whose second record
// holds damage: a time outside the day, a timestamp that is no date.
std::vector<std::string> damagedParadoxTimes();

// Visual FoxPro's little-endian I, B, Y and T: the extremes of each, the
// doubles that are no number, date-times of blanks, of NULs and blanks
// mixed, of a day outside years 1-9999, of milliseconds past the day and
// one short of the next second (rounded up, into the next day at midnight).
std::string foxProBinaryEdges();

}  // namespace testing_support
