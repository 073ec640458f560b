/*
 * Maps seconds of a day onto chart columns and back, and moves the zoom window. A left drag zooms
 * in to its band, the right button zooms out by half the window on each side, and the wheel slides
 * the window by one pixel's worth of seconds. Bars turns recorded stretches into clipped pixel
 * bars per row, keeping each row's last bar end between calls so neighbouring bars join.
 * TimeLineModel adds a cursor time of the day, kept in 0..86400, and turns it with the date into a
 * recorder start time for playback.
 */
#include "search/timeline.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vidarc {

namespace {
constexpr int kMinSpanPx2 = 576;  // a window this long or longer keeps span / 288 seconds per pixel
constexpr int kMinSpanPx1 = 432;  // from here to 576: two seconds per pixel over 576 seconds
}  // namespace

// Bits 6 and 7 are ignored: 0x12 gives 4, and 0x40 alone gives -1.
int HighestTypeBit(uint8_t typeBits) {
  for (int n = 5; n >= 0; --n)
    if (typeBits & (1u << n)) return n;
  return -1;
}

// Only the low 16 channel bits count: channel mask 0x30005 under window mask 0xFFFF gives rows
// 0x5.
std::vector<BarSource> BarSourcesFromDayRecords(std::span<const DayRecord> records, uint32_t windowMask) {
  std::vector<BarSource> out;
  out.reserve(records.size());
  for (const DayRecord& r : records) {
    if (!IsUsableTime(r.start) || !IsUsableTime(r.end)) continue;
    const int marker = HighestTypeBit(r.typeBits);
    const uint32_t rows = r.channelMask & windowMask & 0xFFFFu;
    if (marker < 0 || rows == 0) continue;
    out.push_back({rows, marker, int64_t(r.start), int64_t(r.end)});
  }
  return out;
}

TimeLineChart::TimeLineChart(int right) : m_nRight(right) {}

// Whole day: 43200 s gives 113 + 43200 / 300 = 257. The result is held within half the int range,
// so far-off times still fit.
int TimeLineChart::XOfTime(int64_t secondsOfDay) const {
  const int64_t x = kChartLeft + (secondsOfDay - m_nZoomStart) / m_nSecPerPixel;
  return int(std::clamp<int64_t>(x, INT_MIN / 2, INT_MAX / 2));
}

// The inverse of XOfTime: x 257 at 300 s per pixel gives 43200.
int TimeLineChart::TimeOfX(int x) const { return m_nZoomStart + (x - kChartLeft) * m_nSecPerPixel; }

// With right 402 this gives x 113..401.
int TimeLineChart::ClampX(int x) const { return std::clamp(x, kChartLeft, m_nRight - 1); }

bool TimeLineChart::InCursorRegion(int x, int y) const {
  return x >= kChartLeft && x < m_nRight && y >= kChartTop && y < kChartBottom;
}

// The bottom edge is inclusive here, one row more than InCursorRegion accepts.
bool TimeLineChart::PressLeft(int x, int y) {
  if (x >= kChartLeft && x < m_nRight && y >= kChartTop && y <= kChartBottom) {
    m_nDragStart = ClampX(x);
    return true;
  }
  m_nDragStart = -1;
  return false;
}

bool TimeLineChart::MoveMouse(int x, bool leftHeld) {
  if (m_nDragStart < 0 || !leftHeld) return true;
  x = ClampX(x);
  m_band = RubberBand{std::min(m_nDragStart, x), std::max(m_nDragStart, x)};
  return false;
}

void TimeLineChart::ForgetDrag() {
  m_nDragStart = -1;
  m_band.reset();
}

// A release away from the start with no band drawn (no move seen) zooms nothing and only ends the
// drag.
TimeLineChart::Release TimeLineChart::ReleaseLeft(int x) {
  Release r;
  if (m_nDragStart < 0) return r;
  x = ClampX(x);
  m_nDragEnd = x;
  if (x == m_nDragStart) {
    r.click = true;
    r.time = TimeOfX(x);
    r.zoomed = m_band.has_value();
  } else if (m_band) {
    ZoomIn(std::min(m_nDragStart, x), std::max(m_nDragStart, x), x > m_nDragStart);
    r.zoomed = true;
  }
  ForgetDrag();
  return r;
}

