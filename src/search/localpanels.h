#pragma once
// The local panels' data in the shapes of the shared search panels: the
// calendar's marks and the time line's bars.
#include <vector>

#include "recordings/localsearch.h"
#include "recordings/playorigin.h"
#include "search/calendarmodel.h"
#include "search/timeline.h"

namespace vidarc {

// Months with any mark (kinds 6 and 7 too) and days of kinds 0-5; nothing
// when no segment touched the year.
YearMarks CalendarMarks(const LocalYearMarks& marks);

// One bar source per node: every channel of the node, in the node's kind
// (kinds above 5 draw kind 0). The chart decides by whole dates which part
// of a node falls on the day shown.
std::vector<BarSource> LocalBarSources(const DaySegmentList& list);

}  // namespace vidarc
