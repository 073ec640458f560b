/*
 * Copies local search results into the shapes of the shared panels: a year's month and day flags
 * for the calendar, and one time line bar per day segment node.
 */
#include "search/localpanels.h"

namespace vidarc {

YearMarks CalendarMarks(const LocalYearMarks& marks) {
  YearMarks y;
  if (marks.year == 0) return y;
  for (int m = 0; m < 12; ++m) {
    y.months[size_t(m)] = marks.MonthMarked(m);
    for (int d = 0; d < 31; ++d) y.days[size_t(m)][size_t(d)] = marks.DayMarked(m, d);
  }
  return y;
}

std::vector<BarSource> LocalBarSources(const DaySegmentList& list) {
  std::vector<BarSource> v;
  for (const DaySegmentNode* n = list.Head(); n; n = n->next) {
    BarSource b;
    // Only the low 16 bits of the channel mask become rows.
    b.rows = n->channelMask & 0xFFFF;
    b.marker = n->kind <= 5 ? n->kind : 0;
    b.start = n->start;
    b.end = n->end;
    v.push_back(b);
  }
  return v;
}

}  // namespace vidarc
