/*
 * Keeps the go-to panel's chosen date and time and answers clicks on its labels with pick-list and
 * slider popup requests. A label position maps through the date-format order to a year, month or
 * day. Every list answer ends in ClampDay, and PlayStart turns the six fields into a recorder
 * time.
 */
#include "search/gotodate.h"

#include <algorithm>

namespace vidarc {

GoToDateModel::GoToDateModel(int dateFormat, const DateTimeFields& today)
    : m_nDateFormat(dateFormat), m_nYear(today.year), m_nMonth(today.month), m_nDay(today.day) {
  if (m_nYear < kFirstYear) {
    m_nYear = kFirstYear;
    m_nMonth = 0;
    m_nDay = 0;
  } else if (m_nYear > kLastYear) {
    m_nYear = kLastYear;
    m_nMonth = 11;
    m_nDay = 30;
  }
  // Month is forced into 0-11 and day to at least 0 before ClampDay, which only lowers the day: 31
  // April (day 30) becomes 30 April (day 29).
  m_nMonth = std::clamp(m_nMonth, 0, 11);
  m_nDay = std::max(m_nDay, 0);
  ClampDay();
}

void GoToDateModel::ClampDay() { m_nDay = std::min(m_nDay, GetDaysInMonth(m_nYear, m_nMonth) - 1); }

DateField GoToDateModel::FieldAt(int position) const {
  // A position outside 0-2 is read as the nearest end, so position 5 shows the same field as
  // position 2.
  return DateFieldOrder(m_nDateFormat)[size_t(std::clamp(position, 0, 2))];
}

std::string GoToDateModel::LabelText(int position) const {
  return DatePartLabel(FieldAt(position), m_nYear, m_nMonth, m_nDay);
}

std::optional<PickListAsk> GoToDateModel::OnDateLabel(int position) const {
  if (position < 0 || position > 2) return std::nullopt;
  return MakeDatePickList(position, FieldAt(position), m_nYear, m_nMonth);
}

bool GoToDateModel::OnListSelected(int position, int index) {
  if (position < 0 || position > 2 || index < 0) return false;
  switch (FieldAt(position)) {
    case DateField::kYear:
      if (index >= kYearCount) return false;
      m_nYear = kFirstYear + index;
      break;
    case DateField::kMonth:
      if (index >= 12) return false;
      m_nMonth = index;
      break;
    case DateField::kDay:
      if (index >= GetDaysInMonth(m_nYear, m_nMonth)) return false;
      m_nDay = index;
      break;
  }
  ClampDay();
  return true;
}

TimePopupAsk GoToDateModel::TimePopup() const {
  return MakeTimePopupAsk(0, m_nHour * 3600 + m_nMinute * 60 + m_nSecond, 358);
}

void GoToDateModel::OnTimeSelected(int, int hour, int minute, int second) {
  m_nHour = std::clamp(hour, 0, 23);
  m_nMinute = std::clamp(minute, 0, 59);
  m_nSecond = std::clamp(second, 0, 59);
}

uint32_t GoToDateModel::PlayStart() const {
  DateTimeFields f{m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond};
  return RecorderTimeOf(f);
}

}  // namespace vidarc
