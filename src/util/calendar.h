#pragma once
// Calendar arithmetic on the proleptic Gregorian calendar, with no time zone
// in it: leap years, month lengths, the weekday of a month's first day, the
// "n-th weekday of a month" rules of daylight saving time, and wall-clock
// values (a date and time written as seconds since 1970 as if it were UTC)
// split into their fields. Shared by the search panels' date pickers and the
// setup pages' time rules.
//
// Months are 0 (January) to 11; weekdays 0 (Sunday) to 6; week ordinals 0 to
// 3 for the first to the fourth, 4 for the last.
#include <cstdint>

#include "util/timeconv.h"

namespace vidarc {

// The Gregorian rule: divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);
// Length of month 0-11, February with its leap day; 0 for another month.
int GetDaysInMonth(int year, int month);

// Weekday of the 1st (0 Sunday - 6 Saturday, years from 1) and the length of
// the month.
struct MonthInfo {
  int weekday = 0;
  int days = 0;
};
MonthInfo GetMonthInfo(int year, int month);

constexpr int kLastWeek = 4;

// The day of the month (1-31) of the `week`-th `weekday` of `month` in
// `year`: the first to the fourth (week 0-3), or the last (week 4). 0 when
// the month, the week ordinal or the weekday is out of range.
int NthWeekdayToDay(int year, int month, int week, int weekday);

// The rule that names day index `dayIndex` (0 = the 1st) of `month`: the
// week ordinal (at most 4, and 4 for a fourth weekday that is also the
// month's last) and its weekday. False, and nothing set, for a month out of
// range or a day the month does not have.
struct NthWeekday {
  int week = 0;
  int weekday = 0;
  bool operator==(const NthWeekday&) const = default;
};
bool DayToNthWeekday(int year, int month, int dayIndex, NthWeekday& out);

// A wall-clock value split into its fields (as UTC, by arithmetic alone):
// year, month 0-11, day of the month minus one, hour, minute, second.
DateTimeFields WallFields(int64_t value);
// The wall-clock value of a date and time (month 0-11, day of month 1-31);
// fields past their ends roll over as FieldsAsUtc says.
int64_t WallValue(int year, int month, int day, int hour, int minute, int second = 0);

}  // namespace vidarc