void TimeLineChart::ZoomIn(int a, int b, bool toRight) {
  // A window of 288 seconds or less is already at one second per pixel and zooms no further.
  if (m_nZoomEnd - m_nZoomStart <= kChartWidth) return;
  const int start = TimeOfX(a);
  const int end = TimeOfX(b);
  const int span = end - start;
  // Example: a whole-day drag from x 113 to 161 gives 0..14400 s at 14400 / 288 = 50 seconds per
  // pixel.
  if (span >= kMinSpanPx2) {
    m_nSecPerPixel = span / kChartWidth;
    m_nZoomStart = start;
    m_nZoomEnd = end;
    return;
  }
  // Too short for the chart: widen it to 576 seconds at two seconds per
  // pixel or 288 at one, from the end the drag began at.
  const int length = span >= kMinSpanPx1 ? kMinSpanPx2 : kChartWidth;
  m_nSecPerPixel = length / kChartWidth;
  if (toRight) {
    m_nZoomStart = start;
    m_nZoomEnd = start + length;
    // The window is kept inside the day: start 86000 with length 576 becomes 85824..86400.
    if (m_nZoomEnd > kDaySeconds) {
      m_nZoomEnd = kDaySeconds;
      m_nZoomStart = kDaySeconds - length;
    }
  } else {
    m_nZoomEnd = end;
    m_nZoomStart = end - length;
    if (m_nZoomStart < 0) {
      m_nZoomStart = 0;
      m_nZoomEnd = length;
    }
  }
}

bool TimeLineChart::ReleaseRight() {
  if (WholeDay()) return false;
  // The window grows by half its length on each side. A part cut off at one end of the day moves
  // to the other end: 3600..7200 becomes 1800..9000 at 25 seconds per pixel.
  const int half = (m_nZoomEnd - m_nZoomStart) / 2;
  int start = m_nZoomStart - half;
  int end = m_nZoomEnd + half;
  if (start < 0) {
    end = std::min(end - start, kDaySeconds);
    start = 0;
  }
  if (end > kDaySeconds) {
    start = std::max(start - (end - kDaySeconds), 0);
    end = kDaySeconds;
  }
  const int span = end - start;
  if (span >= kMinSpanPx2) {
    m_nZoomStart = start;
    m_nZoomEnd = end;
    m_nSecPerPixel = span / kChartWidth;
  } else {
    // A widened span under 576 s becomes a 288 s window at one second per pixel, ending no later
    // than the day's end.
    m_nZoomEnd = std::min(m_nZoomStart + kChartWidth, kDaySeconds);
    m_nZoomStart = m_nZoomEnd - kChartWidth;
    m_nSecPerPixel = 1;
  }
  m_band.reset();
  return true;
}

// The window keeps its length and slides one pixel's worth of seconds, stopping at either end of
// the day.
void TimeLineChart::Wheel(int delta) {
  const int length = m_nZoomEnd - m_nZoomStart;
  if (delta > 0) {
    m_nZoomStart += m_nSecPerPixel;
    m_nZoomEnd += m_nSecPerPixel;
    if (m_nZoomEnd > kDaySeconds) {
      m_nZoomEnd = kDaySeconds;
      m_nZoomStart = kDaySeconds - length;
    }
  } else {
    m_nZoomStart -= m_nSecPerPixel;
    m_nZoomEnd -= m_nSecPerPixel;
    if (m_nZoomStart < 0) {
      m_nZoomStart = 0;
      m_nZoomEnd = length;
    }
  }
  m_band.reset();
}

std::array<std::string, 4> TimeLineChart::ScaleTexts() const {
  std::array<std::string, 4> out;
  for (int k = 0; k < 4; ++k) {
    // Labels are 72 pixels apart, so the whole day reads 0, 6, 12 and 18. Minutes and seconds are
    // not zero-padded, so 1:05 prints as 1:5.
    const int s = m_nZoomStart + 72 * m_nSecPerPixel * k;
    const int h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    char buf[32];
    if (m == 0 && sec == 0) std::snprintf(buf, sizeof buf, "%d", h);
    else if (sec == 0) std::snprintf(buf, sizeof buf, "%d:%d", h, m);
    else std::snprintf(buf, sizeof buf, "%d:%d:%d", h, m, sec);
    out[size_t(k)] = buf;
  }
  return out;
}

