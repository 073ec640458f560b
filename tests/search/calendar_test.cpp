/*
 * Tests CalendarModel, which builds a year-and-month panel from a callback that returns a
 * YearMarks for a given year, and MarksFromMonthRecords, which turns stored month records into
 * those marks. The tests feed the model fixed records through FromRecords, or through a lambda
 * that logs each year it is asked for. They call Open with a clock year, then drive the panel with
 * OnMonthButton, OnListSelected, OnYearLabel and OnDayButton, and read back ShownYear, ShownMonth
 * and the month and day buttons. A refused click returns false and leaves the shown year and month
 * as they were, so the checks after a refusal expect the old values.
 */
#include "search/calendarmodel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace vidarc {
namespace {

using namespace std::chrono;

// A month record of `year` with the given (month 0-11, day 0-30) flags.
MonthRecord Rec(uint32_t year, std::vector<std::pair<int, int>> days) {
  MonthRecord r;
  r.year = year;
  for (auto [m, d] : days) r.flags[size_t(m)][size_t(d)] = 1;
  return r;
}

// Returns the indices 0-11 of the months flagged in m.months, in rising order, so a whole year's
// month flags can be compared as one vector.
std::vector<int> MarkedMonths(const YearMarks& m) {
  std::vector<int> out;
  for (int k = 0; k < 12; ++k)
    if (m.months[size_t(k)]) out.push_back(k);
  return out;
}

// The records are moved into the lambda's capture, so the vector lives on after this call for
// every year the model asks about.
CalendarModel FromRecords(std::vector<MonthRecord> records) {
  return CalendarModel([records = std::move(records)](int year) { return MarksFromMonthRecords(records, year); });
}

TEST(MarksFromMonthRecords, MonthsAndDaysAcrossRecords) {
  struct Case {
    const char* name;
    std::vector<MonthRecord> records;
    int year;
    std::vector<int> months;
    std::vector<std::pair<int, int>> days;  // marked days expected
  };
  // Days are 0-based, so {1, 28} is 29 February. In 2009 that flag is dropped, and so are the
  // flags for 30 and 31 February, 31 April and 31 November. A month left with no valid day is not
  // marked either.
  const std::vector<Case> cases = {
      {"one record", {Rec(2009, {{2, 6}, {6, 0}})}, 2009, {2, 6}, {{2, 6}, {6, 0}}},
      {"other years ignored", {Rec(2008, {{0, 0}}), Rec(2009, {{4, 4}}), Rec(2010, {{5, 5}})}, 2009, {4}, {{4, 4}}},
      {"flags past a month's end", {Rec(2009, {{1, 28}, {1, 29}, {1, 30}, {3, 30}, {10, 30}})}, 2009, {}, {}},
      {"29 February of a leap year", {Rec(2008, {{1, 28}, {1, 29}})}, 2008, {1}, {{1, 28}}},
      {"29 February of another year", {Rec(2009, {{1, 28}})}, 2009, {}, {}},
      // The first record of the year marks nothing within its months: the
      // months come from the next one, the days still from the first.
      {"duplicate year, first empty", {Rec(2009, {{3, 30}}), Rec(2009, {{2, 1}})}, 2009, {2}, {}},
      {"duplicate year, first used", {Rec(2009, {{2, 1}}), Rec(2009, {{5, 1}, {2, 2}})}, 2009, {2}, {{2, 1}}},
      {"no record of the year", {Rec(2010, {{0, 0}})}, 2009, {}, {}},
  };
  // Days are gathered month by month and then day by day, the same order the cases list them in,
  // so the vectors compare directly.
  for (const Case& c : cases) {
    const YearMarks m = MarksFromMonthRecords(c.records, c.year);
    EXPECT_EQ(MarkedMonths(m), c.months) << c.name;
    std::vector<std::pair<int, int>> days;
    for (int k = 0; k < 12; ++k)
      for (int d = 0; d < 31; ++d)
        if (m.days[size_t(k)][size_t(d)]) days.push_back({k, d});
    EXPECT_EQ(days, c.days) << c.name;
  }
}

TEST(CalendarOpen, SearchesBackForAYearWithRecordings) {
  struct Case {
    const char* name;
    int pcYear;
    std::vector<MonthRecord> records;
    int year, month;
  };
  // Years are searched from the clamped clock year back to 2000 and then from 2037 downwards. For
  // a clock of 2001 the order is 2001, 2000, 2037, 2036 and so on, so 2002 is the last year tried.
  // The month shown is the last month of the found year that has recordings, and its button has
  // look 1.
  const std::vector<Case> cases = {
      {"this year", 2009, {Rec(2009, {{1, 3}, {4, 9}})}, 2009, 4},
      {"two years back, last month with recordings", 2011, {Rec(2009, {{2, 0}, {6, 14}})}, 2009, 6},
      {"from 2001 past 2000 to 2037", 2001, {Rec(2037, {{0, 0}})}, 2037, 0},
      {"2000 itself", 2001, {Rec(2000, {{11, 30}}), Rec(2037, {{0, 0}})}, 2000, 11},
      {"a later year is reached last", 2001, {Rec(2002, {{3, 3}})}, 2002, 3},
      {"a clock past 2037 starts at 2037", 2045, {Rec(2037, {{8, 8}}), Rec(2036, {{9, 9}})}, 2037, 8},
      {"a clock before 2000 starts at 2000", 1990, {Rec(2000, {{1, 1}}), Rec(2037, {{2, 2}})}, 2000, 1},
  };
  for (const Case& c : cases) {
    CalendarModel cal = FromRecords(c.records);
    ASSERT_TRUE(cal.Open(c.pcYear)) << c.name;
    EXPECT_FALSE(cal.NoRecordings()) << c.name;
    EXPECT_EQ(cal.ShownYear(), c.year) << c.name;
    EXPECT_EQ(cal.YearLabel(), std::to_string(c.year)) << c.name;
    EXPECT_EQ(cal.ShownMonth(), c.month) << c.name;
    EXPECT_EQ(cal.Month(c.month).look, 1) << c.name;
  }
}

// Every year is asked once, starting at the clamped year and stepping back
// with the wrap, and then the search stops on the year it started from.
TEST(CalendarOpen, NothingAnywhereStopsAfter38Years) {
  // 1969 and 2106 lie outside 2000-2037 and are clamped first, the same way the 1990 and 2045
  // cases above are.
  for (int pcYear : {2009, 2000, 2037, 1969, 2106}) {
    std::vector<int> asked;
    CalendarModel cal([&asked](int year) {
      asked.push_back(year);
      return YearMarks{};
    });
    EXPECT_FALSE(cal.Open(pcYear));
    EXPECT_TRUE(cal.NoRecordings());
    const int start = ClampYear(pcYear);
    ASSERT_EQ(asked.size(), 38u) << pcYear;
    for (size_t i = 0; i < asked.size(); ++i) {
      // For a start of 2009 the expected years run from 2009 down to 2000 and then wrap to 2037
      // and run down to 2010: 38 years, none of them twice.
      int want = start - int(i);
      if (want < kFirstYear) want += kYearCount;
      EXPECT_EQ(asked[i], want) << pcYear << " step " << i;
    }
    // When nothing is found, the panel stays on the start year with every month disabled (look 3)
    // and no day button shown.
    EXPECT_EQ(cal.ShownYear(), start);
    EXPECT_EQ(cal.YearLabel(), std::to_string(start));
    for (int k = 0; k < 12; ++k) {
      EXPECT_FALSE(cal.Month(k).marked);
      EXPECT_EQ(cal.Month(k).look, 3);
    }
    for (int j = 0; j < 31; ++j) EXPECT_FALSE(cal.Day(j).shown);
  }
}

TEST(CalendarOpen, RecordsOutsideThePanelsYearsAreNeverShown) {
  // 1999 and 2038 fall just outside the years the panel can show, and 0xFFFFFFFF is far outside
  // them, so Open finds nothing.
  CalendarModel cal = FromRecords({Rec(1999, {{0, 0}}), Rec(2038, {{0, 0}}), Rec(0xFFFFFFFF, {{0, 0}})});
  EXPECT_FALSE(cal.Open(2009));
}

// Every month from 2000 to 2037 against the standard library: the 1st in the
// column of its weekday, a new row after every Saturday.
TEST(CalendarDays, LayoutByWeekdayAgreesWithStdChrono) {
  // Every month and day is marked, so each shown day button is expected to be marked with look 1,
  // and no month switch is refused for lack of recordings.
  YearMarks all;
  all.months.fill(true);
  for (auto& m : all.days) m.fill(true);
  CalendarModel cal([&all](int) { return all; });
  ASSERT_TRUE(cal.Open(kFirstYear));
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    // Choosing the year already shown is refused, so the year and the month are changed only when
    // they differ. The list index is the year minus kFirstYear.
    if (y != cal.ShownYear()) {
      ASSERT_TRUE(cal.OnListSelected(0, y - kFirstYear));
    }
    for (int m = 0; m < 12; ++m) {
      if (m != cal.ShownMonth()) {
        ASSERT_TRUE(cal.OnMonthButton(m, false));
      }
      const sys_days first{year{y} / month{unsigned(m + 1)} / day{1}};
      int row = 0;
      int shown = 0;
      for (int j = 0; j < 31; ++j) {
        const CalendarButton& b = cal.Day(j);
        // This is the date j days after the 1st. For buttons past the month's end it spills into
        // the next month, and those buttons must be hidden.
        const year_month_day date{first + days{j}};
        if (unsigned(date.month()) != unsigned(m + 1)) {
          EXPECT_FALSE(b.shown) << y << "-" << m + 1 << " day " << j + 1;
          continue;
        }
        // c_encoding numbers the days from Sunday 0 to Saturday 6, so Sunday is the first column
        // and each Sunday after the 1st starts a new row. A Saturday in the third row sits at x
        // 57*6+4 = 346, y 30*2+107 = 167.
        const int wd = int(weekday{sys_days{date}}.c_encoding());
        if (j > 0 && wd == 0) ++row;
        ++shown;
        ASSERT_TRUE(b.shown);
        EXPECT_EQ(b.rect, (PanelRect{57 * wd + 4, 30 * row + 107, 52, 25})) << y << "-" << m + 1 << " day " << j + 1;
        EXPECT_TRUE(b.marked);
        EXPECT_EQ(b.look, 1);
      }
      // GetDaysInMonth takes the 0-based month, as the loop's m is.
      EXPECT_EQ(shown, GetDaysInMonth(y, m));
    }
  }
}

