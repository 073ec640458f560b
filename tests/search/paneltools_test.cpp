/*
 * Checks the date and time helpers behind the search panels: the leap-year rule, each month's
 * first weekday and length against std::chrono, clamping years to the panels' range, the picker's
 * text lists, the spaced time label and the time popup's request. GetMonthInfo takes a 0-based
 * month, and its weekday counts Sunday as 0.
 */
#include "search/paneltools.h"

#include <gtest/gtest.h>

#include <chrono>

#include "search/popuprequest.h"

namespace vidarc {
namespace {

using namespace std::chrono;

// The century cases carry the rule: 1900 and 2100 are not leap years, while 2000 and 2400 are,
// because they divide by 400.
TEST(IsLeapYear, GregorianRule) {
  struct Case { int year; bool leap; };
  for (Case c : {Case{2000, true}, Case{2004, true}, Case{2036, true}, Case{2001, false}, Case{2100, false},
                 Case{1900, false}, Case{2400, true}}) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
  }
}

// Every month of the panels' years against the standard library's calendar.
TEST(GetMonthInfo, AgreesWithStdChronoFrom2000To2037) {
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (int m = 0; m < 12; ++m) {
      // GetMonthInfo's month runs 0 to 11 and std::chrono's runs 1 to 12, hence m + 1; c_encoding
      // numbers Sunday as 0, the same scale as info.weekday.
      const year_month_day first{year{y}, month{unsigned(m + 1)}, day{1}};
      const MonthInfo info = GetMonthInfo(y, m);
      EXPECT_EQ(info.weekday, int(weekday{sys_days{first}}.c_encoding())) << y << "-" << m + 1;
      // The last day of the month is also its number of days.
      const auto last = year_month_day_last{year{y}, month_day_last{month{unsigned(m + 1)}}};
      EXPECT_EQ(info.days, int(unsigned(last.day()))) << y << "-" << m + 1;
      EXPECT_EQ(GetDaysInMonth(y, m), info.days);
    }
  }
}

// The count from 1 January of year 1 (a Monday) meets the century rules
// that the panels' own years test only through 2000: every month of the
// years around them, the first year and the last four-digit one.
TEST(GetMonthInfo, CenturyYearsAgreeWithStdChrono) {
  for (int y : {1, 2, 4, 100, 400, 1600, 1700, 1899, 1900, 1999, 2038, 2100, 2400, 9999}) {
    for (int m = 0; m < 12; ++m) {
      const year_month_day first{year{y}, month{unsigned(m + 1)}, day{1}};
      const MonthInfo info = GetMonthInfo(y, m);
      EXPECT_EQ(info.weekday, int(weekday{sys_days{first}}.c_encoding())) << y << "-" << m + 1;
      const auto last = year_month_day_last{year{y}, month_day_last{month{unsigned(m + 1)}}};
      EXPECT_EQ(info.days, int(unsigned(last.day()))) << y << "-" << m + 1;
    }
  }
}

TEST(GetMonthInfo, KnownMonths) {
  struct Case { int year, month, weekday, days; };
  // Worked rows: 1 January 2000 was a Saturday (6), and February 2000 starts on a Tuesday (2) with
  // 29 days because 2000 divides by 400; February 2009 starts on a Sunday (0).
  for (Case c : {Case{2000, 0, 6, 31}, Case{2000, 1, 2, 29}, Case{2037, 11, 2, 31}, Case{2009, 1, 0, 28}}) {
    const MonthInfo info = GetMonthInfo(c.year, c.month);
    EXPECT_EQ(info.weekday, c.weekday) << c.year << "-" << c.month;
    EXPECT_EQ(info.days, c.days) << c.year << "-" << c.month;
  }
}

// A month index outside 0 to 11 yields 0 days.
TEST(GetDaysInMonth, MonthOutsideTheYearHasNoDays) {
  EXPECT_EQ(GetDaysInMonth(2009, -1), 0);
  EXPECT_EQ(GetDaysInMonth(2009, 12), 0);
}

TEST(ClampYear, KeepsThePanelsRange) {
  EXPECT_EQ(ClampYear(1999), 2000);
  EXPECT_EQ(ClampYear(1970), 2000);
  EXPECT_EQ(ClampYear(2000), 2000);
  EXPECT_EQ(ClampYear(2024), 2024);
  EXPECT_EQ(ClampYear(2037), 2037);
  EXPECT_EQ(ClampYear(2038), 2037);
}

// The years run 2000 to 2037, so index 9 is "2009"; months and days are zero-padded to two digits,
// and the day list reaches 31 whatever the month.
TEST(FillDatePickerStrings, YearsMonthsDays) {
  const DatePickerTexts& t = FillDatePickerStrings();
  EXPECT_EQ(t.years.front(), "2000");
  EXPECT_EQ(t.years[9], "2009");
  EXPECT_EQ(t.years.back(), "2037");
  EXPECT_EQ(t.months.front(), "01");
  EXPECT_EQ(t.months.back(), "12");
  EXPECT_EQ(t.days.front(), "01");
  EXPECT_EQ(t.days.back(), "31");
}

TEST(FormatTimeLabel, SpacedAndTwoDigits) {
  EXPECT_EQ(FormatTimeLabel(0, 0, 0), "00 : 00 : 00");
  // 10 * 3600 + 30 * 60 + 15 is 37815 seconds; the one-argument form splits a second count into
  // hours, minutes and seconds.
  EXPECT_EQ(FormatTimeLabel(10 * 3600 + 30 * 60 + 15), "10 : 30 : 15");
  EXPECT_EQ(FormatTimeLabel(86399), "23 : 59 : 59");
  // A full day does not wrap to zero: 86400 seconds shows as hour 24.
  EXPECT_EQ(FormatTimeLabel(86400), "24 : 00 : 00");
}

TEST(MakeTimePopupAsk, ThreeSlidersAtTheTime) {
  // 13 * 3600 + 5 * 60 + 9 is 47109 seconds, split into the three slider values 13, 5 and 9; the
  // kind and the width pass through unchanged.
  const TimePopupAsk ask = MakeTimePopupAsk(1, 13 * 3600 + 5 * 60 + 9, 358);
  EXPECT_EQ(ask.kind, 1);
  EXPECT_EQ(ask.request.nCount, 3);
  EXPECT_EQ(ask.request.nValue, (std::array<int, 3>{13, 5, 9}));
  EXPECT_EQ(ask.request.nWidth, 358);
}

}  // namespace
}  // namespace vidarc
