/*
 * Builds what a panel hands the search window's popups: three time sliders split from a time of
 * day, the pick list for one part of a date, and that part's label. Each function fills only the
 * kind, the contents and the width, and leaves the anchor rectangle and press point at their
 * defaults for the view to add. The list texts come from FillDatePickerStrings.
 */
#include "search/popuprequest.h"

#include "search/paneltools.h"

namespace vidarc {

TimePopupAsk MakeTimePopupAsk(int kind, int secondsOfDay, int width) {
  TimePopupAsk ask;
  ask.kind = kind;
  ask.request.nCount = 3;
  // Splits seconds of the day into hour, minute and second: 3725 gives 1, 2, 5, and 86400 gives
  // 24, 0, 0.
  ask.request.nValue = {secondsOfDay / 3600, secondsOfDay % 3600 / 60, secondsOfDay % 60};
  ask.request.nWidth = width;
  return ask;
}

PickListAsk MakeDatePickList(int kind, DateField field, int year, int month) {
  const DatePickerTexts& t = FillDatePickerStrings();
  PickListAsk ask;
  ask.kind = kind;
  ask.firstEnabled = 0;
  switch (field) {
    case DateField::kYear:
      ask.request.szText.assign(t.years.begin(), t.years.end());
      ask.request.nWidth = 210;
      ask.fourColumns = true;
      break;
    case DateField::kMonth:
      ask.request.szText.assign(t.months.begin(), t.months.end());
      ask.request.nWidth = 50;
      ask.fourColumns = false;
      break;
    case DateField::kDay:
      // Takes only the first GetDaysInMonth(year, month) day texts, so the list ends at that
      // month's last day.
      ask.request.szText.assign(t.days.begin(), t.days.begin() + GetDaysInMonth(year, month));
      ask.request.nWidth = 180;
      ask.fourColumns = true;
      break;
  }
  return ask;
}

std::string DatePartLabel(DateField field, int year, int month, int day) {
  const DatePickerTexts& t = FillDatePickerStrings();
  switch (field) {
    case DateField::kYear: return t.years[size_t(year - kFirstYear)] + ".";
    case DateField::kMonth: return t.months[size_t(month)] + ".";
    case DateField::kDay: return t.days[size_t(day)] + ".";
  }
  return {};
}

}  // namespace vidarc
