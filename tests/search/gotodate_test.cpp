/*
 * Tests the go-to-date model. The date setting fixes the order of the three date fields, and each
 * field opens a pick list. A chosen value is applied with the day clamped into its month, and the
 * time popup sets hours, minutes and seconds within their ranges. PlayPlan reads the fields as UTC
 * and turns them into an open-ended play request.
 */
#include "search/gotodate.h"

#include <gtest/gtest.h>

#include <vector>

#include "timegm.h"
namespace vidarc {
namespace {

// Month and day are zero-based, and the time is midnight.
DateTimeFields Date(int y, int m0, int d0) { return {y, m0, d0, 0, 0, 0}; }

TEST(GoToDate, FieldOrderAndLabelsByDateSetting) {
  struct Case { int format; const char* l0; const char* l1; const char* l2; };
  // Setting 5 is not one of the known orders and falls back to the year-month-day order of setting
  // 0.
  for (Case c : {Case{0, "2009.", "03.", "07."}, Case{1, "03.", "07.", "2009."}, Case{2, "07.", "03.", "2009."},
                 Case{5, "2009.", "03.", "07."}}) {
    GoToDateModel m(c.format, Date(2009, 2, 6));
    EXPECT_EQ(m.LabelText(0), c.l0) << c.format;
    EXPECT_EQ(m.LabelText(1), c.l1) << c.format;
    EXPECT_EQ(m.LabelText(2), c.l2) << c.format;
  }
  GoToDateModel m(0, Date(2009, 2, 6));
  EXPECT_EQ(m.TimeLabel(), "00 : 00 : 00");
}

TEST(GoToDate, ThreePickLists) {
  // Setting 1: month, day, year.
  GoToDateModel m(1, Date(2008, 1, 10));
  const auto month = m.OnDateLabel(0);
  ASSERT_TRUE(month.has_value());
  EXPECT_EQ(month->kind, 0);
  EXPECT_EQ(month->request.Count(), 12);
  EXPECT_EQ(month->request.nWidth, 50);
  EXPECT_FALSE(month->fourColumns);
  // The day list follows the current month and year: month index 1 of 2008 gives 29 days, shown in
  // four columns at width 180.
  const auto day = m.OnDateLabel(1);
  ASSERT_TRUE(day.has_value());
  EXPECT_EQ(day->kind, 1);
  EXPECT_EQ(day->request.Count(), 29) << "February 2008";
  EXPECT_EQ(day->request.szText.back(), "29");
  EXPECT_EQ(day->request.nWidth, 180);
  EXPECT_TRUE(day->fourColumns);
  const auto year = m.OnDateLabel(2);
  ASSERT_TRUE(year.has_value());
  EXPECT_EQ(year->kind, 2);
  // The list has 38 years, 2000 through 2037, the range the model clamps to.
  EXPECT_EQ(year->request.Count(), 38);
  EXPECT_EQ(year->request.nWidth, 210);
  EXPECT_TRUE(year->fourColumns);
  for (const auto& ask : {*month, *day, *year}) EXPECT_EQ(ask.firstEnabled, 0);
  // There is no fourth label, so position 3 opens nothing.
  EXPECT_FALSE(m.OnDateLabel(3).has_value());
}

// The day is brought into the chosen month after every change.
TEST(GoToDate, DayClampedAfterEachChange) {
  struct Case {
    const char* name;
    DateTimeFields start;
    std::vector<std::pair<int, int>> picks;  // (position, index) with setting 0
    int year, month, day;
  };
  // With setting 0, positions 0, 1 and 2 are year, month and day, and list indexes are zero-based,
  // so year index 9 is 2009. For example, picking month index 3 with day index 30 gives day 29,
  // which is 30 April; picking day index 30 in April is refused.
  const std::vector<Case> cases = {
      {"31 March, then April", Date(2009, 2, 30), {{1, 3}}, 2009, 3, 29},
      {"29 February 2008, then 2009", Date(2008, 1, 28), {{0, 9}}, 2009, 1, 27},
      {"31 January, then February of a leap year", Date(2004, 0, 30), {{1, 1}}, 2004, 1, 28},
      {"the same value again", Date(2009, 2, 6), {{1, 2}}, 2009, 2, 6},
      {"a day the month has", Date(2009, 3, 0), {{2, 29}}, 2009, 3, 29},
      {"a day the month lacks is refused", Date(2009, 3, 0), {{2, 30}}, 2009, 3, 0},
      {"indexes outside the lists", Date(2009, 3, 0), {{0, 38}, {1, 12}, {0, -1}, {3, 0}}, 2009, 3, 0},
  };
  for (const Case& c : cases) {
    GoToDateModel m(0, c.start);
    for (auto [p, i] : c.picks) m.OnListSelected(p, i);
    EXPECT_EQ(m.Year(), c.year) << c.name;
    EXPECT_EQ(m.Month(), c.month) << c.name;
    EXPECT_EQ(m.Day(), c.day) << c.name;
  }
  // With setting 2 the day is at position 0 and the month at position 1. Picking April from 31
  // March rewrites the day label to 30.
  GoToDateModel m(2, Date(2009, 2, 30));
  ASSERT_TRUE(m.OnListSelected(1, 3));
  EXPECT_EQ(m.LabelText(0), "30.") << "the day label is rewritten";
}

TEST(GoToDate, StartsFromTheClampedDate) {
  struct Case { DateTimeFields today; int year, month, day; };
  // Dates before 2000 start from 1 January 2000 and dates after 2037 from 31 December 2037; dates
  // in range are kept.
  for (Case c : {Case{Date(1999, 5, 5), 2000, 0, 0}, Case{Date(1970, 0, 0), 2000, 0, 0},
                 Case{Date(2038, 0, 18), 2037, 11, 30}, Case{Date(2024, 6, 14), 2024, 6, 14}}) {
    GoToDateModel m(0, c.today);
    EXPECT_EQ(m.Year(), c.year);
    EXPECT_EQ(m.Month(), c.month);
    EXPECT_EQ(m.Day(), c.day);
    EXPECT_FALSE(m.LabelText(0).empty());
  }
}

TEST(GoToDate, TimePopupKindZero) {
  GoToDateModel m(0, Date(2009, 2, 6));
  m.OnTimeSelected(0, 7, 8, 9);
  EXPECT_EQ(m.TimeLabel(), "07 : 08 : 09");
  const TimePopupAsk ask = m.TimePopup();
  EXPECT_EQ(ask.kind, 0);
  EXPECT_EQ(ask.request.nCount, 3);
  EXPECT_EQ(ask.request.nValue, (std::array<int, 3>{7, 8, 9}));
  EXPECT_EQ(ask.request.nWidth, 358);
  // Out-of-range times are clamped per field: 30 hours becomes 23, -2 minutes becomes 0 and 99
  // seconds becomes 59.
  m.OnTimeSelected(0, 30, -2, 99);
  EXPECT_EQ(m.TimeLabel(), "23 : 00 : 59");
}

// Play from every day of the offered years at a few times: the start is the
// chosen fields read as UTC, type mask 63, open end.
TEST(GoToDate, PlayStartAgainstTimegm) {
  // Every ninth day is checked across all offered years. For example, 2009 with month index 2 and
  // day 0 gives 17:14:00, and the start must equal the timegm value of those fields.
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (int mo = 0; mo < 12; ++mo) {
      for (int d = 0; d < GetDaysInMonth(y, mo); d += 9) {
        GoToDateModel m(0, Date(y, mo, d));
        const int h = (y + d) % 24, mi = (mo * 7) % 60, s = (d * 13) % 60;
        m.OnTimeSelected(0, h, mi, s);
        const PlayRequestPlan p = m.PlayPlan(0x7);
        ASSERT_EQ(int64_t(p.body.start), Utc(y, mo + 1, d + 1, h, mi, s)) << y << "-" << mo + 1 << "-" << d + 1;
        EXPECT_EQ(p.body.typeMask, 63);
        EXPECT_EQ(p.body.end, 0u);
        EXPECT_EQ(p.command, PLAY_ON_REQ);
        EXPECT_EQ(p.state.startTime, p.body.start);
      }
    }
  }
}

}  // namespace
}  // namespace vidarc
