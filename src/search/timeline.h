#pragma once
// The day chart of the time-line panels: 16 channel rows over the 24 hours of
// one day, a zoom window into the day chosen by dragging, the right button and
// the wheel, and the bars of the recordings. The remote and local time lines
// and the download time range share it; the download range's chart ends one
// pixel earlier. A cursor time of the remote and local time lines sits on top
// (TimeLineModel).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "search/paneltools.h"
#include "net/playstate.h"
#include "search/popuprequest.h"
#include "net/requests.h"
#include "net/searchrecords.h"
#include "util/timeconv.h"

namespace vidarc {

constexpr int kDaySeconds = 86400;
constexpr int kChartLeft = 113;
constexpr int kChartTop = 70;
constexpr int kChartBottom = 359;
constexpr int kTimeLineRight = 402;     // the remote and local time lines
constexpr int kTimeRangeRight = 401;    // the download time range
constexpr int kChartWidth = 288;        // pixels of the whole day at 300 seconds each
constexpr int kChartRows = 16;

// One recorded stretch to draw: the rows it covers (bit c = row c), its
// marker (0-5) and its times as recorder time.
struct BarSource {
  uint32_t rows = 0;
  int marker = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// The highest set bit among bits 5 down to 0, -1 when none is set.
int HighestTypeBit(uint8_t typeBits);

// The remote day records on the channels of the window's mask, drawn in the
// marker of their highest type bit. Records without a type bit, and records
// with a time of 2^31 or above, draw nothing.
std::vector<BarSource> BarSourcesFromDayRecords(std::span<const DayRecord> records, uint32_t windowMask);

// One bar: pixels x1 up to, not including, x2 of row `row`, y1..y2.
struct ChartBar {
  int row = 0;
  int marker = 0;
  int x1 = 0, x2 = 0;
  int y1 = 0, y2 = 0;
  bool operator==(const ChartBar&) const = default;
};

// The band that a drag draws, left and right x.
struct RubberBand {
  int left = 0, right = 0;
  bool operator==(const RubberBand&) const = default;
};

class TimeLineChart {
 public:
  explicit TimeLineChart(int right = kTimeLineRight);

  int Right() const { return m_nRight; }
  int ZoomStart() const { return m_nZoomStart; }
  int ZoomEnd() const { return m_nZoomEnd; }
  int SecPerPixel() const { return m_nSecPerPixel; }
  bool WholeDay() const { return m_nZoomStart == 0 && m_nZoomEnd == kDaySeconds; }

  // Seconds of the day <-> chart x (integer division, as the chart draws).
  int XOfTime(int64_t secondsOfDay) const;
  int TimeOfX(int x) const;
  int ClampX(int x) const;  // into the chart's columns
  // The hand cursor shows over the chart region.
  bool InCursorRegion(int x, int y) const;

  // Left button down: inside the chart a drag begins (true: capture the
  // mouse); outside nothing is dragged.
  bool PressLeft(int x, int y);
  // Mouse move: true when the popups close (no drag, or the button is not
  // held); with a drag and the button held the band follows x.
  bool MoveMouse(int x, bool leftHeld);
  // Left button up: a release where the drag began is a click at that time;
  // a drag that drew a band zooms in to it. Either way the band goes.
  struct Release {
    bool click = false;
    int time = 0;         // seconds of the day clicked
    bool zoomed = false;  // the window changed or the band went: redraw
  };
  Release ReleaseLeft(int x);
  // Right button up: zoom out; false when the whole day is shown already.
  bool ReleaseRight();
  // One wheel step: later for a positive delta, else earlier.
  void Wheel(int delta);

  std::optional<RubberBand> Band() const { return m_band; }
  std::array<std::string, 4> ScaleTexts() const;

  // The bars of one paint for the day starting at `dayStart`. Only stretches
  // that overlap that day draw, decided by the whole date; a bar is cut at
  // the chart's edges and joined to the bar before it in its row. The end of
  // each row's last bar is kept from paint to paint.
  std::vector<ChartBar> Bars(std::span<const BarSource> sources, int64_t dayStart);

 private:
  void ZoomIn(int a, int b, bool toRight);
  void ForgetDrag();

  int m_nRight;
  int m_nZoomStart = 0;
  int m_nZoomEnd = kDaySeconds;
  int m_nSecPerPixel = 300;
  int m_nDragStart = -1;
  int m_nDragEnd = -1;
  std::optional<RubberBand> m_band;
  std::array<int, kChartRows> m_nLastBarEnd{};
};

// The legend under the chart: swatch k (record type k) and the text its
// tooltip shows (0 where no swatch lies).
struct LegendSwatch {
  int x = 0, y = 0;
};
LegendSwatch LegendRect(int k);
uint32_t LegendTipText(int x, int y);

// Recorder time at 00:00:00 of a date (month 0-11, day 0-30).
int64_t DayStartTime(int year, int month, int day);
// The date of a recorder time, a negative one counting as 0.
DateTimeFields DateOfTime(int64_t t);

// The remote (and local) day time line: the chart with a cursor time.
class TimeLineModel {
 public:
  TimeLineModel(int year, int month, int day);

  TimeLineChart& Chart() { return m_chart; }
  const TimeLineChart& Chart() const { return m_chart; }
  int Year() const { return m_nYear; }
  int Month() const { return m_nMonth; }
  int Day() const { return m_nDay; }
  int64_t DayStart() const { return DayStartTime(m_nYear, m_nMonth, m_nDay); }

  // The cursor, in seconds of the day 0-86400.
  int Cursor() const { return m_nCursor; }
  // A running playback's start puts the cursor at its time of day.
  void SetCursorFromPlayState(const RemotePlayState& state);
  void SetCursorFromTime(int64_t t);
  // A click on the chart (from ReleaseLeft) or the time popup's answer.
  void SetCursor(int secondsOfDay);
  void OnTimeSelected(int kind, int hour, int minute, int second);
  // Left (-1) and Right (+1): one pixel's worth of seconds, within the day.
  void StepCursor(int direction);

  std::string TimeLabel() const { return FormatTimeLabel(m_nCursor); }
  std::string DateLabel(int dateFormat) const;
  TimePopupAsk TimePopup() const { return MakeTimePopupAsk(1, m_nCursor, 358); }

  // Where the chart bitmap is copied from (its left x, -1 none) and where
  // the cursor line is drawn (-1 none).
  struct CursorPaint {
    int copyFrom = -1;
    int lineX = -1;
  };
  CursorPaint Paint() const;

  // The recorder time at the cursor (24:00:00 is the next day's 00:00:00).
  uint32_t PlayStart() const;
  PlayRequestPlan PlayPlan(uint32_t windowMask) const { return PlanTimeLinePlay(windowMask, PlayStart()); }

 private:
  TimeLineChart m_chart;
  int m_nYear, m_nMonth, m_nDay;
  int m_nCursor = 0;
};

}  // namespace vidarc
