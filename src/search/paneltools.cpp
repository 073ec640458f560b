/*
 * Holds stateless helpers for the panels: clamping years to the offered range, the date pick-list
 * texts, time labels and the conversion of date fields to a 32-bit recorder time. The pick-list
 * texts are built once, on first call, into a function-local static and returned by reference from
 * then on.
 */
#include "search/paneltools.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vidarc {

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
  // Splits seconds into fields, e.g. 3725 gives 1, 2, 5 ("01 : 02 : 05") and 86400 gives 24, 0, 0.
  return FormatTimeLabel(secondsOfDay / 3600, secondsOfDay % 3600 / 60, secondsOfDay % 60);
}

uint32_t RecorderTimeOf(const DateTimeFields& f) {
  // Fields past 2037 cannot be chosen; a time past 32 bits is cut.
  return uint32_t(std::clamp<int64_t>(FieldsAsUtc(f), 0, UINT32_MAX));
}

}  // namespace vidarc
