#pragma once
// The month calendar of the search windows: which months of a year and which
// days of a month have recordings, the search back for a year that has some,
// and the day grid. The remote and download calendars mark from the
// recorder's month table; the local calendar from its own scan. The model
// knows no window: "today" comes in, a day click comes back as the day to
// ask for.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "search/paneltools.h"
#include "search/popuprequest.h"
#include "net/requests.h"
#include "net/searchrecords.h"

namespace vidarc {

// The marks of one year: the month buttons and, per month, the day buttons.
struct YearMarks {
  std::array<bool, 12> months{};
  std::array<std::array<bool, 31>, 12> days{};
};

// From the recorder's month table: a month counts when one of its days has
// a flag (flags past its last day do not count). When several records carry
// the year, the months come from the first of them that has any, the days
// from the first of them.
YearMarks MarksFromMonthRecords(std::span<const MonthRecord> records, int year);

// A skinned hover button of the calendar: look 0 normal, 1 chosen, 3
// disabled; only a marked button answers a click.
struct CalendarButton {
  bool shown = false;
  bool marked = false;
  int look = 3;
  PanelRect rect;
};

class CalendarModel {
 public:
  using MarkSource = std::function<YearMarks(int year)>;
  explicit CalendarModel(MarkSource source);

  // Starts from the PC's year, brought into 2000-2037, and steps back a year
  // at a time (from 2000 to 2037) until a year has recordings; after all 38
  // years it stops on the first one with nothing marked and returns false:
  // the caller reports that there is no data.
  bool Open(int pcYear);

  // Month k chosen: true when the shown month changed.
  bool OnMonthButton(int month, bool busy);
  // The year list (kind 0, 38 years, four columns, width 210), unless busy.
  std::optional<PickListAsk> OnYearLabel(bool busy) const;
  // The year list's answer: true when the shown year changed.
  bool OnListSelected(int kind, int index);
  // Day j clicked: it becomes the last clicked day; true when it is marked
  // and nothing is outstanding, so that the caller asks for it.
  bool OnDayButton(int day, bool busy);
  // The body that asks for the last clicked day.
  std::array<uint8_t, kDayRequestBodySize> DayRequest() const;

  int ShownYear() const { return m_nYear; }
  int ShownYearIndex() const { return m_nYear - kFirstYear; }
  int ShownMonth() const { return m_nMonth; }
  int LastClickedDay() const { return m_nLastDay; }
  // The opening found no year with recordings.
  bool NoRecordings() const { return m_bNoRecordings; }
  std::string YearLabel() const;
  const CalendarButton& Month(int k) const { return m_months[size_t(k)]; }
  const CalendarButton& Day(int j) const { return m_days[size_t(j)]; }

  static PanelRect MonthButtonRect(int month);
  static PanelRect DayButtonRect(int weekdayOfFirst, int day);

 private:
  int MarkMonths();
  void LayoutDays();
  void ChooseMonth(int month);

  MarkSource m_source;
  YearMarks m_marks;
  int m_nYear = kFirstYear;
  int m_nMonth = 0;
  int m_nLastDay = 0;
  bool m_bNoRecordings = false;
  std::array<CalendarButton, 12> m_months;
  std::array<CalendarButton, 31> m_days;
};

}  // namespace vidarc