std::vector<ChartBar> TimeLineChart::Bars(std::span<const BarSource> sources, int64_t dayStart) {
  std::vector<ChartBar> out;
  for (const BarSource& src : sources) {
    const int64_t from = src.start - dayStart;
    const int64_t to = src.end - dayStart;
    // Only what overlaps the shown day: a stretch of an earlier month that
    // happens to share the day of the month is no part of it.
    if (to < 0 || from >= kDaySeconds) continue;
    const int start = int(std::max<int64_t>(from, 0));
    // The end is held to 86399 so a stretch into the next day stops at the day's last second.
    const int end = int(std::min<int64_t>(to, kDaySeconds - 1));
    // Wholly before the zoom window: nothing, even where the pixel
    // arithmetic would round it onto the left edge.
    if (end < m_nZoomStart) continue;
    for (int c = 0; c < kChartRows; ++c) {
      if (!(src.rows & (1u << c))) continue;
      // A stretch that starts before the window begins at the left edge; one that ends after it
      // runs to m_nRight.
      int x1 = start < m_nZoomStart ? kChartLeft : std::max(XOfTime(start), kChartLeft);
      int x2 = end > m_nZoomEnd ? m_nRight : std::min(XOfTime(end), m_nRight);
      // A bar narrower than a pixel still draws one pixel wide.
      if (x1 == x2) x2 = x1 + 1;
      int& last = m_nLastBarEnd[size_t(c)];
      // A one-pixel gap after the row's previous bar is closed: previous end 200 and start 201
      // draw from 200.
      if (x1 > 0 && x1 == last + 1) --x1;
      last = x2;
      x2 = std::min(x2, m_nRight);
      // Row c spans y 76 + 18c to 84 + 18c: row 0 is 76..84, row 15 is 346..354.
      if (x1 < x2) out.push_back({c, src.marker, x1, x2, 76 + 18 * c, 84 + 18 * c});
    }
  }
  return out;
}

// Month and day are 0-based here and 1-based for DaysFromCivil.
int64_t DayStartTime(int year, int month, int day) { return DaysFromCivil(year, month + 1, day + 1) * kDaySeconds; }

DateTimeFields DateOfTime(int64_t t) {
  DateTimeFields f;
  // Times outside 0..INT32_MAX convert as 0.
  TimeToFields(t < 0 || t > INT32_MAX ? 0 : int32_t(t), &f);
  return f;
}

TimeLineModel::TimeLineModel(int year, int month, int day) : m_nYear(year), m_nMonth(month), m_nDay(day) {}

void TimeLineModel::SetCursorFromPlayState(const RemotePlayState& state) {
  if (state.Active()) SetCursorFromTime(int32_t(state.startTime));
}

void TimeLineModel::SetCursorFromTime(int64_t t) {
  if (t < 0 || t > INT32_MAX) t = 0;
  // The time of day is the remainder: 90061 gives 3661, 01:01:01.
  m_nCursor = int(t % kDaySeconds);
}

// 86400 is allowed; PlayStart treats it as the next day's 00:00:00.
void TimeLineModel::SetCursor(int secondsOfDay) { m_nCursor = std::clamp(secondsOfDay, 0, kDaySeconds); }

void TimeLineModel::OnTimeSelected(int, int hour, int minute, int second) {
  SetCursor(hour * 3600 + minute * 60 + second);
}

void TimeLineModel::StepCursor(int direction) {
  // One step moves one pixel's seconds, e.g. 300 s on the whole-day chart, then is clamped to the
  // day.
  SetCursor(m_nCursor + (direction < 0 ? -1 : 1) * m_chart.SecPerPixel());
}

std::string TimeLineModel::DateLabel(int dateFormat) const {
  return FormatDate(dateFormat, m_nYear, m_nMonth + 1, m_nDay + 1, " - ");
}

TimeLineModel::CursorPaint TimeLineModel::Paint() const {
  const int x = m_chart.XOfTime(m_nCursor);
  CursorPaint p;
  // Left of the window the bitmap is copied from the chart's left edge with no line. At or right
  // of Right both stay -1.
  if (x < kChartLeft) {
    p.copyFrom = kChartLeft;
  } else if (x < m_chart.Right()) {
    p.copyFrom = x;
    p.lineX = x;
  }
  return p;
}

uint32_t TimeLineModel::PlayStart() const {
  // The day start plus the cursor, held to the uint32_t range.
  return uint32_t(std::clamp<int64_t>(DayStart() + m_nCursor, 0, UINT32_MAX));
}

// Swatch k starts at x 11 + 69k, y 363; LegendTipText hit-tests a 36 x 8 box there.
LegendSwatch LegendRect(int k) { return {11 + 69 * k, 363}; }

uint32_t LegendTipText(int x, int y) {
  static constexpr uint32_t kTexts[6] = {5208, 5130, 5131, 5209, 5132, 5210};
  // Swatch 2 covers x 149..184, so a point there gives 5131.
  for (int k = 0; k < 6; ++k) {
    const LegendSwatch s = LegendRect(k);
    if (x >= s.x && x < s.x + 36 && y >= s.y && y < s.y + 8) return kTexts[k];
  }
  return 0;
}

}  // namespace vidarc
