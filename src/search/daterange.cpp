/*
 * Builds the two ends of a date range and applies list and time choices to them, rolling an end
 * back when the start would no longer precede the end. Each edit changes one go-to date model,
 * then IsRangeValid compares the recorder times of both ends. The helpers in the anonymous
 * namespace only seed the ends at construction.
 */
#include "search/daterange.h"

#include "net/searchrecords.h"

namespace vidarc {

namespace {

GoToDateModel EndAt(int dateFormat, const DateTimeFields& date, int hour, int minute, int second) {
  GoToDateModel m(dateFormat, date);
  m.OnTimeSelected(0, hour, minute, second);
  return m;
}

GoToDateModel EndAtTime(int dateFormat, uint32_t t, const DateTimeFields& today, int defaultHour, int defaultMinute,
                        int defaultSecond) {
  // A recorder time that cannot be used falls back to today at the given bound: 00:00:00 for the
  // start, 23:59:59 for the end.
  if (!IsUsableTime(t)) return EndAt(dateFormat, today, defaultHour, defaultMinute, defaultSecond);
  DateTimeFields f;
  TimeToFields(int32_t(t), &f);
  return EndAt(dateFormat, f, f.hour, f.minute, f.second);
}

}  // namespace

DateRangeEditor::DateRangeEditor(int dateFormat, const DateTimeFields& today)
    : m_start(EndAt(dateFormat, today, 0, 0, 0)), m_end(EndAt(dateFormat, today, 23, 59, 59)) {}

DateRangeEditor::DateRangeEditor(int dateFormat, const DateTimeFields& today, uint32_t from, uint32_t to)
    : m_start(EndAtTime(dateFormat, from, today, 0, 0, 0)), m_end(EndAtTime(dateFormat, to, today, 23, 59, 59)) {}

std::string DateRangeEditor::DateLabel(int kind) const {
  if (!IsDateKind(kind)) return {};
  // kind % 4 maps the end's kinds 4-6 onto the same field indexes 0-2 as the start's.
  return EndOf(kind).LabelText(kind % 4);
}

std::optional<PickListAsk> DateRangeEditor::OnDateLabel(int kind, bool busy) const {
  if (busy || !IsDateKind(kind)) return std::nullopt;
  std::optional<PickListAsk> ask = EndOf(kind).OnDateLabel(kind % 4);
  // The model answers with a field index, so the full kind is set back to route the answer to the
  // right end.
  if (ask) ask->kind = kind;
  return ask;
}

std::optional<TimePopupAsk> DateRangeEditor::OnTimeLabel(int kind, bool busy) const {
  if (busy || (kind != kStartTimeKind && kind != kEndTimeKind)) return std::nullopt;
  TimePopupAsk ask = EndOf(kind).TimePopup();
  ask.kind = kind;
  return ask;
}

RangeEdit DateRangeEditor::OnListSelected(int kind, int index, bool busy) {
  if (busy || !IsDateKind(kind)) return RangeEdit::kIgnored;
  GoToDateModel& end = EndOf(kind);
  GoToDateModel changed = end;
  // The day is brought into its month before the range is judged, so that
  // what is checked is what the request will carry.
  if (!changed.OnListSelected(kind % 4, index)) return RangeEdit::kIgnored;
  const GoToDateModel before = end;
  end = changed;
  // Equal times are refused too: moving the start's day past the end's day leaves the old start in
  // place.
  if (!IsRangeValid()) {
    end = before;
    return RangeEdit::kRefused;
  }
  return RangeEdit::kAccepted;
}

RangeEdit DateRangeEditor::OnTimeSelected(int kind, int hour, int minute, int second, bool busy) {
  if (busy) return RangeEdit::kIgnored;
  // The kind is not checked here: any kind except 3 edits the end.
  GoToDateModel& end = kind == kStartTimeKind ? m_start : m_end;
  const GoToDateModel before = end;
  end.OnTimeSelected(kind, hour, minute, second);
  if (!IsRangeValid()) {
    end = before;
    return RangeEdit::kRefused;
  }
  return RangeEdit::kAccepted;
}

}  // namespace vidarc
