#pragma once
// What the panels of both search windows share and keep no state for: the
// years 2000-2037 that the panels offer (their calendar arithmetic is in
// util/calendar.h), and the texts of the date pickers and the time labels.
#include <array>
#include <string>
#include <vector>

#include "util/calendar.h"
#include "util/timeconv.h"

namespace vidarc {

// A control's place in its panel's client pixels.
struct PanelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PanelRect&) const = default;
};

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2037;
constexpr int kYearCount = kLastYear - kFirstYear + 1;  // 38

// A year brought into the panels' range 2000-2037.
int ClampYear(int year);

// The texts of the date pick lists: "2000"-"2037", "01"-"12", "01"-"31".
struct DatePickerTexts {
  std::array<std::string, kYearCount> years;
  std::array<std::string, 12> months;
  std::array<std::string, 31> days;
};
const DatePickerTexts& FillDatePickerStrings();

// The recorder time of a panel's date and time fields: the wall-clock
// fields as they stand, whatever the PC's zone makes of them, so that every
// panel (go-to, download range, event interval) sends the same start for the
// same fields, an hour that daylight saving skips on the PC included.
uint32_t RecorderTimeOf(const DateTimeFields& f);

// "hh : mm : ss" of the time labels; 86400 seconds show as 24 : 00 : 00.
std::string FormatTimeLabel(int hour, int minute, int second);
std::string FormatTimeLabel(int secondsOfDay);

}  // namespace vidarc