TEST(CalendarDays, LeapFebruaryShowsTwentyNineAndNeverTheThirtieth) {
  // The flags are 0-based: {1, 28} is 29 February, and {1, 29} is a 30 February that 2008 does not
  // have.
  CalendarModel cal = FromRecords({Rec(2008, {{1, 0}, {1, 28}, {1, 29}})});
  ASSERT_TRUE(cal.Open(2008));
  ASSERT_EQ(cal.ShownMonth(), 1);
  EXPECT_TRUE(cal.Day(28).shown);
  EXPECT_TRUE(cal.Day(28).marked);
  EXPECT_FALSE(cal.Day(29).shown);
  EXPECT_FALSE(cal.Day(29).marked);
  EXPECT_TRUE(cal.Day(0).marked);
  // Day(1), that is 2 February, has no flag, and an unmarked day button gets look 0.
  EXPECT_FALSE(cal.Day(1).marked);
  EXPECT_EQ(cal.Day(1).look, 0);
}

TEST(CalendarMonths, ButtonPlaces) {
  // The buttons form two rows of six. x steps by 51 from 94 (94 + 5*51 = 349), and the second row
  // is 23 lower, at y 51.
  EXPECT_EQ(CalendarModel::MonthButtonRect(0), (PanelRect{94, 28, 49, 19}));
  EXPECT_EQ(CalendarModel::MonthButtonRect(5), (PanelRect{349, 28, 49, 19}));
  EXPECT_EQ(CalendarModel::MonthButtonRect(6), (PanelRect{94, 51, 49, 19}));
  EXPECT_EQ(CalendarModel::MonthButtonRect(11), (PanelRect{349, 51, 49, 19}));
}

