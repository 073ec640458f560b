/*
 * Exercises the window-free geometry and models behind setup popups. PlacePopup positions a popup
 * against an anchor, a click and a screen. PlanPickList and its helpers lay out and hit-test pick
 * lists, and ParseDecimal with NumberEntryModel validate typed numbers. SliderBoxModel and
 * PlanSliderBox step, clamp and lay out sliders. Every case feeds plain numbers and compares the
 * returned rects, points, rows or values.
 */
#include "setup/frame/setuppopups.h"

#include <gtest/gtest.h>

namespace vidarc {
namespace {

TEST(PopupGeometry, CentredUnderTheClickAndKeptOnScreen) {
  struct Case {
    PopupRect anchor;
    PopupPoint click;
    int w, h;
    PopupPoint want;
  };
  const PopupRect screen{0, 0, 1920, 1080};
  // Worked: x = 500 + 40 − 160 / 2 = 461 and y = 300 + 7 + 1 = 308. Width 161 halves to 80, giving
  // 461 again. The right case clamps to 1920 − 220 = 1700, the bottom to 1080 − 94 = 986, and a
  // left result below 0 to 0. A popup larger than the screen goes to its corner.
  const Case cases[] = {
      {{500, 300, 155, 14}, {40, 7}, 160, 94, {461, 308}},   // centred, one pixel below
      {{500, 300, 155, 14}, {40, 7}, 161, 94, {461, 308}},   // w / 2 truncated
      {{0, 300, 60, 14}, {5, 5}, 220, 73, {0, 306}},          // off the left edge: moved right
      {{1880, 300, 40, 14}, {30, 5}, 220, 73, {1700, 306}},   // off the right edge
      {{500, 1060, 155, 14}, {40, 7}, 160, 94, {461, 986}},   // off the bottom: moved up
      {{500, 300, 155, 14}, {40, 7}, 2000, 1200, {0, 0}},     // larger than the screen
  };
  for (const Case& c : cases) EXPECT_EQ(PlacePopup(c.anchor, c.click, c.w, c.h, screen), c.want);
  // A screen that does not start at the origin.
  EXPECT_EQ(PlacePopup({1900, 10, 20, 14}, {10, 0}, 100, 31, {1920, 0, 1280, 1024}), (PopupPoint{1920, 11}));
}

TEST(PickList, LayoutByCountWidthAndGrid) {
  struct Case {
    int count, width;
    bool grid;
    int rows, visibleRows, windowHeight;
  };
  // Height is 10 + 21 × visibleRows (31, 52, 73, 661). Visible rows stop at 31, or 8 in the wide
  // grid. Counts clamp to 1–100, so 0 and −5 give one row and 250 gives 100. A grid holds 4 per
  // row: 5 entries take 2 rows and 100 take 25.
  const Case cases[] = {
      {4, 163, true, 1, 1, 31},   {5, 163, true, 2, 2, 52},      {3, 150, false, 3, 3, 73},
      {31, 80, false, 31, 31, 661}, {32, 80, false, 32, 31, 661}, {64, 140, false, 64, 31, 661},
      {0, 80, false, 1, 1, 31},   {-5, 80, false, 1, 1, 31},     {250, 80, false, 100, 31, 661},
      {30, 700, true, 8, 8, 178}, {100, 700, true, 25, 8, 178},
  };
  for (const Case& c : cases) {
    const PickListLayout l = PlanPickList(c.count, c.width, c.grid);
    EXPECT_EQ(l.rows, c.rows) << c.count;
    EXPECT_EQ(l.visibleRows, c.visibleRows) << c.count;
    EXPECT_EQ(l.windowHeight, c.windowHeight) << c.count;
    EXPECT_EQ(l.Scrolls(), c.rows > c.visibleRows) << c.count;
  }
  EXPECT_EQ(ClampPickCount(0), 1);
  EXPECT_EQ(ClampPickCount(100), 100);
  EXPECT_EQ(ClampPickCount(101), 100);
}

TEST(PickList, LabelAndBandPlaces) {
  const PickListLayout one = PlanPickList(3, 150, false);
  // List labels sit at y 9 + 21 × row; the band of row 1 starts at y 26 and spans the width less
  // 10.
  EXPECT_EQ(PickLabelRect(one, 0), (PopupRect{37, 9, 93, 14}));
  EXPECT_EQ(PickLabelRect(one, 2), (PopupRect{37, 51, 93, 14}));
  EXPECT_EQ(PickBandRect(one, 1), (PopupRect{5, 26, 140, 21}));
  const PickListLayout grid = PlanPickList(5, 163, true);  // cells (163 - 13) / 4 = 37 wide
  // Grid labels step 38 across (13 for column 0, 127 for column 3) and 21 down; band 1 starts at
  // 43, 38 after band 0.
  EXPECT_EQ(PickLabelRect(grid, 0), (PopupRect{13, 9, 21, 14}));
  EXPECT_EQ(PickLabelRect(grid, 3), (PopupRect{127, 9, 21, 14}));
  EXPECT_EQ(PickLabelRect(grid, 4), (PopupRect{13, 30, 21, 14}));
  EXPECT_EQ(PickBandRect(grid, 1), (PopupRect{43, 5, 37, 21}));
}

TEST(PickList, LongListsScrollOverEveryEntry) {
  const PickListLayout l = PlanPickList(64, 140, false);
  // PickEntryAt takes the first shown row and a visible row, or a grid cell; rows outside 0–30
  // give −1.
  EXPECT_EQ(PickEntryAt(l, 0, 0), 0);
  EXPECT_EQ(PickEntryAt(l, 0, 30), 30);
  EXPECT_EQ(PickEntryAt(l, 0, 31), -1);
  // The first row is clamped to 64 − 31 = 33, so asking for 50 still maps visible row 30 to entry
  // 63.
  EXPECT_EQ(PickEntryAt(l, 33, 30), 63);      // the last entry can be shown
  EXPECT_EQ(PickEntryAt(l, 50, 30), 63);      // scrolling stops there
  EXPECT_EQ(ClampFirstRow(l, 50), 33);
  EXPECT_EQ(ClampFirstRow(l, -2), 0);
  EXPECT_EQ(PickEntryAt(l, 0, -1), -1);
  const PickListLayout g = PlanPickList(38, 700, true);  // 10 rows, the last with 2
  // Grid: first row 2 is entry 8; cell 29 gives 8 + 29 = 37. Cell 30 would be entry 38, past the
  // 38 entries, and cell 32 is past the 8 × 4 visible cells.
  EXPECT_EQ(PickEntryAt(g, 2, 0), 8);
  EXPECT_EQ(PickEntryAt(g, 2, 29), 37);
  EXPECT_EQ(PickEntryAt(g, 2, 30), -1);       // no text in that cell
  EXPECT_EQ(PickEntryAt(g, 2, 32), -1);       // below the visible rows
  const PickListLayout shortList = PlanPickList(3, 150, false);
  // A list that does not scroll clamps any first row to 0.
  EXPECT_EQ(PickEntryAt(shortList, 5, 2), 2);
  EXPECT_EQ(PickEntryAt(shortList, 0, 3), -1);
}

TEST(NumberEntry, CheckedParse) {
  struct Case {
    const char* text;
    bool number;
    long long value;
  };
  // Only an optional single sign followed by digits is accepted, with no spaces or point; values
  // past the long long range fail, while the largest one is still read.
  const Case cases[] = {
      {"0", true, 0},      {"55", true, 55},     {"-7", true, -7},  {"+12", true, 12},
      {"", false, 0},      {"-", false, 0},      {"+", false, 0},   {"12a", false, 0},
      {"a12", false, 0},   {" 12", false, 0},    {"12 ", false, 0}, {"+-3", false, 0},
      {"1.5", false, 0},   {"99999999999999999999", false, 0},
      {"9223372036854775807", true, 9223372036854775807LL},
  };
  for (const Case& c : cases) {
    long long v = 0;
    EXPECT_EQ(ParseDecimal(c.text, v), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberEntry, OnlyNumbersWithinRangeStay) {
  // Range 1–999; a start value outside it is replaced by the minimum.
  NumberEntryModel m(1, 999, "0");  // opened out of range: shows the minimum
  EXPECT_EQ(m.Text(), "1");
  struct Step {
    const char* typed;
    const char* shown;
    int value;
  };
  // OnTextChanged returns the text to show: typed text that parses and lies in range replaces it,
  // anything else leaves the last accepted text. For example, "5555" or "4294967297" leaves "555"
  // or "999"; large values are never wrapped. Finish returns that last accepted value.
  const Step steps[] = {
      {"5", "5", 5},       {"55", "55", 55},      {"555", "555", 555},  {"5555", "555", 555},
      {"", "555", 555},    {"abc", "555", 555},   {"-3", "555", 555},   {"1000", "555", 555},
      {"999", "999", 999}, {"4294967297", "999", 999}, {"99999999999999999999999", "999", 999},
      {"1", "1", 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(m.OnTextChanged(s.typed), s.shown) << s.typed;
    EXPECT_EQ(m.Finish(), s.value) << s.typed;
  }
}

TEST(NumberEntry, EachEntryKeepsItsOwnLastValue) {
  NumberEntryModel first(1, 99999, "5000");
  EXPECT_EQ(first.Finish(), 5000);
  NumberEntryModel second(1, 999, "20");
  // Each model keeps its own value: the second starts from 20 and refuses 1200 without touching
  // the first.
  EXPECT_EQ(second.OnTextChanged("1200"), "20");
  EXPECT_EQ(second.Finish(), 20);
  // The edit is inset 5 on each side: width 100 gives 90, and a 21-high edit fits a 31-high box.
  EXPECT_EQ(NumberEntryEditRect(100), (PopupRect{5, 5, 90, 21}));
  EXPECT_EQ(NumberEntryHeight(), 31);
}

TEST(SliderBox, StepsStopAtTheEnds) {
  struct Case {
    std::array<int, 3> values;
    int downs, ups;
    int result;
  };
  // The values are current, minimum and maximum. Steps move by one and stop at the ends, so 60 ups
  // from 50 stop at 99. An out-of-range value first shows clamped: 500 shows as 99 and one down
  // gives 98, while 0 shows as 1 and one up gives 2.
  const Case cases[] = {
      {{10, 10, 240}, 1, 0, 10},   // "-" at the minimum keeps it
      {{240, 10, 240}, 0, 1, 240}, // "+" at the maximum keeps it
      {{50, 1, 99}, 3, 0, 47},
      {{50, 1, 99}, 0, 60, 99},
      {{500, 1, 99}, 1, 0, 98},    // out of range: steps from where the trackbar shows it
      {{0, 1, 99}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SliderBoxModel m(false, 1, c.values);
    for (int i = 0; i < c.downs; ++i) m.StepDown();
    for (int i = 0; i < c.ups; ++i) m.StepUp();
    const auto r = m.Finish();
    EXPECT_EQ(r[0], c.result) << c.values[0];
    // Minimum and maximum come back unchanged.
    EXPECT_EQ(r[1], c.values[1]);
    EXPECT_EQ(r[2], c.values[2]);
  }
}

TEST(SliderBox, SingleModeRangeAndMoves) {
  SliderBoxModel m(false, 3, {30, 10, 240});
  // Single mode has one row whatever count is passed; its range is values[1]–values[2], and Move
  // clamps to it.
  EXPECT_EQ(m.Rows(), 1);
  EXPECT_EQ(m.RangeOf(0), (SliderRange{10, 240}));
  m.Move(0, 5);
  EXPECT_EQ(m.Finish()[0], 10);
  m.Move(0, 300);
  EXPECT_EQ(m.Finish()[0], 240);
  m.Move(1, 50);  // no such row
  EXPECT_EQ(m.Finish()[1], 10);
}

TEST(SliderBox, TimeModeRowsDeliverWhatWasMovedOnly) {
  // Two rows: hour and minute; the third value comes back unchanged.
  SliderBoxModel two(true, 2, {30, 15, 44});
  EXPECT_EQ(two.RangeOf(0), (SliderRange{0, 23}));
  EXPECT_EQ(two.RangeOf(1), (SliderRange{0, 59}));
  EXPECT_EQ(two.RangeOf(2), (SliderRange{}));
  // Position clamps for the trackbar, but Finish hands back an unmoved row as it came, so only
  // rows that were moved take a trackbar value.
  EXPECT_EQ(two.Position(0), 23);  // an hour of 30 shows as 23 ...
  EXPECT_EQ(two.Finish(), (std::array<int, 3>{30, 15, 44}));  // ... and goes back as 30
  two.Move(1, 70);
  EXPECT_EQ(two.Finish(), (std::array<int, 3>{30, 59, 44}));
  two.Move(0, 7);
  EXPECT_EQ(two.Finish(), (std::array<int, 3>{7, 59, 44}));
  two.StepUp();  // no "+" in time mode
  EXPECT_EQ(two.Finish()[0], 7);
  SliderBoxModel three(true, 3, {7, 5, 0});
  three.Move(2, 59);
  // The third row, 0–59, exists only with a count of 3.
  EXPECT_EQ(three.Finish(), (std::array<int, 3>{7, 5, 59}));
}

TEST(SliderBox, Layout) {
  const SliderBoxLayout t = PlanSliderBox(true, 3);
  // Time mode stacks rows 21 apart: height 10 + 3 × 21 = 73, and trackbar row 2 at y 10 + 2 × 21 =
  // 52. Single mode is one row high with minus and plus buttons around the trackbar.
  EXPECT_EQ(t.windowHeight, 73);
  EXPECT_EQ(t.trackbar[2], (PopupRect{110, 52, 190, 9}));
  EXPECT_EQ(t.valueLabel[1], (PopupRect{313, 30, 32, 14}));
  EXPECT_EQ(t.caption[0], (PopupRect{18, 9, 44, 14}));
  const SliderBoxLayout s = PlanSliderBox(false, 3);
  EXPECT_EQ(s.windowHeight, 31);
  EXPECT_EQ(s.trackbar[0], (PopupRect{40, 10, 190, 9}));
  EXPECT_EQ(s.valueLabel[0], (PopupRect{278, 9, 37, 14}));
  EXPECT_EQ(s.minus, (PopupRect{20, 9, 20, 14}));
  EXPECT_EQ(s.plus, (PopupRect{243, 9, 20, 14}));
}

}  // namespace
}  // namespace vidarc
