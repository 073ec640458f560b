#include "search/paneltools.h"

#include <algorithm>
#include <cstdio>

namespace vidarc {

namespace {
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int GetDaysInMonth(int year, int month) {
  if (month < 0 || month > 11) return 0;
  return kMonthLength[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
}

MonthInfo GetMonthInfo(int year, int month) {
  // Day 1 is 1 January of year 1, a Monday; day numbers modulo 7 give the
  // weekday counted from Sunday.
  const long long y = year - 1;
  long long d = 365 * y + y / 4 - y / 100 + y / 400 + 1;
  for (int m = 0; m < month && m < 12; ++m) d += GetDaysInMonth(year, m);
  MonthInfo info;
  info.weekday = int(((d % 7) + 7) % 7);
  info.days = GetDaysInMonth(year, month);
  return info;
}

int ClampYear(int year) { return std::clamp(year, kFirstYear, kLastYear); }

const DatePickerTexts& FillDatePickerStrings() {
  static const DatePickerTexts texts = [] {
    DatePickerTexts t;
    char buf[16];
    for (int i = 0; i < kYearCount; ++i) {
      std::snprintf(buf, sizeof buf, "%04d", kFirstYear + i);
      t.years[i] = buf;
    }
    for (int i = 0; i < 12; ++i) {
      std::snprintf(buf, sizeof buf, "%02d", i + 1);
      t.months[i] = buf;
    }
    for (int i = 0; i < 31; ++i) {
      std::snprintf(buf, sizeof buf, "%02d", i + 1);
      t.days[i] = buf;
    }
    return t;
  }();
  return texts;
}

std::string FormatTimeLabel(int hour, int minute, int second) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", hour, minute, second);
  return buf;
}

std::string FormatTimeLabel(int secondsOfDay) {
  return FormatTimeLabel(secondsOfDay / 3600, secondsOfDay % 3600 / 60, secondsOfDay % 60);
}

}  // namespace vidarc
