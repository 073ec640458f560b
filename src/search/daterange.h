#pragma once
// A start and an end, each a date from the three pick lists and a time from
// the slider popup, with the start kept strictly before the end: the range
// of the download by date and time and of the event interval search. Each
// end is a go-to date model; a choice is applied to a copy of its end (the
// day brought into the month first) and taken only when the range is still
// in order, compared as the recorder times that the request will carry.
//
// Kinds, as the popups return them: 0-2 the start's date labels, 3 the
// start's time, 4-6 the end's date labels, 7 the end's time.
#include <cstdint>
#include <optional>
#include <string>

#include "search/gotodate.h"
#include "search/popuprequest.h"
#include "util/timeconv.h"

namespace vidarc {

enum class RangeEdit {
  kIgnored,   // busy, or a kind or index that no list offers: nothing at all
  kRefused,   // the start would not precede the end: the old value stays
  kAccepted,  // taken (also when it is the value already shown)
};

class DateRangeEditor {
 public:
  static constexpr int kStartTimeKind = 3;
  static constexpr int kEndTimeKind = 7;

  // Today (the PC's local date) from 00:00:00 to 23:59:59.
  DateRangeEditor(int dateFormat, const DateTimeFields& today);
  // A range of recorder times (the playback's A-B mark), each split into
  // its fields; a time that cannot be split starts from today's bound.
  DateRangeEditor(int dateFormat, const DateTimeFields& today, uint32_t from, uint32_t to);

  const GoToDateModel& Start() const { return m_start; }
  const GoToDateModel& End() const { return m_end; }

  // The text of a date label (kinds 0-2, 4-6) and of the two time labels.
  std::string DateLabel(int kind) const;
  std::string StartTimeLabel() const { return m_start.TimeLabel(); }
  std::string EndTimeLabel() const { return m_end.TimeLabel(); }

  // A date label clicked: the pick list of the field it shows, unless busy.
  std::optional<PickListAsk> OnDateLabel(int kind, bool busy) const;
  // A time label clicked (kind 3 or 7): its three sliders, 358 wide.
  std::optional<TimePopupAsk> OnTimeLabel(int kind, bool busy) const;

  RangeEdit OnListSelected(int kind, int index, bool busy);
  // Kind 3 sets the start's time, any other kind the end's.
  RangeEdit OnTimeSelected(int kind, int hour, int minute, int second, bool busy);

  // The recorder times of the two ends.
  uint32_t StartTime() const { return m_start.PlayStart(); }
  uint32_t EndTime() const { return m_end.PlayStart(); }
  bool IsRangeValid() const { return StartTime() < EndTime(); }

 private:
  GoToDateModel& EndOf(int kind) { return kind >= 4 ? m_end : m_start; }
  const GoToDateModel& EndOf(int kind) const { return kind >= 4 ? m_end : m_start; }
  static bool IsDateKind(int kind) { return (kind >= 0 && kind <= 2) || (kind >= 4 && kind <= 6); }

  GoToDateModel m_start;
  GoToDateModel m_end;
};

}  // namespace vidarc
