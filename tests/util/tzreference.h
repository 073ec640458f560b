#pragma once
// The tz database as a reference for daylight-saving rules: the transitions
// of a zone as zdump lists them. Shared by the calendar tests and the city
// clock tests.
#include <cstdint>
#include <string>
#include <vector>

namespace vidarc::test {

struct TzTransition {
  int64_t utc = 0;         // the first second of the new offset
  bool toDst = false;      // daylight saving starts (else it ends)
  int offsetBefore = 0;    // seconds east of UTC, before and after
  int offsetAfter = 0;
};

// The transitions of `zone` from the start of `firstYear` to the end of
// `lastYear`, read from `zdump -v`. Empty (and `error` set) when zdump
// cannot be run or its output is not understood.
std::vector<TzTransition> ZoneTransitions(const std::string& zone, int firstYear, int lastYear, std::string& error);

}  // namespace vidarc::test
