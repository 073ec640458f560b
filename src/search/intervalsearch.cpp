/*
 * Holds the start and end of an event search and answers the page's popups. Date and time answers
 * both work on a copy of the touched date and time. They bring it into range and keep it only if
 * the start stays strictly before the end, compared as recorder times. Search builds the range
 * body unless the window is busy.
 */
#include "search/intervalsearch.h"

#include <algorithm>

namespace vidarc {

namespace {

// Clamps both ends: a negative day becomes 0, and day 30 in a 30-day month becomes 29.
void ClampDay(DateTimeFields& f) { f.day = std::clamp(f.day, 0, GetDaysInMonth(f.year, f.month) - 1); }

// Seconds since midnight: 23:59:59 gives 86399.
int SecondsOfDay(const DateTimeFields& f) { return f.hour * 3600 + f.minute * 60 + f.second; }

}  // namespace

IntervalSearchModel::IntervalSearchModel(int dateFormat, const DateTimeFields& today)
    : m_nDateFormat(dateFormat) {
  // The month is clamped before the year test; a year past 2037 then becomes 31 December 2037
  // (month 11, day 30).
  DateTimeFields d{today.year, std::clamp(today.month, 0, 11), today.day, 0, 0, 0};
  if (d.year < kFirstYear) {
    d.year = kFirstYear;
    d.month = 0;
    d.day = 0;
  } else if (d.year > kLastYear) {
    d.year = kLastYear;
    d.month = 11;
    d.day = 30;
  }
  ClampDay(d);
  m_start = d;
  m_end = d;
  m_end.hour = 23;
  m_end.minute = 59;
  m_end.second = 59;
}

DateTimeFields* IntervalSearchModel::DateOf(int field) {
  if (field >= 0 && field <= 2) return &m_start;
  if (field >= 4 && field <= 6) return &m_end;
  return nullptr;
}

const DateTimeFields* IntervalSearchModel::DateOf(int field) const {
  // Reuses the non-const overload, which only picks a member and writes nothing.
  return const_cast<IntervalSearchModel*>(this)->DateOf(field);
}

// Start and end share one order; callers check DateOf first, so field % 4 is 0-2 here.
DateField IntervalSearchModel::FieldAt(int field) const { return DateFieldOrder(m_nDateFormat)[size_t(field % 4)]; }

std::string IntervalSearchModel::DateFieldText(int field) const {
  const DateTimeFields* d = DateOf(field);
  return d ? DatePartLabel(FieldAt(field), d->year, d->month, d->day) : std::string();
}

std::string IntervalSearchModel::TimeText(bool end) const {
  const DateTimeFields& f = end ? m_end : m_start;
  return FormatTimeLabel(f.hour, f.minute, f.second);
}

std::optional<PickListAsk> IntervalSearchModel::OnDateField(int field, bool busy) const {
  const DateTimeFields* d = DateOf(field);
  if (busy || d == nullptr) return std::nullopt;
  return MakeDatePickList(field, FieldAt(field), d->year, d->month);
}

std::optional<TimePopupAsk> IntervalSearchModel::OnTimeField(bool end, bool busy) const {
  if (busy) return std::nullopt;
  return MakeTimePopupAsk(end ? kIntervalEndTimeKind : kIntervalStartTimeKind, SecondsOfDay(end ? m_end : m_start),
                          358);
}

bool IntervalSearchModel::OnListSelected(int field, int index) {
  DateTimeFields* d = DateOf(field);
  if (d == nullptr || index < 0) return false;
  DateTimeFields c = *d;
  switch (FieldAt(field)) {
    case DateField::kYear:
      if (index >= kYearCount) return false;
      c.year = kFirstYear + index;
      break;
    case DateField::kMonth:
      if (index >= 12) return false;
      c.month = index;
      break;
    case DateField::kDay:
      if (index >= GetDaysInMonth(c.year, c.month)) return false;
      c.day = index;
      break;
  }
  // The date is judged as it will be kept: inside its month.
  ClampDay(c);
  // A start of 31 January 2009 with February chosen is judged as 28 February; equal start and end
  // times are refused as well.
  const bool ok = d == &m_start ? IsBefore(c, m_end) : IsBefore(m_start, c);
  if (ok) *d = c;
  return ok;
}

bool IntervalSearchModel::OnTimeSelected(int kind, int hour, int minute, int second) {
  // Any kind other than the start kind changes the end.
  DateTimeFields& d = kind == kIntervalStartTimeKind ? m_start : m_end;
  DateTimeFields c = d;
  c.hour = std::clamp(hour, 0, 23);
  c.minute = std::clamp(minute, 0, 59);
  c.second = std::clamp(second, 0, 59);
  // With the start at 10:00:00, an end of 09:00:00 on the same day is refused and both times stay.
  const bool ok = &d == &m_start ? IsBefore(c, m_end) : IsBefore(m_start, c);
  if (ok) d = c;
  return ok;
}

bool IntervalSearchModel::IsBefore(const DateTimeFields& a, const DateTimeFields& b) const {
  return RecorderTimeOf(a) < RecorderTimeOf(b);
}

uint32_t IntervalSearchModel::RecorderTime(const DateTimeFields& f) const {
  return RecorderTimeOf(f);
}

SearchRangeBody IntervalSearchModel::BuildIntervalBody() const {
  SearchRangeBody b;
  // 0xFFFF sets the low 16 bits, one per channel.
  b.channelMask = 0xFFFF;
  b.typeMask = kAllRecordTypes;
  b.start = RecorderTime(m_start);
  b.end = RecorderTime(m_end);
  return b;
}

std::optional<IntervalSearchPlan> IntervalSearchModel::OnSearch(bool busy) const {
  if (busy) return std::nullopt;
  IntervalSearchPlan p;
  p.body = BuildIntervalBody();
  return p;
}

}  // namespace vidarc
