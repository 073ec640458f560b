// libFuzzer target: the recorder's month and day (or event) tables, whatever
// they hold, through the widget-free models of the search panels, driven by
// a script of user actions: the month calendar, the day time line with its
// bars, the event list, the go-to date and time, the channel selection, the
// three download panels with their size answers and Backup, and the
// transfer progress strip. Each model's promises are checked after every
// action; a broken one traps.
//
// Input: a 16-byte head, the month table, the day table, then the script.
//   byte 0      the PC's year: 1990 + byte % 64 (some outside 2000-2037)
//   byte 1      the date-format setting (byte % 4; 3 is no known setting)
//   bytes 2-3   the search window's channel mask (big-endian)
//   byte 4      the recorder's channel count (byte % 20)
//   byte 5      the play state: bit 0 active, bits 1-2 its event kind,
//               bit 3 the window is busy at the start, bit 4 the download
//               by date and time opens on the range from the play state's
//               start to 300 seconds later
//   bytes 6-7   the month table's length in bytes (big-endian)
//   bytes 8-9   the day table's length in bytes (big-endian)
//   bytes 10-11 the play state's event row (big-endian, signed)
//   bytes 12-15 the play state's start time (big-endian)
// Each action of the script is one byte naming it and the bytes it reads.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "search/calendarmodel.h"
#include "search/channelselect.h"
#include "search/downloadpanels.h"
#include "search/eventlist.h"
#include "search/gotodate.h"
#include "search/timeline.h"
#include "search/transferstrip.h"
#include "net/recformat.h"
#include "util/bytes.h"
#include "util/timeconv.h"

using namespace vidarc;

