/*
 * Tests DateRangeEditor, which holds a start and an end date-time as fields with a 0-based month
 * and day. Label kinds 0-2 and 4-6 are the start's and the end's date fields, in the order the
 * date setting gives, and kinds 3 and 7 are their times. The editor hands out pick-list and
 * time-popup requests for these labels and takes the choices back through OnListSelected and
 * OnTimeSelected. A choice is accepted, refused when it would put the end at or before the start,
 * or ignored when busy or invalid. StartTime and EndTime give the fields as recorder times. The
 * last test checks that the backup-by-date panel model forgets its calculated size on every choice
 * that reaches the range.
 */
#include "search/daterange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/downloadpanels.h"
#include "timegm.h"

namespace vidarc {
namespace {

// Takes a 1-based month and day, stores them 0-based, and sets the time to midnight.
DateTimeFields Day(int y, int m1, int d1) { return {y, m1 - 1, d1 - 1, 0, 0, 0}; }

struct Moment { int y, m1, d1, h, mi, s; };
// Converts the model's 0-based month and day back to 1-based, so the cases read as calendar dates.
Moment Of(const GoToDateModel& m) { return {m.Year(), m.Month() + 1, m.Day() + 1, m.Hour(), m.Minute(), m.Second()}; }
bool operator==(const Moment& a, const Moment& b) {
  return a.y == b.y && a.m1 == b.m1 && a.d1 == b.d1 && a.h == b.h && a.mi == b.mi && a.s == b.s;
}
std::ostream& operator<<(std::ostream& o, const Moment& m) {
  return o << m.y << "-" << m.m1 << "-" << m.d1 << " " << m.h << ":" << m.mi << ":" << m.s;
}
uint32_t TimeOf(const Moment& m) { return uint32_t(Utc(m.y, m.m1, m.d1, m.h, m.mi, m.s)); }

// A range set as the playback's A-B mark sets it (setting 0: year, month,
// day).
DateRangeEditor Make(const Moment& start, const Moment& end) {
  // The today passed here, 1 January 2030, plays no part when both times can be split, as every
  // case below shows.
  return DateRangeEditor(0, Day(2030, 1, 1), TimeOf(start), TimeOf(end));
}

TEST(DateRange, OpensOnTodaysWholeDay) {
  DateRangeEditor r(0, Day(2009, 3, 7));
  EXPECT_EQ(Of(r.Start()), (Moment{2009, 3, 7, 0, 0, 0}));
  EXPECT_EQ(Of(r.End()), (Moment{2009, 3, 7, 23, 59, 59}));
  EXPECT_EQ(r.StartTime(), uint32_t(Utc(2009, 3, 7)));
  EXPECT_EQ(r.EndTime(), uint32_t(Utc(2009, 3, 7, 23, 59, 59)));
  EXPECT_EQ(r.StartTimeLabel(), "00 : 00 : 00");
  EXPECT_EQ(r.EndTimeLabel(), "23 : 59 : 59");
  // Each label carries a trailing dot, and the month and day are shown in two digits.
  const std::vector<std::string> labels = {r.DateLabel(0), r.DateLabel(1), r.DateLabel(2),
                                           r.DateLabel(4), r.DateLabel(5), r.DateLabel(6)};
  EXPECT_EQ(labels, (std::vector<std::string>{"2009.", "03.", "07.", "2009.", "03.", "07."}));
  // Kinds 3 and 7 are the time labels, so they have no date text.
  EXPECT_EQ(r.DateLabel(3), "");
  EXPECT_EQ(r.DateLabel(7), "");
}

TEST(DateRange, OpensOnTheMarkedRange) {
  // The playback's A-B mark: both ends come back as the same recorder times.
  const uint32_t a = uint32_t(Utc(2009, 3, 7, 10, 0, 0));
  const uint32_t b = uint32_t(Utc(2009, 3, 7, 10, 5, 0));
  DateRangeEditor r(0, Day(2011, 1, 1), a, b);
  EXPECT_EQ(Of(r.Start()), (Moment{2009, 3, 7, 10, 0, 0}));
  EXPECT_EQ(Of(r.End()), (Moment{2009, 3, 7, 10, 5, 0}));
  EXPECT_EQ(r.StartTime(), a);
  EXPECT_EQ(r.EndTime(), b);
  EXPECT_EQ(r.StartTimeLabel(), "10 : 00 : 00");
  EXPECT_EQ(r.EndTimeLabel(), "10 : 05 : 00");

  // A time that cannot be split starts from today's bound.
  DateRangeEditor bad(0, Day(2011, 1, 1), 0x80000000u, b);
  EXPECT_EQ(Of(bad.Start()), (Moment{2011, 1, 1, 0, 0, 0}));
}

TEST(DateRange, ListsOfTheFieldsByDateSetting) {
  // In setting 1, kind 0 is the month, 1 the day and 2 the year, so the day list follows February
  // 2008 and has 29 entries.
  DateRangeEditor r(1, Day(2008, 2, 10));  // month, day, year
  struct Case { int kind; int count, width; bool grid; };
  // Month lists have 12 entries, 50 wide and without the four-column grid; day and year lists use
  // the grid.
  for (Case c : {Case{0, 12, 50, false}, Case{1, 29, 180, true}, Case{2, 38, 210, true}, Case{4, 12, 50, false},
                 Case{5, 29, 180, true}, Case{6, 38, 210, true}}) {
    const std::optional<PickListAsk> ask = r.OnDateLabel(c.kind, false);
    ASSERT_TRUE(ask.has_value()) << c.kind;
    EXPECT_EQ(ask->kind, c.kind) << "the answer comes back to its label";
    EXPECT_EQ(ask->request.Count(), c.count) << c.kind;
    EXPECT_EQ(ask->request.nWidth, c.width) << c.kind;
    EXPECT_EQ(ask->fourColumns, c.grid) << c.kind;
    EXPECT_EQ(ask->firstEnabled, 0);
  }
  // 3 and 7 are the time labels and -1 and 8 lie outside 0-7, so none of them gets a list.
  for (int kind : {3, 7, -1, 8}) EXPECT_FALSE(r.OnDateLabel(kind, false).has_value()) << kind;
  EXPECT_FALSE(r.OnDateLabel(0, true).has_value()) << "busy";

  for (int kind : {3, 7}) {
    const std::optional<TimePopupAsk> t = r.OnTimeLabel(kind, false);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->kind, kind);
    EXPECT_EQ(t->request.nCount, 3);
    EXPECT_EQ(t->request.nWidth, 358);
  }
  // The end's time popup opens on its current value, 23:59:59.
  EXPECT_EQ(r.OnTimeLabel(7, false)->request.nValue, (std::array<int, 3>{23, 59, 59}));
  EXPECT_FALSE(r.OnTimeLabel(3, true).has_value()) << "busy";
  // Kind 4 is a date label, not a time label.
  EXPECT_FALSE(r.OnTimeLabel(4, false).has_value());
}

// Each case sets the range, then makes one choice (setting 0).
TEST(DateRange, ChoicesKeepTheStartBeforeTheEnd) {
  struct Case {
    const char* name;
    Moment start, end;
    bool time;          // a time choice (kind, h, mi, s) rather than a list (kind, index)
    int kind, a, b, c;  // list: a = index
    RangeEdit result;
    Moment startAfter, endAfter;
  };
  // In setting 0, kinds 1 and 5 are the months (index 1 is February), 2 is the start's day (index
  // 30 is the 31st), 4 is the end's year (index 8 is 2008, 10 is 2010), and 3 and 7 are the times.
  // In the first case the start, 31 March, moves to February, which has 28 days in 2009, so it
  // becomes 28 February.
  const std::vector<Case> cases = {
      {"February for the start: the 31st becomes the 28th",
       {2009, 3, 31, 0, 0, 0}, {2009, 4, 30, 23, 59, 59}, false, 1, 1, 0, 0, RangeEdit::kAccepted,
       {2009, 2, 28, 0, 0, 0}, {2009, 4, 30, 23, 59, 59}},
      {"February for the end would put it before the start",
       {2009, 3, 30, 0, 0, 0}, {2009, 3, 31, 23, 59, 59}, false, 5, 1, 0, 0, RangeEdit::kRefused,
       {2009, 3, 30, 0, 0, 0}, {2009, 3, 31, 23, 59, 59}},
      // The day is fitted before the check: 31 February is not taken as
      // 3 March, which would pass the end.
      {"February for the start, judged as the 28th",
       {2009, 1, 31, 0, 0, 0}, {2009, 3, 2, 10, 0, 0}, false, 1, 1, 0, 0, RangeEdit::kAccepted,
       {2009, 2, 28, 0, 0, 0}, {2009, 3, 2, 10, 0, 0}},
      // ... and the fitted day is checked: 31 February taken as 3 March
      // would pass, the 28th puts the end before the start.
      {"February for the end, fitted to the 28th, before the start",
       {2009, 2, 28, 12, 0, 0}, {2009, 3, 31, 0, 0, 0}, false, 5, 1, 0, 0, RangeEdit::kRefused,
       {2009, 2, 28, 12, 0, 0}, {2009, 3, 31, 0, 0, 0}},
      {"an end year before the start's",
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}, false, 4, 8, 0, 0, RangeEdit::kRefused,
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}},
      {"a later end year",
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}, false, 4, 10, 0, 0, RangeEdit::kAccepted,
       {2009, 3, 7, 0, 0, 0}, {2010, 3, 7, 23, 59, 59}},
      {"the end time equal to the start",
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}, true, 7, 0, 0, 0, RangeEdit::kRefused,
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}},
      {"the end one second after the start",
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 23, 59, 59}, true, 7, 0, 0, 1, RangeEdit::kAccepted,
       {2009, 3, 7, 0, 0, 0}, {2009, 3, 7, 0, 0, 1}},
      {"the start time after the end",
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 12, 0, 0}, true, 3, 13, 0, 0, RangeEdit::kRefused,
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 12, 0, 0}},
      {"any kind but 3 sets the end's time",
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 12, 0, 0}, true, 1, 11, 0, 0, RangeEdit::kAccepted,
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 11, 0, 0}},
      {"the value already shown",
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 12, 0, 0}, false, 1, 2, 0, 0, RangeEdit::kAccepted,
       {2009, 3, 7, 10, 0, 0}, {2009, 3, 7, 12, 0, 0}},
      {"a day the month does not have",
       {2009, 4, 7, 10, 0, 0}, {2009, 4, 8, 12, 0, 0}, false, 2, 30, 0, 0, RangeEdit::kIgnored,
       {2009, 4, 7, 10, 0, 0}, {2009, 4, 8, 12, 0, 0}},
      {"the time label's kind in a list answer",
       {2009, 4, 7, 10, 0, 0}, {2009, 4, 8, 12, 0, 0}, false, 3, 1, 0, 0, RangeEdit::kIgnored,
       {2009, 4, 7, 10, 0, 0}, {2009, 4, 8, 12, 0, 0}},
  };
  for (const Case& c : cases) {
    DateRangeEditor r = Make(c.start, c.end);
    ASSERT_EQ(Of(r.Start()), c.start) << c.name;
    ASSERT_EQ(Of(r.End()), c.end) << c.name;
    // A time choice passes the kind, hour, minute and second; a list choice passes the kind and an
    // index.
    const RangeEdit got = c.time ? r.OnTimeSelected(c.kind, c.a, c.b, c.c, false) : r.OnListSelected(c.kind, c.a, false);
    EXPECT_EQ(got, c.result) << c.name;
    EXPECT_EQ(Of(r.Start()), c.startAfter) << c.name;
    EXPECT_EQ(Of(r.End()), c.endAfter) << c.name;
    // Whatever the result, the range is still valid after each choice.
    EXPECT_TRUE(r.IsRangeValid()) << c.name;
    // What the request carries is the fields as recorder times.
    EXPECT_EQ(r.StartTime(), TimeOf(c.startAfter)) << c.name;
    EXPECT_EQ(r.EndTime(), TimeOf(c.endAfter)) << c.name;
  }
}