TEST(CalendarMonths, ClickRules) {
  // Opening on 2009 shows July (6), the last month with recordings; January and March also have
  // recordings.
  CalendarModel cal = FromRecords({Rec(2009, {{0, 4}, {2, 1}, {6, 9}})});
  ASSERT_TRUE(cal.Open(2009));
  ASSERT_EQ(cal.ShownMonth(), 6);
  EXPECT_FALSE(cal.OnMonthButton(6, false)) << "the shown month";
  EXPECT_FALSE(cal.OnMonthButton(1, false)) << "no recordings";
  EXPECT_FALSE(cal.OnMonthButton(2, true)) << "busy";
  EXPECT_FALSE(cal.OnMonthButton(12, false));
  EXPECT_EQ(cal.ShownMonth(), 6);
  ASSERT_TRUE(cal.OnMonthButton(2, false));
  EXPECT_EQ(cal.ShownMonth(), 2);
  for (int k = 0; k < 12; ++k) {
    // After the switch the shown month has look 1, the other months with recordings look 0, and
    // the months without recordings look 3.
    const int want = k == 2 ? 1 : (k == 0 || k == 6) ? 0 : 3;
    EXPECT_EQ(cal.Month(k).look, want) << k;
  }
  // The day flags now follow March: day 1 is flagged there, while day 9 is flagged only in July.
  EXPECT_TRUE(cal.Day(1).marked);
  EXPECT_FALSE(cal.Day(9).marked);
}

