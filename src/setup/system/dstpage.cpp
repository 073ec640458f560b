/*
 * Holds the daylight-saving page's logic apart from its widgets. It turns the record's DST bytes
 * into a yearly period and an in-force test, plans which labels and buttons each view shows and
 * what they say, offers pick lists and time boxes, and writes the operator's choices back. Each
 * edit returns a PageChange listing the fields it wrote, including those derived to keep a manual
 * rule's by-week and by-date forms in step for the given year. The page calls DstOpen first; list
 * and time choices then mark the state changed, and DstCommitNeeded decides when the page leaves
 * whether to ask for the confirmation byte.
 */
#include "setup/system/dstpage.h"

#include <cstdio>

#include "util/calendar.h"

namespace vidarc {

namespace {

using F = FieldId;

// Part indexes for fields that hold separate start and end values.
constexpr int kStart = 0, kEnd = 1;

// Part 0 is used for single-value fields such as the mode, form and offset.
int Byte(const ConfigRecord& r, F f, int part = 0) { return int(r.Get(f, part)); }

// The day of the month (1-based) of a manual rule's start or end in `year`:
// the by-week rule computed for that year, or the stored date. 0 when a
// field is out of range or the date does not exist that year.
int ManualDay(const ConfigRecord& r, int part, int year) {
  const int month = Byte(r, F::kDstMonth, part);
  // Months are stored 0-based, so 0-11 are the only valid values.
  if (month > 11) return 0;
  // Form byte 0 means by week; any other value is treated as by date.
  if (Byte(r, F::kDstForm) == 0)
    return NthWeekdayToDay(year, month, Byte(r, F::kDstWeek, part), Byte(r, F::kDstWeekday, part));
  const int day = Byte(r, F::kDstDay, part);
  // Days are stored 0-based. In a 30-day month a stored 29 gives day 30, and a stored 30 gives 0
  // because 30 is not below 30.
  return day < GetDaysInMonth(year, month) ? day + 1 : 0;
}

bool ValidTime(int hour, int minute) { return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59; }

// Keeps the other form of a manual rule in step for `year`: the day of a
// by-week rule, the week ordinal and weekday of a by-date rule. Fields out
// of range derive nothing.
void DeriveDay(ConfigRecord& r, int part, int year, PageChange& change) {
  // A day of 0 means there is no such day, and the stored day is left alone; otherwise it is
  // stored 0-based as day - 1.
  const int day = NthWeekdayToDay(year, Byte(r, F::kDstMonth, part), Byte(r, F::kDstWeek, part),
                                  Byte(r, F::kDstWeekday, part));
  // A field is listed only when Set accepts the value.
  if (day > 0 && r.Set(F::kDstDay, part, uint32_t(day - 1))) change.written.push_back({F::kDstDay, part});
}

void DeriveWeek(ConfigRecord& r, int part, int year, PageChange& change) {
  NthWeekday nth;
  // When the date cannot be turned into a week ordinal and weekday, neither byte is written.
  if (!DayToNthWeekday(year, Byte(r, F::kDstMonth, part), Byte(r, F::kDstDay, part), nth)) return;
  if (r.Set(F::kDstWeek, part, uint32_t(nth.week))) change.written.push_back({F::kDstWeek, part});
  if (r.Set(F::kDstWeekday, part, uint32_t(nth.weekday))) change.written.push_back({F::kDstWeekday, part});
}

PageChange ShowForm(ConfigRecord& r, DstPageState& s, bool byWeek, int year) {
  PageChange change;
  // Writes the form byte (0 by week, 1 by date), then derives the other form's bytes for both
  // start and end.
  if (r.Set(F::kDstForm, 0, byWeek ? 0 : 1)) change.written.push_back({F::kDstForm, 0});
  // DstValue, DstOffer and DstListChosen read s.byWeek to decide whether rows 2 and 6 mean the
  // week or the day.
  s.byWeek = byWeek;
  for (int part : {kStart, kEnd}) {
    if (byWeek) {
      DeriveDay(r, part, year, change);
    } else {
      DeriveWeek(r, part, year, change);
    }
  }
  return change;
}

bool Manual(const ConfigRecord& r) { return Byte(r, F::kDstMode) == kDstManual; }

std::string TwoNumbers(uint32_t a, uint32_t b) {
  char t[32];
  std::snprintf(t, sizeof t, "%02u : %02u", a, b);
  return t;
}

void Append(PageChange& to, const PageChange& from) {
  to.written.insert(to.written.end(), from.written.begin(), from.written.end());
}

}  // namespace

// ---- Rules ---------------------------------------------------------------------

bool DstPeriodOfYear(const ConfigRecord& r, const DstInfoTable& presets, int year, DstPeriod& out) {
  const int mode = Byte(r, F::kDstMode);
  const int offsetHour = Byte(r, F::kDstOffsetHour);
  const int offsetMinute = Byte(r, F::kDstOffsetMinute);
  // The offset is checked before the mode, so a bad offset rejects manual and preset rules alike.
  if (!ValidTime(offsetHour, offsetMinute)) return false;
  DstPeriod p;
  // For example, an offset of 1:30 gives 5400 seconds.
  p.offsetSeconds = offsetHour * 3600 + offsetMinute * 60;
  if (mode == kDstManual) {
    const int startDay = ManualDay(r, kStart, year);
    const int endDay = ManualDay(r, kEnd, year);
    const int sh = Byte(r, F::kDstHour, kStart), sm = Byte(r, F::kDstMinute, kStart);
    const int eh = Byte(r, F::kDstHour, kEnd), em = Byte(r, F::kDstMinute, kEnd);
    if (startDay == 0 || endDay == 0 || !ValidTime(sh, sm) || !ValidTime(eh, em)) return false;
    p.startMonth = Byte(r, F::kDstMonth, kStart);
    p.endMonth = Byte(r, F::kDstMonth, kEnd);
    // Start and end are both placed in `year`; a period that wraps past the new year is handled by
    // DstInForce.
    p.start = WallValue(year, p.startMonth, startDay, sh, sm);
    p.end = WallValue(year, p.endMonth, endDay, eh, em);
  } else {
    DstPresetRule rule;
    if (!DstPresetOfMode(presets, mode, rule)) return false;
    const int startDay = NthWeekdayToDay(year, rule.start.month, rule.start.week, rule.start.weekday);
    const int endDay = NthWeekdayToDay(year, rule.end.month, rule.end.week, rule.end.weekday);
    if (startDay == 0 || endDay == 0) return false;
    p.startMonth = rule.start.month;
    p.endMonth = rule.end.month;
    p.start = WallValue(year, rule.start.month, startDay, rule.start.hour, rule.start.minute);
    p.end = WallValue(year, rule.end.month, endDay, rule.end.hour, rule.end.minute);
  }
  out = p;
  return true;
}

bool DstInForce(const DstPeriod& p, int64_t now) {
  // Both ends lie in the same year, so a wrapping period is in force before its end or from its
  // start onward. With start month 9 and end month 2, a time in January is before the end and
  // counts as in force. Equal months use the plain range.
  if (p.startMonth > p.endMonth) return now < p.end || now >= p.start;
  return p.start <= now && now < p.end;
}

// ---- Recorder time -----------------------------------------------------------

std::array<uint8_t, kNetHeaderSize> DvrTimeRequest() {
  std::array<uint8_t, kNetHeaderSize> out{};
  // The request is a bare header with no payload.
  EncodeHeader(MakeHeader(DVR_TIME_REQ), out.data());
  return out;
}

void RecorderClock::Start(int64_t pcWallNow, uint64_t tickMs) {
  // The clock is seeded with a value and the tick it was taken at; Now measures elapsed time from
  // that tick.
  m_tRecorderTime = pcWallNow;
  m_dwRecorderTick = tickMs;
}

bool RecorderClock::OnTimeAck(uint32_t value, int utcOffsetSeconds, uint64_t tickMs) {
  if (value == 0) return false;
  int64_t v = value;
  // The value is capped first, then raised to the UTC offset. A value of 0 has already returned,
  // so with a negative offset the lower bound never applies.
  if (v > kLatestRecorderTime) v = kLatestRecorderTime;
  if (v < utcOffsetSeconds) v = utcOffsetSeconds;
  // The recorder keeps its own wall clock: its seconds are its date and time.
  m_tRecorderTime = v;
  // The tick is stored with the answer so that Now advances from the moment the answer arrived.
  m_dwRecorderTick = tickMs;
  return true;
}

int64_t RecorderClock::Now(uint64_t tickMs) const {
  // The tick difference is unsigned and truncated to whole seconds: 2999 ms adds 2 seconds.
  return m_tRecorderTime + int64_t((tickMs - m_dwRecorderTick) / 1000);
}

// ---- The page ----------------------------------------------------------------

DstView DstViewOf(const ConfigRecord& r) {
  // Preset and off modes show only the mode label.
  if (!Manual(r)) return DstView::kModeOnly;
  return Byte(r, F::kDstForm) != 0 ? DstView::kByDate : DstView::kByWeek;
}

DstLayout PlanDstPage(DstView view) {
  DstLayout l;
  l.view = view;
  const int captionY[5] = {9, 32, 55, 101, 147};
  const int captionText[5] = {5491, 5492, 5420, 5421, 5493};
  // Captions and their texts are paired by index, with ids counting up from 790.
  for (int i = 0; i < 5; ++i) {
    l.captions.push_back({790 + i, 10, captionY[i], 70, 14});
    l.captionTexts.push_back(captionText[i]);
  }
  l.values.push_back({795, 180, 8, 158, 14});
  // Only the mode value label 795 is placed in the mode-only view.
  if (view == DstView::kModeOnly) return l;
  l.buttons = true;
  if (view == DstView::kByWeek) {
    l.buttonLooks = {1, 0};
    // By week, each row has month, week and weekday columns: 796-798 for the start and 800-802 for
    // the end.
    for (int i = 0; i < 3; ++i) l.values.push_back({796 + i, 100 + 100 * i, 54, 95, 14});
    for (int i = 0; i < 3; ++i) l.values.push_back({800 + i, 100 + 100 * i, 100, 90, 14});
  } else {
    l.buttonLooks = {0, 1};
    // By date, there is no weekday column, so 798 and 802 stay unplaced.
    l.values.push_back({796, 150, 54, 100, 14});
    l.values.push_back({797, 270, 54, 100, 14});
    l.values.push_back({800, 150, 100, 100, 14});
    l.values.push_back({801, 270, 100, 100, 14});
  }
  // Start time, end time and offset labels are placed in every manual view.
  l.values.push_back({799, 188, 77, 120, 14});
  l.values.push_back({803, 188, 123, 120, 14});
  l.values.push_back({804, 188, 146, 120, 14});
  return l;
}

PageChange DstOpen(ConfigRecord& r, DstPageState& s, int year) {
  // Clearing `changed` here means the bytes re-derived on opening do not count as an operator
  // choice and do not trigger the confirmation.
  s.changed = false;
  const DstView view = DstViewOf(r);
  if (view == DstView::kModeOnly) return {};
  return ShowForm(r, s, view == DstView::kByWeek, year);
}

PageChange DstSetForm(ConfigRecord& r, DstPageState& s, bool byWeek, int year) {
  // Form buttons do nothing outside manual mode.
  if (!Manual(r)) return {};
  return ShowForm(r, s, byWeek, year);
}

PageText DstValue(const ConfigRecord& r, const DstPageState& s, int k) {
  const PageText none = Lit(kPlaceholderText);
  // Labels 5 and up read the end's part. Label 9 reads single-value fields, so the part does not
  // matter there.
  const int part = k >= 5 ? kEnd : kStart;
  switch (k) {
    case 0: {
      const int mode = Byte(r, F::kDstMode);
      if (mode == 0) return Res(kTextOff);
      // Modes at or above kDstModes show the placeholder.
      return mode < kDstModes ? Res(kTextDstModeBase + mode) : none;
    }
    case 1:
    case 5: {
      const int month = Byte(r, F::kDstMonth, part);
      return month <= 11 ? Res(kTextDstMonthFirst + month) : none;
    }
    case 2:
    case 6: {
      if (s.byWeek) {
        const int week = Byte(r, F::kDstWeek, part);
        return week <= kLastWeek ? Res(kTextDstWeekFirst + week) : none;
      }
      const int day = Byte(r, F::kDstDay, part);
      // The stored 0-based day is shown plus one; a stored 30 shows "31".
      return day <= 30 ? Lit(std::to_string(day + 1)) : none;
    }
    case 3:
    case 7: {
      const int weekday = Byte(r, F::kDstWeekday, part);
      return weekday <= 6 ? Res(kTextDstWeekdayFirst + weekday) : none;
    }
    case 4:
    case 8:
      // Times are not range-checked here; hour 7 and minute 5 show as "07 : 05".
      return Lit(TwoNumbers(r.Get(F::kDstHour, part), r.Get(F::kDstMinute, part)));
    case 9:
      return Lit(TwoNumbers(r.Get(F::kDstOffsetHour), r.Get(F::kDstOffsetMinute)));
    default:
      return none;
  }
}

std::optional<ListOffer> DstOffer(const ConfigRecord& r, const DstPageState& s, int year, int k) {
  const int part = k >= 5 ? kEnd : kStart;
  std::vector<PageText> entries;
  // The mode list opens in any mode and starts with Off; every other list needs manual mode.
  if (k == 0) {
    entries.push_back(Res(kTextOff));
    for (int m = 1; m < kDstModes; ++m) entries.push_back(Res(kTextDstModeBase + m));
    ListOffer o = OfferList(0, std::move(entries), kDstModeListWidth, r.Get(F::kDstMode));
    o.grid = true;
    return o;
  }
  // Label 4 and labels above 7 are time boxes or nothing, so they open no list.
  if (!Manual(r) || k == 4 || k < 0 || k > 7) return std::nullopt;
  switch (k) {
    case 1:
    case 5:
      for (int m = 0; m < 12; ++m) entries.push_back(Res(kTextDstMonthFirst + m));
      return OfferList(k, std::move(entries), 80, r.Get(F::kDstMonth, part));
    case 2:
    case 6: {
      if (s.byWeek) {
        for (int w = 0; w <= kLastWeek; ++w) entries.push_back(Res(kTextDstWeekFirst + w));
        return OfferList(k, std::move(entries), 110, r.Get(F::kDstWeek, part));
      }
      // The day list follows the month's length in `year`, giving 29 entries for February of a
      // leap year; a length of 0 opens nothing.
      const int days = GetDaysInMonth(year, Byte(r, F::kDstMonth, part));
      if (days == 0) return std::nullopt;
      for (int d = 1; d <= days; ++d) entries.push_back(Lit(std::to_string(d)));
      ListOffer o = OfferList(k, std::move(entries), 163, r.Get(F::kDstDay, part));
      o.grid = true;
      return o;
    }
    case 3:
    case 7:
      // By date there is no weekday list.
      if (!s.byWeek) return std::nullopt;
      for (int d = 0; d < 7; ++d) entries.push_back(Res(kTextDstWeekdayFirst + d));
      return OfferList(k, std::move(entries), 150, r.Get(F::kDstWeekday, part));
    default:
      return std::nullopt;
  }
}

std::optional<TimeRequest> DstTimeOffer(const ConfigRecord& r, int k) {
  // Time boxes, the offset's included, open only in manual mode.
  if (!Manual(r)) return std::nullopt;
  TimeRequest t;
  t.row = k;
  t.rows = 2;
  t.width = kDstTimeWidth;
  if (k == 4 || k == 8) {
    const int part = k == 8 ? kEnd : kStart;
    t.values = {Byte(r, F::kDstHour, part), Byte(r, F::kDstMinute, part), 0};
  } else if (k == 9) {
    t.values = {Byte(r, F::kDstOffsetHour), Byte(r, F::kDstOffsetMinute), 0};
  } else {
    return std::nullopt;
  }
  return t;
}

PageChange DstListChosen(ConfigRecord& r, DstPageState& s, int year, int k, int index) {
  PageChange change;
  // A negative index means no choice was made.
  if (index < 0) return change;
  if (k == 0) {
    if (index >= kDstModes || !r.Set(F::kDstMode, 0, uint32_t(index))) return change;
    s.changed = true;
    change.written.push_back({F::kDstMode, 0});
    // Choosing manual re-derives the form already stored in the record, not the page's previous
    // form.
    if (index == kDstManual) Append(change, ShowForm(r, s, Byte(r, F::kDstForm) == 0, year));
    return change;
  }
  if (!Manual(r) || k == 4 || k > 7) return change;
  const int part = k >= 5 ? kEnd : kStart;
  switch (k) {
    case 1:
    case 5: {
      if (index > 11 || !r.Set(F::kDstMonth, part, uint32_t(index))) return change;
      change.written.push_back({F::kDstMonth, part});
      // By date, a month change clamps the day. A stored day of 30 (the 31st) moved into a 30-day
      // month becomes 29 (the 30th).
      const int days = GetDaysInMonth(year, index);
      if (!s.byWeek && Byte(r, F::kDstDay, part) > days - 1 && r.Set(F::kDstDay, part, uint32_t(days - 1)))
        change.written.push_back({F::kDstDay, part});
      break;
    }
    case 2:
    case 6:
      if (s.byWeek) {
        if (index > kLastWeek || !r.Set(F::kDstWeek, part, uint32_t(index))) return change;
        change.written.push_back({F::kDstWeek, part});
      } else {
        // The day index must be below the month's length in `year`.
        if (index >= GetDaysInMonth(year, Byte(r, F::kDstMonth, part)) || !r.Set(F::kDstDay, part, uint32_t(index)))
          return change;
        change.written.push_back({F::kDstDay, part});
      }
      break;
    case 3:
    case 7:
      if (!s.byWeek || index > 6 || !r.Set(F::kDstWeekday, part, uint32_t(index))) return change;
      change.written.push_back({F::kDstWeekday, part});
      break;
    default:
      return change;
  }
  // `changed` is set only after an accepted write, and only the edited part is re-derived.
  s.changed = true;
  if (s.byWeek) {
    DeriveDay(r, part, year, change);
  } else {
    DeriveWeek(r, part, year, change);
  }
  return change;
}

PageChange DstTimeChosen(ConfigRecord& r, DstPageState& s, int k, int hour, int minute) {
  PageChange change;
  F hourField, minuteField;
  int index = 0;
  if (k == 4 || k == 8) {
    hourField = F::kDstHour;
    minuteField = F::kDstMinute;
    index = k == 8 ? kEnd : kStart;
  } else if (k == 9) {
    hourField = F::kDstOffsetHour;
    minuteField = F::kDstOffsetMinute;
  } else {
    return change;
  }
  if (!Manual(r)) return change;
  // `changed` is set before the writes, so it stays set even when both are refused. A negative
  // hour or minute skips that field.
  s.changed = true;
  // A value the box could not move into range (a stored hour of 30 left
  // alone) is refused by the field, and the byte keeps what it held.
  if (hour >= 0 && r.Set(hourField, index, uint32_t(hour))) change.written.push_back({hourField, index});
  if (minute >= 0 && r.Set(minuteField, index, uint32_t(minute))) change.written.push_back({minuteField, index});
  return change;
}

bool IsDstEndNear(const ConfigRecord& r, int64_t recorderNow) {
  // The year comes from the recorder's clock. For example, with an offset of 1:00, an end at 03:00
  // and a time of 02:30, ahead is 1800, within 3600, so the end counts as near.
  const int year = WallFields(recorderNow).year;
  const int day = ManualDay(r, kEnd, year);
  const int hour = Byte(r, F::kDstHour, kEnd), minute = Byte(r, F::kDstMinute, kEnd);
  const int offsetHour = Byte(r, F::kDstOffsetHour), offsetMinute = Byte(r, F::kDstOffsetMinute);
  if (day == 0 || !ValidTime(hour, minute) || !ValidTime(offsetHour, offsetMinute)) return false;
  const int64_t end = WallValue(year, Byte(r, F::kDstMonth, kEnd), day, hour, minute);
  const int64_t ahead = end - recorderNow;
  return ahead >= 0 && ahead <= int64_t(offsetHour) * 3600 + offsetMinute * 60;
}

bool DstCommitNeeded(const ConfigRecord& r, const DstPageState& s, int64_t recorderNow) {
  return Manual(r) && s.changed && IsDstEndNear(r, recorderNow);
}

PageChange DstConfirmed(ConfigRecord& r, bool ok) {
  PageChange change;
  // The confirmation byte is listed only when Set accepts it.
  if (r.Set(F::kDstConfirm, 0, ok ? 1 : 0)) change.written.push_back({F::kDstConfirm, 0});
  return change;
}

}  // namespace vidarc