namespace {

// Traps rather than returning, so libFuzzer records the input as a crash along with the broken
// promise printed before it.
[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "search_fuzz: %s\n", what);
  __builtin_trap();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Supplies each action's opcode and operands in order. More() is tested only before an opcode, so
// operands after the end read as zeros.
class Script {
 public:
  Script(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  bool More() const { return m_pos < m_n; }
  // Returns 0 past the end instead of failing, so a short action still runs with zero operands.
  uint8_t U8() { return m_pos < m_n ? m_p[m_pos++] : 0; }
  // Turns two script bytes into a signed 16-bit value from -32768 to 32767, so coordinates and
  // rows can be negative or far outside any chart.
  int S16() { return int(int16_t(uint16_t(U8() << 8 | U8()))); }
  // Big-endian over four bytes: 00 00 01 02 gives 258.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | U8();
    return v;
  }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_pos = 0;
};

// A shown day button j (counting from 0) must be below the month's length and lie within the 403
// by 417 panel. Only shown days may be marked, and a month button is marked exactly when its look
// is not 3.
void CheckCalendar(const CalendarModel& cal) {
  Check(cal.ShownYear() >= kFirstYear && cal.ShownYear() <= kLastYear, "calendar year outside 2000-2037");
  Check(cal.ShownMonth() >= 0 && cal.ShownMonth() < 12, "calendar month");
  const int days = GetDaysInMonth(cal.ShownYear(), cal.ShownMonth());
  for (int j = 0; j < 31; ++j) {
    const CalendarButton& b = cal.Day(j);
    if (b.shown) {
      Check(j < days, "a day past the month's end is shown");
      Check(b.rect.x >= 0 && b.rect.x + b.rect.width <= 403 && b.rect.y + b.rect.height <= 417, "day outside the panel");
    }
    Check(!b.marked || b.shown, "a hidden day is marked");
  }
  for (int k = 0; k < 12; ++k) Check(cal.Month(k).marked == (cal.Month(k).look != 3), "month look");
}

// The zoom window must lie within the day and span at least kChartWidth seconds, which is at least
// one second per pixel. Seconds per pixel stay between 1 and 300, and any selection band runs from
// kChartLeft to before Right().
void CheckChart(const TimeLineChart& c) {
  Check(c.ZoomStart() >= 0 && c.ZoomEnd() <= kDaySeconds, "zoom window outside the day");
  Check(c.ZoomEnd() - c.ZoomStart() >= kChartWidth, "zoom window shorter than the chart");
  Check(c.SecPerPixel() >= 1 && c.SecPerPixel() <= 300, "seconds per pixel");
  if (auto band = c.Band()) Check(band->left >= kChartLeft && band->right < c.Right(), "band outside the chart");
}

// Each bar has positive width between kChartLeft and the given right edge, and its row and marker
// are in range. Its top is 76 + 18 * row and it is 8 pixels tall: row 2 spans y 112 to 120.
void CheckBars(const std::vector<ChartBar>& bars, int right) {
  for (const ChartBar& b : bars) {
    Check(b.x1 >= kChartLeft && b.x1 < b.x2 && b.x2 <= right, "bar outside the chart");
    Check(b.row >= 0 && b.row < kChartRows && b.marker >= 0 && b.marker <= 5, "bar row or marker");
    Check(b.y1 == 76 + 18 * b.row && b.y2 == b.y1 + 8, "bar height");
  }
}

// A size shown for a range serves that range alone; what Backup would send
// is the range on show.
void CheckDownloadPanel(const DownloadPanelModel& m) {
  // With Backup enabled, a size must be shown, and the cycle must confirm that this size was
  // computed for the panel's current range.
  const DownloadCycle& c = m.Cycle();
  if (c.BackupEnabled()) {
    const std::optional<SearchRangeBody> size = m.SizeBody();
    Check(size.has_value() && c.SizeServes(*size), "Backup offered for a range that was not sized");
    Check(c.SizeKB() > 0 && !c.SizeLabel().empty(), "Backup offered without a size");
  }
  // Probes with the name "x" and only the first option set, the one combination case 30 allows to
  // start. Any start must have Backup enabled and carry exactly the encoding of DataBody.
  const BackupStart s = m.StartBackup("x", {true, false, false, false});
  if (s.start) {
    Check(c.BackupEnabled(), "a download started without Backup");
    const std::optional<SearchRangeBody> data = m.DataBody();
    Check(data.has_value() && s.request.body == EncodeSearchRangeBody(*data), "download of another range");
  }
}

// The start and end seconds stay ordered within the day, and so does the request. The highlight is
// either empty (from equals to) or inside the chart, and each range line is -1 or an x within the
// chart.
void CheckTimeRange(const TimeRangeModel& m) {
  Check(m.Start() >= 0 && m.Start() <= m.End() && m.End() <= kDaySeconds, "time range out of order");
  const SearchRangeBody r = m.Range();
  Check(r.start <= r.end, "time range request out of order");
  const TimeRangeModel::RangePaint p = m.Paint();
  Check(p.highlightFrom <= p.highlightTo, "highlight out of order");
  Check(p.highlightFrom == p.highlightTo || (p.highlightFrom >= kChartLeft && p.highlightTo <= kTimeRangeRight),
        "highlight outside the chart");
  for (int x : {p.startLineX, p.endLineX}) Check(x == -1 || (x >= kChartLeft && x <= kTimeRangeRight), "range line");
}

// Maps a script byte onto a panel by n % 3, so 7 selects the event panel. The per-step checks use
// n from 0 to 2 to visit all three.
DownloadPanelModel& PanelOf(int n, TimeRangeModel& tr, BackupEventModel& ev, BackupDateTimeModel& dt) {
  switch (n % 3) {
    case 0: return tr;
    case 1: return ev;
    default: return dt;
  }
}

}  // namespace

