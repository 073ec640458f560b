#pragma once
// The event interval page: a start and an end date and time, each date from
// three pick lists in the order of the date-format setting and each time
// from the slider popup; Search asks the recorder for the events between
// them (INTERVAL_INFO_REQ on all sixteen channels and all record types).
//
// The start always stays strictly before the end: a choice that would break
// that is refused and the field keeps its value. A date is brought into its
// month (31 February becomes 28 or 29) before the choice is judged, so the
// judged date is the date that is kept and sent.
#include <cstdint>
#include <optional>
#include <string>

#include "search/paneltools.h"
#include "search/popuprequest.h"
#include "net/requests.h"
#include "util/timeconv.h"

namespace vidarc {

// The date fields are numbered 0-2 (start) and 4-6 (end) by their position;
// the time popups are kind 3 (start) and 7 (end).
constexpr int kIntervalStartTimeKind = 3;
constexpr int kIntervalEndTimeKind = 7;

// What Search sends. An active remote play state is discarded (with its
// saved month and day tables) before it is sent; the window is then busy.
struct IntervalSearchPlan {
  NetCommand command = INTERVAL_INFO_REQ;
  SearchRangeBody body;
};

class IntervalSearchModel {
 public:
  // `today`: the PC's local date (time fields not read), brought into
  // 2000-2037; the start is today 00:00:00, the end today 23:59:59.
  IntervalSearchModel(int dateFormat, const DateTimeFields& today);

  const DateTimeFields& Start() const { return m_start; }
  const DateTimeFields& End() const { return m_end; }

  // The text of date field 0-2 or 4-6 ("2009." "03." "07."), empty for any
  // other number; and the time labels ("hh : mm : ss").
  std::string DateFieldText(int field) const;
  std::string TimeText(bool end) const;

  // A date field clicked: its pick list (kind = the field number; 38 years
  // in four columns 210 wide, 12 months in one column 50 wide, the month's
  // days in four columns 180 wide). None while the window is busy.
  std::optional<PickListAsk> OnDateField(int field, bool busy) const;
  // A time field clicked: three sliders 358 wide. None while busy.
  std::optional<TimePopupAsk> OnTimeField(bool end, bool busy) const;

  // The popups' answers; false when the choice is refused (or makes no
  // sense), and nothing changed.
  bool OnListSelected(int field, int index);
  bool OnTimeSelected(int kind, int hour, int minute, int second);

  bool IsStartBeforeEnd() const { return IsBefore(m_start, m_end); }
  // The 24-byte body: channels 00 00 FF FF, all six record types, no ids,
  // start and end as recorder times.
  SearchRangeBody BuildIntervalBody() const;
  // Search: nothing while the window is busy.
  std::optional<IntervalSearchPlan> OnSearch(bool busy) const;

 private:
  bool IsBefore(const DateTimeFields& a, const DateTimeFields& b) const;
  uint32_t RecorderTime(const DateTimeFields& f) const;
  DateTimeFields* DateOf(int field);
  const DateTimeFields* DateOf(int field) const;
  DateField FieldAt(int field) const;

  int m_nDateFormat;
  DateTimeFields m_start;
  DateTimeFields m_end;
};

}  // namespace vidarc
