#pragma once
// The go-to date and time panel: a date from three pick lists in the order of
// the date-format setting and a time from the slider popup; Play starts the
// remote playback there with every record type. The day is kept inside the
// chosen month after every change. Its local twin starts local playback from
// the same choice.
#include <cstdint>
#include <optional>
#include <string>

#include "search/paneltools.h"
#include "search/popuprequest.h"
#include "net/requests.h"
#include "util/timeconv.h"

namespace vidarc {

class GoToDateModel {
 public:
  // `today`: the PC's local date (the time fields are not read); a date
  // outside 2000-2037 starts from the nearest end of that range.
  GoToDateModel(int dateFormat, const DateTimeFields& today);

  int Year() const { return m_nYear; }
  int Month() const { return m_nMonth; }  // 0-11
  int Day() const { return m_nDay; }      // 0-30
  int Hour() const { return m_nHour; }
  int Minute() const { return m_nMinute; }
  int Second() const { return m_nSecond; }

  // The field shown by date label 0, 1 or 2, and its text ("2009." "03.").
  DateField FieldAt(int position) const;
  std::string LabelText(int position) const;
  std::string TimeLabel() const { return FormatTimeLabel(m_nHour, m_nMinute, m_nSecond); }

  // A date label clicked: the list of its field (kind = the label's position,
  // every entry selectable): 38 years in four columns 210 wide, 12 months in
  // one column 50 wide, the chosen month's days in four columns 180 wide.
  std::optional<PickListAsk> OnDateLabel(int position) const;
  // The list's answer: the field is set and the day brought into its month.
  bool OnListSelected(int position, int index);
  // The time label: three sliders, kind 0, 358 wide.
  TimePopupAsk TimePopup() const;
  void OnTimeSelected(int kind, int hour, int minute, int second);

  // The recorder time of the chosen date and time.
  uint32_t PlayStart() const;
  PlayRequestPlan PlayPlan(uint32_t windowMask) const { return PlanGoToPlay(windowMask, PlayStart()); }

 private:
  void ClampDay();

  int m_nDateFormat;
  int m_nYear, m_nMonth, m_nDay;
  int m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
};

}  // namespace vidarc
