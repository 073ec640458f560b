/*
 * Drives the day time-line chart and the model around it through simulated mouse presses, drags,
 * right clicks, wheel steps and cursor calls, then checks the shown zoom window, the scale labels,
 * the bars drawn for day records and the play request built from the cursor. The cases show a
 * drawing area from x 113 to 401, 288 pixels, whose whole day is 86400 s at 300 s a pixel. Each
 * zoom starts from a fresh chart, so every window follows from the drags listed. The model is
 * built from a year, a zero-based month and a zero-based day: (2009, 2, 6) shows 7 March 2009.
 */
#include "search/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timegm.h"
namespace vidarc {
namespace {

// Seconds since midnight; for example Sec(23, 55) is 86100, the time at x 400, since (400 - 113) ×
// 300 = 86100.
int Sec(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

// A drag from x a to x b with the button held in between.
void Drag(TimeLineChart& c, int a, int b) {
  // y 200 is inside the chart's vertical range, so the press is accepted and the drag can zoom.
  ASSERT_TRUE(c.PressLeft(a, 200));
  // Moving with the button held stretches the rubber band; the release then zooms to it.
  c.MoveMouse(b, true);
  c.ReleaseLeft(b);
}

// The zoom state compared in the tests: first and last second shown and seconds per pixel.
struct Window { int start, end, spp; };
Window Of(const TimeLineChart& c) { return {c.ZoomStart(), c.ZoomEnd(), c.SecPerPixel()}; }
bool operator==(const Window& a, const Window& b) { return a.start == b.start && a.end == b.end && a.spp == b.spp; }
// Lets gtest print a mismatched window as "start-end @spp".
std::ostream& operator<<(std::ostream& o, const Window& w) { return o << w.start << "-" << w.end << " @" << w.spp; }

TEST(TimeLineClick, TimeOfTheClickedPixel) {
  struct Case { int press, release; int time; };
  // Each pixel covers 300 s of the whole day, so x 114 is 300 and x 401 is 86400. A release past
  // the right edge clamps to 401 and still counts as a click on that pixel. A release at 90 after
  // a press at 200 is not a click.
  for (Case c : {Case{113, 113, 0}, Case{114, 114, 300}, Case{400, 400, Sec(23, 55)}, Case{401, 401, 86400},
                 Case{401, 600, 86400}, Case{200, 90, -1}}) {
    TimeLineChart chart;
    ASSERT_TRUE(chart.PressLeft(c.press, 100));
    const TimeLineChart::Release r = chart.ReleaseLeft(c.release);
    if (c.time < 0) {
      EXPECT_FALSE(r.click) << c.press << "->" << c.release;
      continue;
    }
    EXPECT_TRUE(r.click) << c.press << "->" << c.release;
    EXPECT_EQ(r.time, c.time) << c.press << "->" << c.release;
  }
}

TEST(TimeLineClick, PressesOutsideTheChartDragNothing) {
  struct Case { int x, y; bool inside; };
  // The cases show that a press is taken for y from 70 to 359 and x from 113 to 401; a refused
  // press also makes the release report no click.
  for (Case c : {Case{112, 100, false}, Case{113, 70, true}, Case{401, 359, true}, Case{402, 100, false},
                 Case{200, 69, false}, Case{200, 360, false}}) {
    TimeLineChart chart;
    EXPECT_EQ(chart.PressLeft(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(chart.ReleaseLeft(c.x).click, c.inside) << c.x << "," << c.y;
  }
  TimeLineChart chart;
  // ReleaseLeft must cope with no press before it.
  EXPECT_FALSE(chart.ReleaseLeft(200).click) << "a release without a press";
}

TEST(TimeLineClick, HandCursorOverTheChartRegion) {
  TimeLineChart remote, range(kTimeRangeRight);
  EXPECT_TRUE(remote.InCursorRegion(113, 70));
  // The cursor region stops one row higher than the press region: y 358 is inside it, 359 is not.
  EXPECT_TRUE(remote.InCursorRegion(401, 358));
  EXPECT_FALSE(remote.InCursorRegion(402, 200));
  EXPECT_FALSE(remote.InCursorRegion(200, 359));
  EXPECT_FALSE(remote.InCursorRegion(112, 200));
  // A chart built with kTimeRangeRight ends at x 400, one pixel before the default chart, and
  // ClampX follows the same edge.
  EXPECT_TRUE(range.InCursorRegion(400, 200));
  EXPECT_FALSE(range.InCursorRegion(401, 200));
  EXPECT_EQ(range.ClampX(600), 400);
  EXPECT_EQ(remote.ClampX(600), 401);
  EXPECT_EQ(remote.ClampX(0), 113);
}

TEST(TimeLineMouse, MovesCloseThePopupsUnlessDragging) {
  TimeLineChart chart;
  // MoveMouse returns true when popups may be closed; with no press on the chart, even a held
  // button does not count as dragging.
  EXPECT_TRUE(chart.MoveMouse(200, false)) << "no drag";
  EXPECT_TRUE(chart.MoveMouse(200, true)) << "no drag, button held from elsewhere";
  EXPECT_FALSE(chart.Band().has_value());
  ASSERT_TRUE(chart.PressLeft(250, 100));
  EXPECT_FALSE(chart.MoveMouse(230, true));
  // The band is stored lowest x first, whichever way the mouse moved.
  EXPECT_EQ(chart.Band(), (RubberBand{230, 250}));
  EXPECT_FALSE(chart.MoveMouse(900, true));
  // Moving to 900 clamps the band's end to the chart edge at 401.
  EXPECT_EQ(chart.Band(), (RubberBand{250, 401})) << "clamped to the chart";
  EXPECT_TRUE(chart.MoveMouse(300, false)) << "button no longer held";
}

// Each case zooms in from the whole day through the drags listed.
TEST(TimeLineZoomIn, DragsToWindows) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drags;
    Window want;
  };
  // Traces at the whole day: 200 to 203 is (87 × 300) to (90 × 300), 26100 to 27000. A 600 s span
  // gives 2 s a pixel. A 2 s band at that scale widens to 288 s at 1 s a pixel, the smallest
  // window, so a further drag changes nothing. A 500 s band, 85850 to 86350, gets 2 s a pixel and
  // so 576 s. A rightwards drag keeps the start and is pushed back from the day's end; a leftwards
  // drag keeps the end. A 175 s band at the day's start becomes 0 to 288 whichever way it was
  // dragged.
  const std::vector<Case> cases = {
      {"3 pixels at 300 s", {{200, 203}}, {26100, 27000, 3}},
      {"leftwards the same", {{203, 200}}, {26100, 27000, 3}},
      {"600 s", {{113, 115}}, {0, 600, 2}},
      {"1 pixel at 2 s: 288 s at 1 s", {{113, 115}, {200, 201}}, {174, 462, 1}},
      {"at 288 s a drag no longer zooms", {{113, 115}, {200, 201}, {150, 300}}, {174, 462, 1}},
      {"500 s ending at 86350, rightwards", {{377, 401}, {379, 399}}, {85824, 86400, 2}},
      {"500 s ending at 86350, leftwards", {{377, 401}, {399, 379}}, {85774, 86350, 2}},
      {"175 s leftwards from the start of the day", {{113, 137}, {120, 113}}, {0, 288, 1}},
      {"175 s rightwards", {{113, 137}, {113, 120}}, {0, 288, 1}},
      {"the whole day", {{113, 401}}, {0, 86400, 300}},
  };
  for (const Case& c : cases) {
    TimeLineChart chart;
    for (auto [a, b] : c.drags) Drag(chart, a, b);
    EXPECT_EQ(Of(chart), c.want) << c.name;
    // Every completed drag clears the band, whether or not it zoomed.
    EXPECT_FALSE(chart.Band().has_value()) << c.name;
  }
}

TEST(TimeLineZoomIn, ReleaseWithoutABandDoesNotZoom) {
  TimeLineChart chart;
  ASSERT_TRUE(chart.PressLeft(200, 100));
  // Without a MoveMouse the press left no band, so a release on another pixel neither clicks nor
  // zooms.
  const TimeLineChart::Release r = chart.ReleaseLeft(260);
  EXPECT_FALSE(r.click);
  EXPECT_FALSE(r.zoomed);
  EXPECT_TRUE(chart.WholeDay());
}

TEST(TimeLineZoomOut, RightButtonWidensAndShifts) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drags;
    Window want;
  };
  // A right click doubles the span about its centre, and a window that would leave the day is
  // pushed back inside it. For example 174 to 462, centre 318, becomes 30 to 606. 79200 to 86400
  // would become 75600 to 90000 and so moves back to 72000 to 86400, at 14400 / 288 = 50 s a
  // pixel.
  const std::vector<Case> cases = {
      {"0-288 to 0-576", {{113, 137}, {120, 113}}, {0, 576, 2}},
      {"174-462 to 30-606", {{113, 115}, {200, 201}}, {30, 606, 2}},
      {"85824-86400 against the end of the day", {{377, 401}, {379, 399}}, {85248, 86400, 4}},
      {"26100-27000", {{200, 203}}, {25650, 27450, 6}},
      {"79200-86400", {{377, 401}}, {72000, 86400, 50}},
  };
  for (const Case& c : cases) {
    TimeLineChart chart;
    for (auto [a, b] : c.drags) Drag(chart, a, b);
    // ReleaseRight returns whether the window changed, which each zoomed case needs.
    ASSERT_TRUE(chart.ReleaseRight()) << c.name;
    EXPECT_EQ(Of(chart), c.want) << c.name;
  }
}

TEST(TimeLineZoomOut, EndsAtTheWholeDay) {
  TimeLineChart chart;
  // At the whole day there is nothing left to widen, so the right click reports no change.
  EXPECT_FALSE(chart.ReleaseRight()) << "the whole day is shown";
  Drag(chart, 113, 137);
  Drag(chart, 120, 113);
  // The count bounds the loop, so a ReleaseRight that never returned false fails the test instead
  // of hanging it.
  int steps = 0;
  while (chart.ReleaseRight()) ASSERT_LT(++steps, 20);
  EXPECT_EQ(Of(chart), (Window{0, 86400, 300}));
}

TEST(TimeLineWheel, StepsOnePixelWithinTheDay) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drags;
    int delta;
    Window want;
  };
  // A wheel step moves the window by its own seconds per pixel whatever the delta's size. A
  // positive delta moves later; zero or negative moves earlier, so 26100 at 3 s a pixel becomes
  // 26097. A window already against either end of the day, or showing all of it, stays put.
  const std::vector<Case> cases = {
      {"whole day later", {}, 120, {0, 86400, 300}},
      {"whole day earlier", {}, -120, {0, 86400, 300}},
      {"later", {{113, 115}, {200, 201}}, 120, {175, 463, 1}},
      {"earlier", {{113, 115}, {200, 201}}, -1, {173, 461, 1}},
      {"zero is earlier", {{200, 203}}, 0, {26097, 26997, 3}},
      {"against the end", {{377, 401}, {379, 399}}, 1, {85824, 86400, 2}},
      {"against the start", {{113, 137}, {120, 113}}, -1, {0, 288, 1}},
  };
  for (const Case& c : cases) {
    TimeLineChart chart;
    for (auto [a, b] : c.drags) Drag(chart, a, b);
    chart.Wheel(c.delta);
    EXPECT_EQ(Of(chart), c.want) << c.name;
  }
}