// Inputs shorter than the 16-byte head are skipped without a check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  // The year spans 1990 to 2053; byte 200 gives 1998. The calendar must still show a year within
  // kFirstYear to kLastYear, as CheckCalendar enforces.
  const int pcYear = 1990 + data[0] % 64;
  const int dateFormat = data[1] % 4;
  // Case 21 replaces this mask. The new value reaches the play plan and any panel rebuilt later
  // (case 2), but not the models already built from it here.
  uint32_t windowMask = GetBE16(data + 2);
  const int channels = data[4] % 20;
  bool busy = (data[5] & 8) != 0;
  RemotePlayState rp;
  rp.active = data[5] & 1;
  rp.eventKind = (data[5] >> 1) & 3;
  rp.eventRow = int16_t(GetBE16(data + 10));
  rp.startTime = GetBE32(data + 12);
  rp.channelMask = windowMask;

  size_t pos = 16;
  // Both table lengths are cut to the bytes left. With 20 bytes in all and a month length of
  // 0xFFFF, the month table gets 4 bytes, the day table 0 and the script none.
  const size_t monthLen = std::min<size_t>(GetBE16(data + 6), size - pos);
  const std::vector<MonthRecord> months = ParseMonthRecords(data + pos, monthLen);
  pos += monthLen;
  const size_t dayLen = std::min<size_t>(GetBE16(data + 8), size - pos);
  const std::vector<DayRecord> days = ParseDayRecords(data + pos, dayLen);
  pos += dayLen;
  Script script(data + pos, size - pos);

  // The calendar gets its marks for any year it asks about through this callback over the parsed
  // month records.
  CalendarModel cal([&months](int year) { return MarksFromMonthRecords(months, year); });
  const bool found = cal.Open(pcYear);
  // Open's result must be the exact opposite of NoRecordings.
  Check(found != cal.NoRecordings(), "calendar result");
  CheckCalendar(cal);

  // The time line opens on the calendar's shown day before any action, then takes its cursor from
  // the play state.
  TimeLineModel tl(cal.ShownYear(), cal.ShownMonth(), cal.LastClickedDay());
  tl.SetCursorFromPlayState(rp);
  TimeLineChart range(kTimeRangeRight);
  const std::vector<BarSource> sources = BarSourcesFromDayRecords(days, windowMask);

  EventListModel events(days, windowMask, dateFormat);
  const EventListModel::Opening opening = events.Open(&rp);
  // A remembered row must be below rowCount, so with no rows it can only be negative.
  Check(opening.selectRow < events.rowCount(), "remembered row outside the list");
  Check(events.Entries().size() <= days.size(), "more entries than records");

  // The month and day reuse the mask bytes, modulo 12 and 31. Both count from 0, as case 19's
  // check treats the day, so day 30 in a short month is possible.
  DateTimeFields today{pcYear, data[2] % 12, data[3] % 31, 0, 0, 0};
  GoToDateModel go(dateFormat, today);
  ChannelSelectModel chan(channels, windowMask);

  TimeRangeModel trange(windowMask, cal.ShownYear(), cal.ShownMonth(), cal.LastClickedDay());
  BackupEventModel bevents(days, windowMask, dateFormat);
  bevents.Open();
  std::optional<std::pair<uint32_t, uint32_t>> ab;
  // Byte 5 bit 4 opens the date-and-time panel on the 300 seconds after the play state's start.
  if (data[5] & 16) ab = std::make_pair(rp.startTime, rp.startTime + 300);
  BackupDateTimeModel bdate(windowMask, dateFormat, today, ab);
  // Recorded once, so the per-step check only demands that a range valid at the start stays valid.
  const bool dateRangeValid = bdate.Range().IsRangeValid();
  // Byte 5 bit 5 chooses the copy job for the strip.
  TransferStripState strip(data[5] & 32 ? TransferJob::kCopy : TransferJob::kDownload);

  int steps = 0;
  // Runs at most 399 actions. Opcode % 32 picks one; 31 is the only value that falls to the
  // strip's default.
  while (script.More() && ++steps < 400) {
    const uint8_t op = script.U8();
    switch (op % 32) {
      // byte % 14 - 1 gives -1 to 12, one past each end of the twelve months.
      case 0: cal.OnMonthButton(script.U8() % 14 - 1, busy); break;
      case 1: cal.OnListSelected(script.U8() % 2, script.U8() % 40 - 1); break;
      case 2:
        // Buttons run from -1 to 31. An accepted day's request must hold the shown year big-endian
        // at 0, a month from 1 to 12 at 4 and an existing day at 5. The time line then reopens on
        // that day.
        if (cal.OnDayButton(script.U8() % 33 - 1, busy)) {
          const auto body = cal.DayRequest();
          Check(GetBE32(body.data()) == uint32_t(cal.ShownYear()) && body[4] >= 1 && body[4] <= 12 && body[5] >= 1 &&
                    int(body[5]) <= GetDaysInMonth(cal.ShownYear(), cal.ShownMonth()),
                "day request of a day that does not exist");
          tl = TimeLineModel(cal.ShownYear(), cal.ShownMonth(), cal.LastClickedDay());
        }
        // Tried after every day-button action, accepted or not, on the last clicked day. Its
        // request must equal the calendar's day request, and the time-range panel is rebuilt on
        // that day.
        if (auto ask = OnDownloadDayButton(cal, cal.LastClickedDay(), busy)) {
          Check(ask->command == TRANS_INFO_DAY_REQ && ask->body == cal.DayRequest(), "download day request");
          trange = TimeRangeModel(windowMask, cal.ShownYear(), cal.ShownMonth(), cal.LastClickedDay());
        }
        break;
      case 3: busy = !busy; break;
      case 4: tl.Chart().PressLeft(script.S16(), script.S16()); break;
      case 5: tl.Chart().MoveMouse(script.S16(), script.U8() & 1); break;
      case 6: {
        const TimeLineChart::Release r = tl.Chart().ReleaseLeft(script.S16());
        // A click yields a time within the day, which becomes the cursor.
        if (r.click) {
          Check(r.time >= 0 && r.time <= kDaySeconds, "clicked time outside the day");
          tl.SetCursor(r.time);
        }
        break;
      }
      case 7: tl.Chart().ReleaseRight(); break;
      case 8: tl.Chart().Wheel(script.S16()); break;
      case 9: tl.StepCursor(script.U8() & 1 ? 1 : -1); break;
      case 10: tl.OnTimeSelected(1, script.U8() % 24, script.U8() % 60, script.U8() % 60); break;
      case 11: {
        // The time line's bars are drawn against kTimeLineRight. Its cursor line is negative or
        // inside the chart, and the play plan starts at PlayStart.
        CheckBars(tl.Chart().Bars(sources, tl.DayStart()), kTimeLineRight);
        const TimeLineModel::CursorPaint p = tl.Paint();
        Check(p.lineX < 0 || (p.lineX >= kChartLeft && p.lineX < kTimeLineRight), "cursor line outside the chart");
        Check(tl.PlayPlan(windowMask).body.start == tl.PlayStart(), "time-line play start");
        break;
      }
      case 12: {
        // Drags the separate range chart at y 100, moving and releasing only when the press is
        // accepted.
        const int a = script.S16(), b = script.S16();
        if (range.PressLeft(a, 100)) {
          range.MoveMouse(b, true);
          range.ReleaseLeft(b);
        }
        CheckBars(range.Bars(sources, tl.DayStart()), kTimeRangeRight);
        break;
      }
      case 13: events.SetFilter(kEventKinds[script.U8() % 3], busy); break;
      case 14: events.OnSelectionChanged(script.S16(), script.U8() & 1); break;
      case 15: {
        if (auto plan = events.PlayPlan()) {
          const EventEntry* e = events.FindPlayedEntry();
          Check(e != nullptr && e->kind == uint8_t(events.ShownKind()) && e->ordinal == events.SelectedRow(),
                "played entry is not the selected row");
          Check(plan->body.typeMask == EventTypeMask(events.ShownKind()), "event type mask");
        }
        // Cell texts of the first eight rows are built only to exercise them; their contents are
        // not checked.
        for (int r = 0; r < std::min(events.rowCount(), 8); ++r)
          for (int c = 0; c < 3; ++c) (void)events.CellText(r, c);
        break;
      }
      case 16: (void)go.OnDateLabel(script.U8() % 4); break;
      case 17: go.OnListSelected(script.U8() % 4, script.U8() % 45 - 2); break;
      // Each operand reaches one or two values past both ends of its field's range.
      case 18: go.OnTimeSelected(0, script.U8() % 26 - 1, script.U8() % 62 - 1, script.U8() % 62 - 1); break;
      case 19: {
        const DateTimeFields f{go.Year(), go.Month(), go.Day(), go.Hour(), go.Minute(), go.Second()};
        // The play start must equal the shown fields taken as UTC, and the shown day must exist in
        // the shown month.
        Check(go.PlayStart() == uint32_t(FieldsAsUtc(f)), "go-to play start");
        Check(go.Day() < GetDaysInMonth(go.Year(), go.Month()), "go-to day past the month's end");
        for (int p = 0; p < 3; ++p) Check(!go.LabelText(p).empty(), "go-to label without text");
        break;
      }
      case 20: chan.SetChecked(script.U8() % 18 - 1, script.U8() & 1); break;
      case 21: {
        const uint32_t before = chan.Mask();
        const int row = script.U8() % 18 - 1;
        const uint32_t after = script.U8() & 1 ? chan.OnChannelOn(row) : chan.OnChannelOff(row);
        // Bits at and above the row count must not change. Four rows give a mask of 0xFFFFFFF0;
        // with 32 rows or more, no bits are fixed.
        const uint32_t outside = chan.Rows() >= 32 ? 0 : ~((1u << chan.Rows()) - 1);
        Check((before & outside) == (after & outside), "channel bits past the rows changed");
        windowMask = after;
        break;
      }
      case 22: script.U8() & 1 ? chan.OnAllCheck() : chan.OnReturnAll(); break;
      case 23: (void)cal.OnYearLabel(busy); break;
      case 24: {
        const int x = script.S16(), y = script.S16();
        const bool b = script.U8() & 1;
        trange.PressLeft(x, y, b);
        trange.Chart().MoveMouse(script.S16(), true);
        trange.ReleaseLeft(script.S16(), b);
        break;
      }
      case 25:
        switch (script.U8() % 6) {
          case 0: trange.StepRangeEnd(script.U8() & 1 ? 1 : -1, busy); break;
          case 1: trange.OnTimeSelected(script.U8(), script.U8() % 26 - 1, script.U8() % 62 - 1, script.U8() % 62 - 1, busy); break;
          case 2: trange.OnStartCheck(); break;
          case 3: trange.OnEndCheck(); break;
          case 4: (void)trange.OnStartTimeLabel(busy); break;
          default: (void)trange.OnEndTimeLabel(busy); break;
        }
        break;
      case 26:
        switch (script.U8() % 3) {
          case 0: trange.Chart().ReleaseRight(); break;
          case 1: trange.Chart().Wheel(script.S16()); break;
          default: CheckBars(trange.Chart().Bars(sources, trange.DayStart()), kTimeRangeRight); break;
        }
        break;
      case 27:
        if (script.U8() & 1)
          bevents.OnKindButton(kEventKinds[script.U8() % 3], busy);
        else
          bevents.OnSelectionChanged(script.S16(), script.U8() & 1, busy);
        break;
      case 28:
        if (script.U8() & 1)
          bdate.OnListSelected(script.U8() % 9 - 1, script.U8() % 45 - 2, busy);
        else
          bdate.OnTimeSelected(script.U8() % 9, script.U8() % 26 - 1, script.U8() % 62 - 1, script.U8() % 62 - 1, busy);
        (void)bdate.OnDateLabel(script.U8() % 9 - 1, busy);
        break;
      case 29: {
        // Calculate on one panel, then an answer to whichever panel the
        // window would find first, which may be another one.
        DownloadPanelModel& asked = PanelOf(script.U8(), trange, bevents, bdate);
        // A size request, when the panel sends one, must use TRANS_ON_REQ.
        if (auto req = asked.OnCalculate(busy)) Check(req->command == TRANS_ON_REQ, "size request command");
        DownloadPanelModel& told = PanelOf(script.U8(), trange, bevents, bdate);
        const uint32_t kb = script.U32();
        const int freeByte = script.U8();
        // Byte 0 means no free-space figure. Any other byte is shifted by byte % 48, so 3 gives 24
        // and 47 gives 47 << 47.
        const std::optional<uint64_t> free =
            freeByte == 0 ? std::nullopt : std::optional<uint64_t>(uint64_t(freeByte) << (freeByte % 48));
        const SizeOutcome o = told.OnBackupSizeInfo(kb, free, script.U8() & 1);
        // A no-room answer must leave Backup disabled and the size label empty.
        if (o.answer == SizeAnswer::kNoRoom)
          Check(!o.space.enough && !told.Cycle().BackupEnabled() && told.Cycle().SizeLabel().empty(), "no room");
        break;
      }
      case 30: {
        DownloadPanelModel& m = PanelOf(script.U8(), trange, bevents, bdate);
        const int flags = script.U8();
        (void)m.OnBackup(flags & 1, flags & 2);
        std::string name;
        // Builds a name of 0 to 7 arbitrary bytes. The checked name must be a prefix of it no
        // longer than kMaxBaseName, and when accepted it must be empty or valid.
        for (int i = script.U8() % 8; i > 0; --i) name.push_back(char(script.U8()));
        const BaseNameCheck b = CheckBaseName(name);
        Check(b.name.size() <= kMaxBaseName && name.compare(0, b.name.size(), b.name) == 0, "base name cut");
        Check(!b.accepted || b.name.empty() || IsValidBaseName(b.name), "an unsafe base name accepted");
        const BackupStart st = m.StartBackup(b.name, {bool(flags & 4), bool(flags & 8), bool(flags & 16), bool(flags & 32)});
        // Flag bits 2 to 5 are the four options, and only the first set alone (flags & 60 == 4)
        // may start a download.
        Check(!st.start || (flags & 60) == 4, "a download started where it may not");
        break;
      }
      default: {
        switch (script.U8() % 3) {
          case 0: strip.Begin(script.U32(), script.U8() & 1); break;
          case 1: strip.Position(script.U32()); break;
          default: strip.End(); break;
        }
        // The strip's position stays between 0 and its maximum, and a strip that is not shown
        // keeps both at zero.
        Check(strip.BarPos() >= 0 && strip.BarPos() <= strip.BarMax(), "strip position past its end");
        Check(strip.Shown() || (strip.BarMax() == 0 && strip.BarPos() == 0), "a closed strip keeps figures");
        break;
      }
    }
    // Every model is rechecked after each action, not only the one acted on, so a disturbance to
    // any other model is caught too.
    CheckCalendar(cal);
    CheckChart(tl.Chart());
    CheckChart(range);
    Check(tl.Cursor() >= 0 && tl.Cursor() <= kDaySeconds, "cursor outside the day");
    Check(events.SelectedRow() < events.rowCount(), "selection outside the list");
    CheckTimeRange(trange);
    CheckChart(trange.Chart());
    Check(!dateRangeValid || bdate.Range().IsRangeValid(), "date range out of order");
    // Both ends of the date range must name days that exist in their months.
    Check(bdate.Range().Start().Day() < GetDaysInMonth(bdate.Range().Start().Year(), bdate.Range().Start().Month()) &&
              bdate.Range().End().Day() < GetDaysInMonth(bdate.Range().End().Year(), bdate.Range().End().Month()),
          "a range day past its month's end");
    // Backup on the event panel requires a chosen event.
    Check(!bevents.Cycle().BackupEnabled() || bevents.ChosenEvent() != nullptr, "event Backup without an event");
    for (int n = 0; n < 3; ++n) CheckDownloadPanel(PanelOf(n, trange, bevents, bdate));
  }
  return 0;
}