TEST(DateRange, NothingChangesWhileBusy) {
  DateRangeEditor r(0, Day(2009, 3, 7));
  // Busy choices are ignored outright, so the start keeps its opening value.
  EXPECT_EQ(r.OnListSelected(1, 5, true), RangeEdit::kIgnored);
  EXPECT_EQ(r.OnTimeSelected(3, 5, 0, 0, true), RangeEdit::kIgnored);
  EXPECT_EQ(Of(r.Start()), (Moment{2009, 3, 7, 0, 0, 0}));
}

TEST(DateRange, TheRefusedLabelShowsItsOldValue) {
  DateRangeEditor r = Make({2009, 3, 30, 0, 0, 0}, {2009, 3, 31, 23, 59, 59});
  // February for the end would give 28 February 23:59:59, which comes before the 30 March start.
  ASSERT_EQ(r.OnListSelected(5, 1, false), RangeEdit::kRefused);
  EXPECT_EQ(r.DateLabel(5), "03.");
  EXPECT_EQ(r.DateLabel(6), "31.");
}

// The download panel by date and time: every answer that reaches the range
// forgets the size, a refused one and an unchanged one too.
TEST(BackupDateTime, EveryChoiceForgetsTheSize) {
  // 10ull << 30 is 10,737,418,240.
  constexpr uint64_t kRoom = 10ull << 30;
  struct Case { const char* name; bool busy, time; int kind, a, b, c; bool forgets; };
  // The range covers 7 March 2009 from 00:00:00 to 23:59:59. Kind 3 at 0:0:0 leaves the start as
  // it is. Kind 7 at 0:0:0 would put the end on the start and is refused. Index 5 of the end's
  // year list is 2005, before the start, and is refused too.
  const std::vector<Case> cases = {
      {"the same time again", false, true, 3, 0, 0, 0, true},
      {"a refused time", false, true, 7, 0, 0, 0, true},
      {"a new day", false, false, 2, 3, 0, 0, true},
      {"a refused year", false, false, 4, 5, 0, 0, true},
      {"while busy", true, true, 3, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    BackupDateTimeModel m(0xF, 0, Day(2009, 3, 7));
    // A calculation and a shown size must enable backup first, so that the test can see the choice
    // take it away again.
    ASSERT_TRUE(m.OnCalculate(false).has_value());
    ASSERT_EQ(m.OnBackupSizeInfo(2048, kRoom, false).answer, SizeAnswer::kShown);
    ASSERT_TRUE(m.Cycle().BackupEnabled());
    if (c.time)
      m.OnTimeSelected(c.kind, c.a, c.b, c.c, c.busy);
    else
      m.OnListSelected(c.kind, c.a, c.busy);
    // Only a busy choice keeps the size: the label stays, backup stays enabled and calculate stays
    // disabled.
    EXPECT_EQ(m.Cycle().BackupEnabled(), !c.forgets) << c.name;
    EXPECT_EQ(m.Cycle().SizeLabel().empty(), c.forgets) << c.name;
    EXPECT_EQ(m.Cycle().CalculateEnabled(), c.forgets) << c.name;
  }
}

}  // namespace
}  // namespace vidarc