TEST(TimeLineWheel, ForgetsTheBand) {
  TimeLineChart chart;
  ASSERT_TRUE(chart.PressLeft(200, 100));
  chart.MoveMouse(220, true);
  ASSERT_TRUE(chart.Band().has_value());
  // A wheel step also drops an unfinished rubber band.
  chart.Wheel(1);
  EXPECT_FALSE(chart.Band().has_value());
}

TEST(TimeLineScale, FourLabels) {
  struct Case { std::vector<std::pair<int, int>> drags; std::array<std::string, 4> want; };
  // Labels step 72 pixels, a quarter of 288, so at 3 s a pixel they are 216 s apart: 26100, 26316
  // and so on. Hours are not padded, and zero seconds or zero minutes and seconds are left off.
  const std::vector<Case> cases = {
      {{}, {"0", "6", "12", "18"}},
      {{{200, 203}}, {"7:15", "7:18:36", "7:22:12", "7:25:48"}},
      {{{113, 115}, {200, 201}}, {"0:2:54", "0:4:6", "0:5:18", "0:6:30"}},
      {{{377, 401}}, {"22", "22:30", "23", "23:30"}},
  };
  for (const Case& c : cases) {
    TimeLineChart chart;
    for (auto [a, b] : c.drags) Drag(chart, a, b);
    EXPECT_EQ(chart.ScaleTexts(), c.want);
  }
}

