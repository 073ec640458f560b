/*
 * Calendar arithmetic on 0-based months and weekdays counted from Sunday: leap years, month
 * lengths, the weekday of a month's first day, and conversions between a day and its nth weekday.
 * It also splits seconds since 1970 into wall-clock fields, and WallValue goes the other way
 * through FieldsAsUtc.
 */
#include "util/calendar.h"

namespace vidarc {

namespace {
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Rounds toward minus infinity: FloorDiv(-1, 86400) is -1, so one second before 1970 lands on the
// previous day at second 86399.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int GetDaysInMonth(int year, int month) {
  // A month outside 0 to 11 has 0 days.
  if (month < 0 || month > 11) return 0;
  return kMonthLength[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
}

MonthInfo GetMonthInfo(int year, int month) {
  // Day 1 is 1 January of year 1, a Monday; day numbers modulo 7 give the
  // weekday counted from Sunday.
  const long long y = year - 1;
  // Days before this year, plus one: year 1 gives d = 1, and 1 % 7 = 1 is Monday.
  long long d = 365 * y + y / 4 - y / 100 + y / 400 + 1;
  for (int m = 0; m < month && m < 12; ++m) d += GetDaysInMonth(year, m);
  MonthInfo info;
  info.weekday = int(((d % 7) + 7) % 7);
  info.days = GetDaysInMonth(year, month);
  return info;
}

int NthWeekdayToDay(int year, int month, int week, int weekday) {
  if (month < 0 || month > 11 || week < 0 || week > kLastWeek || weekday < 0 || weekday > 6) return 0;
  const MonthInfo info = GetMonthInfo(year, month);
  // Weeks before the last give a 1-based day: Mondays (1) in a month starting on Wednesday (3)
  // begin at (1 - 3 + 7) % 7 + 1 = 6.
  if (week < kLastWeek) return 7 * week + (weekday - info.weekday + 7) % 7 + 1;
  // The last week counts back from the final day: a 31-day month starting on Wednesday ends on
  // Friday (5), so its last Monday is 31 - (5 - 1 + 7) % 7 = 27.
  const int lastWeekday = (info.weekday + info.days - 1) % 7;
  return info.days - (lastWeekday - weekday + 7) % 7;
}

bool DayToNthWeekday(int year, int month, int dayIndex, NthWeekday& out) {
  if (month < 0 || month > 11) return false;
  const MonthInfo info = GetMonthInfo(year, month);
  if (dayIndex < 0 || dayIndex >= info.days) return false;
  int week = dayIndex / 7;
  if (week > kLastWeek) week = kLastWeek;
  // A fourth-week day with no matching weekday later in the month is reported as the last week; in
  // a 30-day month, day index 23 becomes kLastWeek.
  if (week == 3 && dayIndex + 7 >= info.days) week = kLastWeek;
  out.week = week;
  out.weekday = (info.weekday + dayIndex) % 7;
  return true;
}

DateTimeFields WallFields(int64_t value) {
  const int64_t days = FloorDiv(value, 86400);
  const int64_t secs = value - days * 86400;
  // Days since 1970-01-01 to a civil date, with March-based years so that
  // the leap day closes a year.
  const int64_t z = days + 719468;
  // Tracing value 0 gives era 4, year of era 369, doy 306 and mp 10, hence month 0, day 0 and year
  // 369 + 1600 + 1 = 1970.
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5;  // 0-based
  const int64_t month = mp < 10 ? mp + 2 : mp - 10;  // 0-based
  DateTimeFields f;
  // January and February belong to the March-based year that began the year before, so they add
  // one.
  f.year = int32_t(yoe + era * 400 + (month <= 1 ? 1 : 0));
  f.month = int32_t(month);
  f.day = int32_t(day);
  f.hour = int32_t(secs / 3600);
  f.minute = int32_t(secs % 3600 / 60);
  f.second = int32_t(secs % 60);
  return f;
}

// Takes a 1-based day and stores it 0-based; month is passed on unchanged, so it must already be
// 0-based.
int64_t WallValue(int year, int month, int day, int hour, int minute, int second) {
  DateTimeFields f;
  f.year = year;
  f.month = month;
  f.day = day - 1;
  f.hour = hour;
  f.minute = minute;
  f.second = second;
  return FieldsAsUtc(f);
}

}  // namespace vidarc
