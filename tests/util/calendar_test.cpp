// Calendar arithmetic against independent references: the tz database's
// daylight-saving changes (zdump) for the "n-th weekday" rules, and the C
// library's gmtime for wall-clock fields.
#include "util/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "tzreference.h"

namespace vidarc {
namespace {

TEST(Calendar, LeapYearsAndMonthLengths) {
  struct Case {
    int year;
    bool leap;
  };
  for (const Case c : {Case{1900, false}, Case{2000, true}, Case{2004, true}, Case{2023, false}, Case{2100, false},
                       Case{2400, true}}) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(GetDaysInMonth(c.year, 1), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(GetDaysInMonth(2023, 3), 30);
  EXPECT_EQ(GetDaysInMonth(2023, 11), 31);
  EXPECT_EQ(GetDaysInMonth(2023, 12), 0);
  EXPECT_EQ(GetDaysInMonth(2023, -1), 0);
}

TEST(Calendar, NthWeekdayRulesOfThePage) {
  // March / last / Sunday: the 31st when it is a Sunday (2024), the 29th
  // when the 31st is a Tuesday (2026).
  EXPECT_EQ(NthWeekdayToDay(2024, 2, 4, 0), 31);
  EXPECT_EQ(NthWeekdayToDay(2026, 2, 4, 0), 29);
  // The first Sunday of October 2023 is the 1st; the fourth Saturday of
  // February 2015 (1 February a Sunday) the 28th.
  EXPECT_EQ(NthWeekdayToDay(2023, 9, 0, 0), 1);
  EXPECT_EQ(NthWeekdayToDay(2015, 1, 3, 6), 28);
  // Out of range: no day.
  for (auto [m, w, d] : {std::tuple{12, 0, 0}, {-1, 0, 0}, {2, 5, 0}, {2, -1, 0}, {2, 0, 7}, {2, 0, -1}})
    EXPECT_EQ(NthWeekdayToDay(2024, m, w, d), 0) << m << " " << w << " " << d;
}

TEST(Calendar, DayToNthWeekdayOfAprilDays) {
  // April 2024: the 7th is the first Sunday; the 21st the third; the 22nd
  // the fourth Monday; the 24th, with the 31st beyond the month, the last.
  struct Case {
    int dayIndex;
    NthWeekday want;
  };
  const Case cases[] = {{6, {0, 0}}, {20, {2, 0}}, {21, {3, 1}}, {23, {4, 3}}, {29, {4, 2}}, {0, {0, 1}}};
  for (const Case& c : cases) {
    NthWeekday got;
    ASSERT_TRUE(DayToNthWeekday(2024, 3, c.dayIndex, got)) << c.dayIndex;
    EXPECT_EQ(got, c.want) << c.dayIndex;
  }
  NthWeekday untouched{9, 9};
  EXPECT_FALSE(DayToNthWeekday(2024, 3, 30, untouched));
  EXPECT_FALSE(DayToNthWeekday(2024, 12, 0, untouched));
  EXPECT_FALSE(DayToNthWeekday(2023, 1, 28, untouched));  // 29 February 2023
  EXPECT_EQ(untouched, (NthWeekday{9, 9}));
}

TEST(Calendar, ByDateToByWeekAndBackEveryDayOf2000To2037) {
  for (int year = 2000; year <= 2037; ++year) {
    for (int month = 0; month < 12; ++month) {
      for (int c = 0; c < GetDaysInMonth(year, month); ++c) {
        NthWeekday nth;
        ASSERT_TRUE(DayToNthWeekday(year, month, c, nth));
        ASSERT_EQ(NthWeekdayToDay(year, month, nth.week, nth.weekday), c + 1)
            << year << "-" << month + 1 << "-" << c + 1 << " as week " << nth.week << " weekday " << nth.weekday;
        // The weekday agrees with the C library's.
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month;
        t.tm_mday = c + 1;
        t.tm_hour = 12;
        const time_t at = timegm(&t);
        std::tm back{};
        gmtime_r(&at, &back);
        ASSERT_EQ(nth.weekday, back.tm_wday) << year << "-" << month + 1 << "-" << c + 1;
      }
    }
  }
}

// The day of the month of each change, in the zone's standard time, against
// the rule that stands for it: the rule's day must be the day zdump gives.
struct ZoneRule {
  const char* zone;
  int startMonth, startWeek, startWeekday;
  int endMonth, endWeek, endWeekday;
};

TEST(Calendar, NthWeekdayGivesTheTzDatabasesChangeDays2008To2037) {
  const ZoneRule rules[] = {
      {"Europe/London", 2, 4, 0, 9, 4, 0},
      {"America/New_York", 2, 1, 0, 10, 0, 0},
      {"Australia/Adelaide", 9, 0, 0, 3, 0, 0},
  };
  for (const ZoneRule& rule : rules) {
    std::string error;
    const std::vector<test::TzTransition> changes = test::ZoneTransitions(rule.zone, 2008, 2037, error);
    ASSERT_FALSE(changes.empty()) << error;
    int seen = 0;
    for (const test::TzTransition& t : changes) {
      // The change's standard-time wall clock (the offset in force outside DST).
      const int standard = t.toDst ? t.offsetBefore : t.offsetAfter;
      const DateTimeFields f = WallFields(t.utc + standard);
      if (f.year < 2008 || f.year > 2037) continue;
      const int month = t.toDst ? rule.startMonth : rule.endMonth;
      const int week = t.toDst ? rule.startWeek : rule.endWeek;
      const int weekday = t.toDst ? rule.startWeekday : rule.endWeekday;
      EXPECT_EQ(f.month, month) << rule.zone << " " << f.year;
      EXPECT_EQ(NthWeekdayToDay(f.year, month, week, weekday), f.day + 1)
          << rule.zone << " " << f.year << (t.toDst ? " start" : " end");
      ++seen;
    }
    EXPECT_EQ(seen, 2 * 30) << rule.zone;
  }
}

TEST(Calendar, WallFieldsAgreeWithGmtime) {
  std::mt19937_64 rng(7);
  std::vector<int64_t> values = {0, 86399, 86400, 951782400 /* 2000-02-29 */, 2114380800, -1, -86401,
                                 4107542400 /* 2100-03-01 */};
  for (int i = 0; i < 2000; ++i) values.push_back(int64_t(rng() % 8000000000ull) - 2000000000);
  for (int64_t v : values) {
    const time_t t = time_t(v);
    std::tm g{};
    ASSERT_TRUE(gmtime_r(&t, &g));
    const DateTimeFields f = WallFields(v);
    EXPECT_EQ(f.year, g.tm_year + 1900) << v;
    EXPECT_EQ(f.month, g.tm_mon) << v;
    EXPECT_EQ(f.day, g.tm_mday - 1) << v;
    EXPECT_EQ(f.hour, g.tm_hour) << v;
    EXPECT_EQ(f.minute, g.tm_min) << v;
    EXPECT_EQ(f.second, g.tm_sec) << v;
    EXPECT_EQ(WallValue(f.year, f.month, f.day + 1, f.hour, f.minute, f.second), v);
  }
}

}  // namespace
}  // namespace vidarc