TEST(TimeLineBars, HighestTypeBit) {
  struct Case { uint8_t bits; int marker; };
  // Only the low six type bits count: 0xC0 has no marker and 0xC2 uses bit 1.
  for (Case c : {Case{0x00, -1}, Case{0x01, 0}, Case{0x05, 2}, Case{0x20, 5}, Case{0x3F, 5}, Case{0xC0, -1},
                 Case{0xC2, 1}}) {
    EXPECT_EQ(HighestTypeBit(c.bits), c.marker) << int(c.bits);
  }
}

// Builds a day record; the 64-bit times are cut to the record's unsigned 32-bit fields.
DayRecord Rec(uint32_t mask, uint8_t type, int64_t start, int64_t end) {
  DayRecord r;
  r.channelMask = mask;
  r.typeBits = type;
  r.start = uint32_t(start);
  r.end = uint32_t(end);
  return r;
}

// Bars of one record on the shown day, 7 March 2009, at the whole day.
TEST(TimeLineBars, OneRecordOnTheShownDay) {
  const int64_t D = Utc(2009, 3, 7);
  struct Case {
    const char* name;
    DayRecord rec;
    uint32_t windowMask;
    std::vector<ChartBar> want;
  };
  // A channel's row sets the bar's vertical place, 18 pixels a row with 8-pixel bars from y 76.
  // Its marker is the highest type bit.
  auto Bar = [](int row, int marker, int x1, int x2) { return ChartBar{row, marker, x1, x2, 76 + 18 * row, 84 + 18 * row}; };
  // At 300 s a pixel, 10:00 is 113 + 120 = 233 and 06:00 is 113 + 72 = 185. The cases show that a
  // record shown on this day must overlap the same year, month and day. A record that only touches
  // the day's first midnight, or lasts under a pixel, still draws one pixel. Only channel rows 0
  // to 15 that are also in the window mask get bars, and a start or end with the top bit set draws
  // nothing.
  const std::vector<Case> cases = {
      {"23:00 the day before to 01:00", Rec(1, 1, D - 3600, D + 3600), 0xFFFF, {Bar(0, 0, 113, 125)}},
      {"22:00 to 02:00 the next day", Rec(1, 1, D + Sec(22, 0), D + 86400 + Sec(2, 0)), 0xFFFF, {Bar(0, 0, 377, 400)}},
      {"a whole month around it", Rec(2, 8, Utc(2009, 2, 20), Utc(2009, 3, 20)), 0xFFFF, {Bar(1, 3, 113, 400)}},
      {"same day of an earlier month", Rec(1, 1, Utc(2009, 2, 7, 10), Utc(2009, 2, 7, 11)), 0xFFFF, {}},
      {"same day of an earlier year", Rec(1, 1, Utc(2008, 3, 7, 10), Utc(2008, 3, 7, 11)), 0xFFFF, {}},
      {"the whole day before", Rec(1, 1, D - 86400, D - 1), 0xFFFF, {}},
      {"the next day", Rec(1, 1, D + 86400, D + 86400 + 60), 0xFFFF, {}},
      {"ending at midnight that begins the day", Rec(1, 1, D - 60, D), 0xFFFF, {Bar(0, 0, 113, 114)}},
      {"type bits 0x05 in marker 2", Rec(4, 0x05, D + Sec(10, 0), D + Sec(11, 0)), 0xFFFF, {Bar(2, 2, 233, 245)}},
      {"no type bit", Rec(1, 0xC0, D + Sec(10, 0), D + Sec(11, 0)), 0xFFFF, {}},
      {"channels outside the window's mask", Rec(0x12, 1, D + Sec(10, 0), D + Sec(11, 0)), 0x2,
       {Bar(1, 0, 233, 245)}},
      {"channel bits above 16", Rec(0xFFFF0000u, 1, D + Sec(10, 0), D + Sec(11, 0)), 0xFFFFFFFFu, {}},
      {"under one pixel", Rec(8, 1, D + Sec(10, 0), D + Sec(10, 4)), 0xFFFF, {Bar(3, 0, 233, 234)}},
      {"a start of 2^31", Rec(1, 1, 0x80000000u, D + Sec(1, 0)), 0xFFFF, {}},
      {"an end of 2^31 or above", Rec(1, 1, D + Sec(1, 0), 0xFFFFFFFFu), 0xFFFF, {}},
      {"rows 0 and 15", Rec(0x8001, 2, D + Sec(6, 0), D + Sec(12, 0)), 0xFFFF, {Bar(0, 1, 185, 257), Bar(15, 1, 185, 257)}},
  };
  for (const Case& c : cases) {
    TimeLineChart chart;
    const DayRecord recs[] = {c.rec};
    // The shown day's midnight D sets where each record's times fall on the chart.
    EXPECT_EQ(chart.Bars(BarSourcesFromDayRecords(recs, c.windowMask), D), c.want) << c.name;
  }
}