TEST(CalendarYear, PickListAndChoice) {
  CalendarModel cal = FromRecords({Rec(2009, {{4, 4}}), Rec(2007, {{8, 1}})});
  ASSERT_TRUE(cal.Open(2009));
  // A busy panel offers no year list.
  EXPECT_FALSE(cal.OnYearLabel(true).has_value());
  const auto ask = cal.OnYearLabel(false);
  ASSERT_TRUE(ask.has_value());
  EXPECT_EQ(ask->kind, 0);
  // The list holds the 38 years from 2000 to 2037, so index i is year 2000 + i, and index 9 below
  // is the shown 2009.
  EXPECT_EQ(ask->request.Count(), 38);
  EXPECT_EQ(ask->request.szText.front(), "2000");
  EXPECT_EQ(ask->request.szText.back(), "2037");
  EXPECT_EQ(ask->request.nWidth, 210);
  EXPECT_TRUE(ask->fourColumns);
  EXPECT_EQ(ask->firstEnabled, 0);

  ASSERT_EQ(cal.ShownMonth(), 4);
  EXPECT_FALSE(cal.OnListSelected(0, 9)) << "the shown year again";
  EXPECT_EQ(cal.ShownMonth(), 4);
  EXPECT_FALSE(cal.OnListSelected(0, 38));
  EXPECT_FALSE(cal.OnListSelected(0, -1));

  // 2007's only recordings are in September (8), so that month is shown.
  ASSERT_TRUE(cal.OnListSelected(0, 7));
  EXPECT_EQ(cal.ShownYear(), 2007);
  EXPECT_EQ(cal.ShownMonth(), 8);
  EXPECT_EQ(cal.Month(8).look, 1);
  EXPECT_TRUE(cal.Day(1).marked);

  // A year without recordings: January, nothing marked, every month disabled.
  ASSERT_TRUE(cal.OnListSelected(0, 5));
  EXPECT_EQ(cal.ShownYear(), 2005);
  EXPECT_EQ(cal.ShownMonth(), 0);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(cal.Month(k).look, 3);
  for (int j = 0; j < 31; ++j) {
    EXPECT_TRUE(cal.Day(j).shown);
    EXPECT_FALSE(cal.Day(j).marked);
  }
  EXPECT_FALSE(cal.OnMonthButton(4, false));
}

TEST(CalendarDayClick, OnlyAMarkedDayWhileNothingIsOutstanding) {
  CalendarModel cal = FromRecords({Rec(2009, {{1, 27}, {1, 3}})});
  ASSERT_TRUE(cal.Open(2009));
  // A refused click is still remembered as the last clicked day.
  EXPECT_FALSE(cal.OnDayButton(4, false)) << "no recordings";
  EXPECT_EQ(cal.LastClickedDay(), 4);
  EXPECT_FALSE(cal.OnDayButton(27, true)) << "busy";
  // Index 29 is 30 February, which 2009 does not have; 31 is past the end of any month.
  EXPECT_FALSE(cal.OnDayButton(29, false)) << "not in February";
  EXPECT_FALSE(cal.OnDayButton(31, false));
  ASSERT_TRUE(cal.OnDayButton(27, false));
  EXPECT_EQ(cal.LastClickedDay(), 27);
  EXPECT_EQ(cal.DayRequest(), (std::array<uint8_t, 8>{0x00, 0x00, 0x07, 0xD9, 0x02, 0x1C, 0x00, 0x00}));
}

}  // namespace
}  // namespace vidarc
