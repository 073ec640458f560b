/*
 * Builds a year's month and day marks from the recorder's month table and drives the calendar's
 * buttons from a mark source given by the caller. Open and OnListSelected load a year through
 * MarkMonths, which keeps the marks in m_marks and sets the month buttons; ChooseMonth lights a
 * month and LayoutDays rebuilds the day grid from m_marks, so the grid always follows the year
 * loaded last. A day click only records the day, and DayRequest builds the request from year,
 * month and that day.
 */
#include "search/calendarmodel.h"

#include <utility>

namespace vidarc {

// Days are copied only from the first record of the year, and months only from the first such
// record with a flag. The loop ends once months are found, and a year in no record gives all
// false.
YearMarks MarksFromMonthRecords(std::span<const MonthRecord> records, int year) {
  YearMarks marks;
  bool daysTaken = false;
  bool monthsTaken = false;
  for (const MonthRecord& r : records) {
    if (int64_t(r.year) != year) continue;
    std::array<bool, 12> months{};
    bool any = false;
    for (int m = 0; m < 12; ++m) {
      const int n = GetDaysInMonth(year, m);
      for (int d = 0; d < n; ++d) {
        const bool set = r.flags[size_t(m)][size_t(d)] != 0;
        if (!daysTaken) marks.days[size_t(m)][size_t(d)] = set;
        if (set) months[size_t(m)] = true;
      }
      any = any || months[size_t(m)];
    }
    daysTaken = true;
    if (!monthsTaken && any) {
      marks.months = months;
      monthsTaken = true;
    }
    if (monthsTaken) break;
  }
  return marks;
}

CalendarModel::CalendarModel(MarkSource source) : m_source(std::move(source)) {
  for (int k = 0; k < 12; ++k) {
    m_months[size_t(k)].shown = true;
    m_months[size_t(k)].rect = MonthButtonRect(k);
  }
}

PanelRect CalendarModel::MonthButtonRect(int month) {
  // Two rows of six: month 7 gives x 94 + 51 * 1 = 145 and y 51.
  return {94 + 51 * (month % 6), month < 6 ? 28 : 51, 49, 19};
}

PanelRect CalendarModel::DayButtonRect(int weekdayOfFirst, int day) {
  // A seven-column grid that starts at the weekday of the 1st: weekday 3 and day index 10 give
  // cell 13, column 6 and row 1, so x 346 and y 137.
  const int cell = weekdayOfFirst + day;
  return {57 * (cell % 7) + 4, 30 * (cell / 7) + 107, 52, 25};
}

std::string CalendarModel::YearLabel() const { return std::to_string(m_nYear); }

int CalendarModel::MarkMonths() {
  m_marks = m_source ? m_source(m_nYear) : YearMarks{};
  // Returns the latest marked month, or -1, so Open shows the most recent month with recordings.
  int highest = -1;
  for (int k = 0; k < 12; ++k) {
    CalendarButton& b = m_months[size_t(k)];
    b.marked = m_marks.months[size_t(k)];
    b.look = b.marked ? 0 : 3;
    if (b.marked) highest = k;
  }
  return highest;
}

void CalendarModel::LayoutDays() {
  const MonthInfo info = GetMonthInfo(m_nYear, m_nMonth);
  for (int j = 0; j < 31; ++j) {
    CalendarButton& b = m_days[size_t(j)];
    b = CalendarButton{};
    if (j >= info.days) continue;
    b.shown = true;
    b.marked = m_marks.days[size_t(m_nMonth)][size_t(j)];
    b.look = b.marked ? 1 : 0;
    b.rect = DayButtonRect(info.weekday, j);
  }
}

void CalendarModel::ChooseMonth(int month) {
  m_nMonth = month;
  m_months[size_t(month)].look = 1;
  LayoutDays();
}

bool CalendarModel::Open(int pcYear) {
  const int start = ClampYear(pcYear);
  m_nYear = start;
  for (int tried = 0; tried < kYearCount; ++tried) {
    const int month = MarkMonths();
    if (month >= 0) {
      m_bNoRecordings = false;
      ChooseMonth(month);
      return true;
    }
    // Wraps from the first year to the last, so each year is tried once.
    m_nYear = m_nYear == kFirstYear ? kLastYear : m_nYear - 1;
  }
  // Back at the year it started from: nothing anywhere.
  m_nYear = start;
  m_nMonth = 0;
  m_bNoRecordings = true;
  for (CalendarButton& b : m_days) b = CalendarButton{};
  return false;
}

bool CalendarModel::OnMonthButton(int month, bool busy) {
  if (month < 0 || month > 11 || busy) return false;
  if (month == m_nMonth || !m_months[size_t(month)].marked) return false;
  // Every look is reset first because ChooseMonth only lights the new month.
  for (CalendarButton& b : m_months) b.look = b.marked ? 0 : 3;
  ChooseMonth(month);
  return true;
}

std::optional<PickListAsk> CalendarModel::OnYearLabel(bool busy) const {
  if (busy) return std::nullopt;
  PickListAsk ask;
  ask.kind = 0;
  const DatePickerTexts& texts = FillDatePickerStrings();
  ask.request.szText.assign(texts.years.begin(), texts.years.end());
  ask.request.nWidth = 210;
  ask.firstEnabled = 0;
  ask.fourColumns = true;
  return ask;
}

bool CalendarModel::OnListSelected(int kind, int index) {
  if (kind != 0 || index < 0 || index >= kYearCount || index == ShownYearIndex()) return false;
  m_nYear = kFirstYear + index;
  const int month = MarkMonths();
  if (month < 0) {
    m_nMonth = 0;
    LayoutDays();
  } else {
    ChooseMonth(month);
  }
  return true;
}

bool CalendarModel::OnDayButton(int day, bool busy) {
  if (day < 0 || day > 30) return false;
  // The day is kept even when busy or unmarked, so DayRequest names the last click.
  m_nLastDay = day;
  const CalendarButton& b = m_days[size_t(day)];
  return b.shown && b.marked && !busy;
}

std::array<uint8_t, kDayRequestBodySize> CalendarModel::DayRequest() const {
  return MakeDayRequestBody(m_nYear, m_nMonth, m_nLastDay);
}

}  // namespace vidarc
