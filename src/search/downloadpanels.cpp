/*
 * Three panel models share DownloadPanelModel, which owns a DownloadCycle and routes Calculate,
 * the size answer and Backup through it using each panel's SizeBody and DataBody. The time-range
 * panel edits start and end seconds within one day on a chart. The event panel turns the chosen
 * list row into a range, and the date-and-time panel hands its edits to a DateRangeEditor. In
 * every panel, each accepted edit calls OnRangeChanged on the cycle, and that keeps a stored size
 * tied to the range it was asked for.
 */
#include "search/downloadpanels.h"

#include <algorithm>
#include <climits>

namespace vidarc {

namespace {

// Clamps to the unsigned 32-bit range: a negative time becomes 0 and one past the limit becomes
// UINT32_MAX.
uint32_t RecorderTime(int64_t t) { return uint32_t(std::clamp<int64_t>(t, 0, UINT32_MAX)); }

}  // namespace

std::optional<DownloadRequest> DownloadPanelModel::OnCalculate(bool busy) {
  const std::optional<SearchRangeBody> body = m_cycle.OnCalculate(SizeBody(), busy);
  if (!body) return std::nullopt;
  return SizeRequest(*body);
}

SizeOutcome DownloadPanelModel::OnBackupSizeInfo(uint32_t sizeKB, std::optional<uint64_t> freeBytes,
                                                 bool transferOn) {
  // With no range, a default-constructed body is compared against the bytes asked for.
  return m_cycle.OnBackupSizeInfo(sizeKB, SizeBody().value_or(SearchRangeBody{}), freeBytes, transferOn);
}

BackupGate DownloadPanelModel::OnBackup(bool connected, bool liveBackupRuns) const {
  return CheckBackup(m_cycle, SizeBody().value_or(SearchRangeBody{}), connected, liveBackupRuns);
}

BackupStart DownloadPanelModel::StartBackup(std::string baseName, const BackupContext& ctx) const {
  const std::optional<SearchRangeBody> data = DataBody();
  // The range was sized and has not changed since: it is still there.
  if (!data || !m_cycle.SizeServes(SizeBody().value_or(SearchRangeBody{}))) {
    BackupStart none;
    none.closeDelayMs = m_bEventPanel ? 0 : 50;
    return none;
  }
  return PlanBackupStart(m_cycle, *data, std::move(baseName), ctx, m_bEventPanel);
}

// ---- Time range ----

TimeRangeModel::TimeRangeModel(uint32_t windowMask, int year, int month, int day)
    : DownloadPanelModel(windowMask, true, false), m_nYear(year), m_nMonth(month), m_nDay(day) {}

std::string TimeRangeModel::DateLabel(int dateFormat) const {
  // Month and day are kept zero-based, hence the +1.
  return FormatDate(dateFormat, m_nYear, m_nMonth + 1, m_nDay + 1, " - ");
}

std::optional<TimePopupAsk> TimeRangeModel::OnStartTimeLabel(bool busy) {
  if (busy) return std::nullopt;
  // m_nEditEnd picks which entry of m_nTime later chart clicks, steps and popup times write: 0 the
  // start, 1 the end.
  m_nEditEnd = 0;
  return MakeTimePopupAsk(1, m_nTime[0], 358);
}

std::optional<TimePopupAsk> TimeRangeModel::OnEndTimeLabel(bool busy) {
  if (busy) return std::nullopt;
  m_nEditEnd = 1;
  return MakeTimePopupAsk(3, m_nTime[1], 358);
}

bool TimeRangeModel::SetEdited(int seconds) {
  // Example: with start 3600 and end 7200, moving the start to 8000 is refused, while 7200 is
  // taken because equal times pass.
  seconds = std::clamp(seconds, 0, kDaySeconds);
  // Judged in seconds: a start never passes the end, an end never comes
  // before the start, whatever pixel either falls on.
  if (m_nEditEnd == 0 ? seconds > m_nTime[1] : seconds < m_nTime[0]) return false;
  m_nTime[m_nEditEnd] = seconds;
  // Any accepted edit forgets the stored size.
  Cycle().OnRangeChanged();
  return true;
}

bool TimeRangeModel::PressLeft(int x, int y, bool busy) {
  if (busy) return false;
  return m_chart.PressLeft(x, y);
}

TimeRangeModel::Release TimeRangeModel::ReleaseLeft(int x, bool busy) {
  // The chart always receives the release; while busy only the click's time edit is skipped, and a
  // zoom still asks for a redraw.
  const TimeLineChart::Release r = m_chart.ReleaseLeft(x);
  Release out;
  out.redraw = r.zoomed;
  if (r.click && !busy) out.rangeChanged = SetEdited(r.time);
  out.redraw = out.redraw || out.rangeChanged;
  return out;
}

bool TimeRangeModel::StepRangeEnd(int direction, bool busy) {
  if (busy) return false;
  const int now = m_nTime[m_nEditEnd];
  // Moves the edited end by one pixel's worth of seconds; at 0 or kDaySeconds the clamp leaves it
  // unchanged and nothing happens.
  const int next = std::clamp(now + (direction < 0 ? -1 : 1) * m_chart.SecPerPixel(), 0, kDaySeconds);
  if (next == now) return false;
  return SetEdited(next);
}

bool TimeRangeModel::OnTimeSelected(int, int hour, int minute, int second, bool busy) {
  if (busy) return false;
  // The first argument is ignored, and a time equal to the current one is no change.
  const int t = std::clamp(hour * 3600 + minute * 60 + second, 0, kDaySeconds);
  if (t == m_nTime[m_nEditEnd]) return false;
  return SetEdited(t);
}

TimeRangeModel::RangePaint TimeRangeModel::Paint() const {
  const int right = m_chart.Right();
  const int xs = m_chart.XOfTime(m_nTime[0]);
  const int xe = m_chart.XOfTime(m_nTime[1]);
  RangePaint p;
  // The highlight is clipped to the visible chart and dropped when none of it shows; each line is
  // set only when its x lies on the chart.
  const int from = std::max(xs, kChartLeft);
  const int to = std::min(xe, right);
  if (from < to) {
    p.highlightFrom = from;
    p.highlightTo = to;
  }
  if (xs >= kChartLeft && xs <= right) p.startLineX = xs;
  if (xe >= kChartLeft && xe <= right) p.endLineX = xe;
  return p;
}

SearchRangeBody TimeRangeModel::Range() const {
  SearchRangeBody b;
  b.channelMask = WindowMask();
  b.typeMask = kAllRecordTypes;
  // Seconds within the day are added to DayStart() and then clamped to recorder time.
  b.start = RecorderTime(DayStart() + m_nTime[0]);
  b.end = RecorderTime(DayStart() + m_nTime[1]);
  return b;
}

// ---- Event list ----

BackupEventModel::BackupEventModel(std::span<const DayRecord> records, uint32_t windowMask, int dateFormat)
    : DownloadPanelModel(windowMask, false, true), m_list(records, windowMask, dateFormat) {}

EventKind BackupEventModel::Open() {
  // No playback is resumed here: the kind follows the entries alone.
  const EventKind kind = m_list.Open(nullptr).kind;
  Cycle().OnRangeChanged(false);
  return kind;
}

bool BackupEventModel::ResetsRememberedRow(const RemotePlayState* state) const {
  // Only a given state whose channel mask differs from this window's resets the row; null never
  // does.
  return state != nullptr && state->channelMask != WindowMask();
}

bool BackupEventModel::OnKindButton(EventKind kind, bool busy) {
  if (!m_list.SetFilter(kind, busy)) return false;
  // The row chosen belonged to the other kind: nothing is chosen or sized.
  Cycle().OnRangeChanged(false);
  return true;
}

void BackupEventModel::OnSelectionChanged(int row, bool selectedAndFocused, bool busy) {
  if (busy) return;
  m_list.OnSelectionChanged(row, selectedAndFocused);
  // Calculate is enabled only when the selection leaves an event chosen.
  Cycle().OnRangeChanged(ChosenEvent() != nullptr);
}

std::optional<SearchRangeBody> BackupEventModel::SizeBody() const {
  std::optional<SearchRangeBody> b = DataBody();
  // The size request carries the shown kind's type mask, while DataBody's carries 0; both share
  // the channels and times.
  if (b) b->typeMask = EventTypeMask(m_list.ShownKind());
  return b;
}

std::optional<SearchRangeBody> BackupEventModel::DataBody() const {
  const EventEntry* e = ChosenEvent();
  if (e == nullptr) return std::nullopt;
  SearchRangeBody b;
  b.channelMask = WindowMask();
  b.typeMask = 0;
  b.start = e->start;
  b.end = e->end;
  return b;
}

// ---- Date and time ----

BackupDateTimeModel::BackupDateTimeModel(uint32_t windowMask, int dateFormat, const DateTimeFields& today,
                                         std::optional<std::pair<uint32_t, uint32_t>> abRange)
    : DownloadPanelModel(windowMask, true, false),
      m_range(abRange ? DateRangeEditor(dateFormat, today, abRange->first, abRange->second)
                      : DateRangeEditor(dateFormat, today)) {}

RangeEdit BackupDateTimeModel::OnListSelected(int kind, int index, bool busy) {
  const RangeEdit r = m_range.OnListSelected(kind, index, busy);
  // Any edit the editor does not ignore forgets the stored size.
  if (r != RangeEdit::kIgnored) Cycle().OnRangeChanged();
  return r;
}

RangeEdit BackupDateTimeModel::OnTimeSelected(int kind, int hour, int minute, int second, bool busy) {
  const RangeEdit r = m_range.OnTimeSelected(kind, hour, minute, second, busy);
  if (r != RangeEdit::kIgnored) Cycle().OnRangeChanged();
  return r;
}

SearchRangeBody BackupDateTimeModel::Body() const {
  SearchRangeBody b;
  b.channelMask = WindowMask();
  b.typeMask = kAllRecordTypes;
  b.start = m_range.StartTime();
  b.end = m_range.EndTime();
  return b;
}

}  // namespace vidarc