TEST(TimeLineBars, AdjacentBarsJoin) {
  const int64_t D = Utc(2009, 3, 7);
  const DayRecord recs[] = {Rec(1, 1, D + Sec(10, 0), D + Sec(10, 5)), Rec(1, 2, D + Sec(10, 10), D + Sec(10, 20)),
                            Rec(1, 1, D + Sec(12, 0), D + Sec(12, 30))};
  TimeLineChart chart;
  // Window mask 1 keeps the bars on row 0, so the three records can meet.
  const auto bars = chart.Bars(BarSourcesFromDayRecords(recs, 1), D);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].x1, 233);
  EXPECT_EQ(bars[0].x2, 234);
  EXPECT_EQ(bars[1].x1, 234) << "moved one pixel left to meet the bar before";
  EXPECT_EQ(bars[1].x2, 237);
  // 12:00 is 113 + 144 = 257, far from the bar ending at 237, so it keeps its own start.
  EXPECT_EQ(bars[2].x1, 257) << "a gap stays a gap";
}

TEST(TimeLineBars, CutAtTheZoomWindow) {
  const int64_t D = Utc(2009, 3, 7);
  TimeLineChart chart;
  Drag(chart, 200, 203);  // 26100-27000 at 3 s
  struct Case { const char* name; int from, to; int x1, x2; };
  // In the window 26100 to 27000 at 3 s a pixel, 25200 to 26400 runs from the left edge to 113 +
  // 300 / 3 = 213, and 26940 starts at 113 + 840 / 3 = 393. A record must overlap the window to be
  // drawn.
  for (Case c : {Case{"before into it", 25200, 26400, 113, 213}, Case{"into it and after", 26940, 28800, 393, 402},
                 Case{"around it", 20000, 30000, 113, 402}, Case{"ending just before it", 25000, 26099, -1, -1},
                 Case{"after it", 27100, 27200, -1, -1}}) {
    // Each case works on a copy of the zoomed chart, so no case sees state left by an earlier Bars
    // call.
    TimeLineChart fresh = chart;
    const DayRecord recs[] = {Rec(1, 1, D + c.from, D + c.to)};
    const auto bars = fresh.Bars(BarSourcesFromDayRecords(recs, 1), D);
    if (c.x1 < 0) {
      EXPECT_TRUE(bars.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(bars.size(), 1u) << c.name;
    EXPECT_EQ(bars[0].x1, c.x1) << c.name;
    EXPECT_EQ(bars[0].x2, c.x2) << c.name;
  }
}

TEST(TimeLineBars, DownloadRangeChartEndsAPixelEarlier) {
  const int64_t D = Utc(2009, 3, 7);
  TimeLineChart chart(kTimeRangeRight);
  Drag(chart, 200, 203);
  const DayRecord recs[] = {Rec(1, 1, D + 26940, D + 28800)};
  const auto bars = chart.Bars(BarSourcesFromDayRecords(recs, 1), D);
  ASSERT_EQ(bars.size(), 1u);
  // Same record and window as "into it and after" above, but the kTimeRangeRight chart ends the
  // bar at 401, not 402.
  EXPECT_EQ(bars[0].x2, 401);
}

TEST(TimeLineModel, CursorKeysStayWithinTheDay) {
  struct Case { int cursor; std::vector<std::pair<int, int>> drags; int direction; int want; };
  // The cursor stays between 0 and 86400. The step is 5 s at the whole day, from 10:00 to
  // 10:00:05, and 3 s in the window zoomed to 3 s a pixel.
  for (Case c : {Case{Sec(23, 59, 59), {}, +1, 86400}, Case{86400, {}, +1, 86400}, Case{Sec(0, 1), {}, -1, 0},
                 Case{Sec(10, 0), {{200, 203}}, -1, Sec(9, 59, 57)}, Case{Sec(10, 0), {}, +1, Sec(10, 5)}}) {
    TimeLineModel tl(2009, 2, 6);
    // The model's chart is zoomed first, so the cursor step sees its scale.
    for (auto [a, b] : c.drags) Drag(tl.Chart(), a, b);
    tl.SetCursor(c.cursor);
    tl.StepCursor(c.direction);
    EXPECT_EQ(tl.Cursor(), c.want) << c.cursor;
  }
  TimeLineModel tl(2009, 2, 6);
  tl.SetCursor(Sec(23, 59, 59));
  tl.StepCursor(+1);
  // 86400 is labelled 24 : 00 : 00, not 0 : 00 : 00 of the next day.
  EXPECT_EQ(tl.TimeLabel(), "24 : 00 : 00");
}

TEST(TimeLineModel, FirstCursorFromARunningPlayback) {
  TimeLineModel tl(2009, 2, 6);
  RemotePlayState rp;
  rp.startTime = uint32_t(Utc(2009, 3, 7, 13, 14, 15));
  tl.SetCursorFromPlayState(rp);
  // With active still 0 the play state is ignored and the cursor keeps its value.
  EXPECT_EQ(tl.Cursor(), 0) << "an empty state leaves the cursor";
  rp.active = 1;
  tl.SetCursorFromPlayState(rp);
  // A running playback puts the cursor at its start's time of day on the shown day, 13:14:15.
  EXPECT_EQ(tl.Cursor(), Sec(13, 14, 15));
  EXPECT_EQ(tl.TimeLabel(), "13 : 14 : 15");
  // A start with the top bit set reads as a negative time and puts the cursor at 0.
  rp.startTime = 0x80000010u;  // negative as a time value: 0
  tl.SetCursorFromPlayState(rp);
  EXPECT_EQ(tl.Cursor(), 0);
}

TEST(TimeLineModel, DateLabelByDateSetting) {
  TimeLineModel tl(2009, 2, 6);
  // The setting picks only the field order: year first, month first or day first.
  EXPECT_EQ(tl.DateLabel(0), "2009 - 03 - 07");
  EXPECT_EQ(tl.DateLabel(1), "03 - 07 - 2009");
  EXPECT_EQ(tl.DateLabel(2), "07 - 03 - 2009");
}

TEST(TimeLineModel, TimePopupAndItsAnswer) {
  TimeLineModel tl(2009, 2, 6);
  tl.SetCursor(Sec(8, 9, 10));
  const TimePopupAsk ask = tl.TimePopup();
  EXPECT_EQ(ask.kind, 1);
  EXPECT_EQ(ask.request.nCount, 3);
  // The popup gets the cursor's hours, minutes and seconds in that order.
  EXPECT_EQ(ask.request.nValue, (std::array<int, 3>{8, 9, 10}));
  EXPECT_EQ(ask.request.nWidth, 358);
  // Choosing a time in the popup moves the cursor and its label with it.
  tl.OnTimeSelected(1, 17, 45, 30);
  EXPECT_EQ(tl.Cursor(), Sec(17, 45, 30));
  EXPECT_EQ(tl.TimeLabel(), "17 : 45 : 30");
}

TEST(TimeLineModel, CursorLineAndChartCopy) {
  struct Case { std::vector<std::pair<int, int>> drags; int cursor; int copyFrom, lineX; };
  // At the whole day the cursor's x is 113 + cursor / 300: 12:00 is 257. With the chart zoomed to
  // 26100 to 27000, a cursor outside the window gets lineX -1, while copyFrom is 113 for cursor 0
  // and -1 for 86400.
  for (Case c : {Case{{}, 0, 113, 113}, Case{{}, 86400, 401, 401}, Case{{}, Sec(12, 0), 257, 257},
                 Case{{{200, 203}}, 0, 113, -1}, Case{{{200, 203}}, 86400, -1, -1}}) {
    TimeLineModel tl(2009, 2, 6);
    for (auto [a, b] : c.drags) Drag(tl.Chart(), a, b);
    tl.SetCursor(c.cursor);
    EXPECT_EQ(tl.Paint().copyFrom, c.copyFrom) << c.cursor;
    EXPECT_EQ(tl.Paint().lineX, c.lineX) << c.cursor;
  }
}

TEST(TimeLineModel, PlayStartsAtTheShownDayAndCursor) {
  TimeLineModel tl(2009, 2, 6);
  tl.SetCursor(Sec(10, 30, 15));
  // The play start is the shown day's midnight plus the cursor's seconds.
  EXPECT_EQ(int64_t(tl.PlayStart()), Utc(2009, 3, 7, 10, 30, 15));
  const PlayRequestPlan p = tl.PlayPlan(0xF);
  EXPECT_EQ(p.command, PLAY_ON_REQ);
  EXPECT_EQ(p.body.start, tl.PlayStart());
  // A time-line play from the model asks for no event type.
  EXPECT_EQ(p.body.typeMask, 0);
  tl.SetCursor(86400);
  EXPECT_EQ(int64_t(tl.PlayStart()), Utc(2009, 3, 8)) << "24:00:00 is the next day";
  TimeLineModel leap(2008, 1, 28);
  leap.SetCursor(86400);
  // Zero-based (2008, 1, 28) is 29 February 2008, so 24:00:00 is the start of 1 March.
  EXPECT_EQ(int64_t(leap.PlayStart()), Utc(2008, 3, 1));
}

TEST(TimeLineModel, ReopenedOnThePlayedDay) {
  const DateTimeFields f = DateOfTime(Utc(2009, 12, 31, 23, 59, 59));
  EXPECT_EQ(f.year, 2009);
  // Month and day come back zero-based: 31 December is month 11, day 30.
  EXPECT_EQ(f.month, 11);
  EXPECT_EQ(f.day, 30);
  const DateTimeFields z = DateOfTime(-5);
  // A negative time is treated as 1 January 1970, day 0.
  EXPECT_EQ(z.year, 1970);
  EXPECT_EQ(z.day, 0);
  // DayStartTime takes the same zero-based month and day that DateOfTime returns.
  EXPECT_EQ(DayStartTime(2009, 11, 30), Utc(2009, 12, 31));
}

}  // namespace
}  // namespace vidarc
