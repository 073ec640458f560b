// The local setup dialog's rules without windows: where the pick list
// hangs and how its rows lie, which tick rows take a value, and the Global
// page's rows and choices.
#include "app/localsetupmodel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vidarc {
namespace {

// Fills only the five fields the planner reads here: how many entries, the list's width, the label
// it hangs from and where on that label the click fell.
LocalPickListRequest Request(int count, int width, EdgeRect anchor, int cx, int cy) {
  LocalPickListRequest r;
  r.count = count;
  r.width = width;
  r.anchor = anchor;
  r.clickX = cx;
  r.clickY = cy;
  return r;
}

TEST(PickListPlan, SizeAndPlace) {
  struct Case {
    const char* what;
    int count, width;
    bool grid;
    EdgeRect window;
    int listHeight, shown;
  };
  // Anchor label at (500, 300), clicked at (40, 7).
  const Case cases[] = {
      // x = 500 + 40 - w/2 + 1, y = 300 + 7 + 1, height = H + 10.
      {"two in a column", 2, 100, false, {491, 308, 591, 360}, 42, 2},
      {"three in a column", 3, 180, false, {451, 308, 631, 381}, 63, 3},
      {"none", 0, 100, false, {491, 308, 591, 318}, 0, 0},
      {"negative count", -4, 100, false, {491, 308, 591, 318}, 0, 0},
      {"31 in a column", 31, 150, false, {466, 308, 616, 969}, 651, 31},
      {"more than the labels", 40, 150, false, {466, 308, 616, 969}, 651, 31},
      // Four columns: H = (count / 4 + 1) x 21.
      {"five in the grid", 5, 200, true, {441, 308, 641, 360}, 42, 5},
      {"eight in the grid", 8, 200, true, {441, 308, 641, 381}, 63, 8},
      {"none in the grid", 0, 200, true, {441, 308, 641, 339}, 21, 0},
      {"more than the labels in the grid", 99, 200, true, {441, 308, 641, 486}, 168, 31},
  };
  // The clamp shows in the capped cases: a count of 40 plans exactly like 31, and 99 in the grid
  // plans 31 entries over 31 / 4 + 1 = 8 rows, 168 pixels.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses the same anchor and click, so only count, width and layout differ; a count
    // of zero or below still gives a window 10 pixels high, the borders alone.
    const PickListPlan p = PlanPickList(Request(c.count, c.width, {500, 300, 650, 314}, 40, 7), c.grid);
    EXPECT_EQ(p.window, c.window);
    EXPECT_EQ(p.listHeight, c.listHeight);
    EXPECT_EQ(p.shown, c.shown);
    // Labels and rows hold one entry per shown item, so a clamped request yields 31 of each and an
    // empty or negative one yields none.
    EXPECT_EQ(int(p.labels.size()), c.shown);
    EXPECT_EQ(int(p.rows.size()), c.shown);
  }
}

// Frame, row and label rectangles are in the list's own coordinates, starting at (0, 0) whatever
// the anchor and click.
TEST(PickListPlan, OneColumnRowsAndLabels) {
  const PickListPlan p = PlanPickList(Request(3, 180, {0, 0, 150, 14}, 75, 7), false);
  // Frame: 5-pixel borders around H = 63.
  EXPECT_EQ(p.frame[kFrameTopLeft], (EdgeRect{0, 0, 5, 5}));
  // Right-hand pieces start at w - 5 = 175 and bottom ones at 5 + H = 68, so the frame is 180 by
  // 73.
  EXPECT_EQ(p.frame[kFrameTopRight], (EdgeRect{175, 0, 180, 5}));
  EXPECT_EQ(p.frame[kFrameBottomLeft], (EdgeRect{0, 68, 5, 73}));
  EXPECT_EQ(p.frame[kFrameBottomRight], (EdgeRect{175, 68, 180, 73}));
  EXPECT_EQ(p.frame[kFrameTop], (EdgeRect{5, 0, 175, 5}));
  EXPECT_EQ(p.frame[kFrameBottom], (EdgeRect{5, 68, 175, 73}));
  EXPECT_EQ(p.frame[kFrameLeft], (EdgeRect{0, 5, 5, 68}));
  EXPECT_EQ(p.frame[kFrameRight], (EdgeRect{175, 5, 180, 68}));
  EXPECT_EQ(p.frame[kFrameCentre], (EdgeRect{5, 5, 175, 68}));
  // Row 2: caps and middle 21 high from y 47; label at (w/4, 9 + 42), 5/8 w wide.
  EXPECT_EQ(p.rows[2][0], (EdgeRect{5, 47, 10, 68}));
  // The caps differ: the left is 5 wide and the right 6, so the middle ends at 175 - 6 = 169.
  EXPECT_EQ(p.rows[2][1], (EdgeRect{10, 47, 169, 68}));
  EXPECT_EQ(p.rows[2][2], (EdgeRect{169, 47, 175, 68}));
  // 5/8 of 180 is 112.5, cut to 112, so the label ends at 45 + 112 = 157; labels are 14 high and
  // step 21 per row.
  EXPECT_EQ(p.labels[0], (EdgeRect{45, 9, 157, 23}));
  EXPECT_EQ(p.labels[2], (EdgeRect{45, 51, 157, 65}));
}

TEST(PickListPlan, FourColumnRowsAndLabels) {
  // w = 213: g = (213 - 13) / 4 = 50, columns every 51 pixels.
  const PickListPlan p = PlanPickList(Request(6, 213, {0, 0, 100, 14}, 0, 0), true);
  // Item i sits in column i % 4 and row i / 4, its pieces spanning 50 pixels; column 3 starts at 5
  // + 3 x 51 = 158, and item 5 at (5 + 51, 5 + 21) = (56, 26).
  EXPECT_EQ(p.rows[0][0], (EdgeRect{5, 5, 10, 26}));
  EXPECT_EQ(p.rows[0][1], (EdgeRect{10, 5, 49, 26}));
  EXPECT_EQ(p.rows[0][2], (EdgeRect{49, 5, 55, 26}));
  EXPECT_EQ(p.rows[3][0], (EdgeRect{158, 5, 163, 26}));
  EXPECT_EQ(p.rows[3][2], (EdgeRect{202, 5, 208, 26}));
  EXPECT_EQ(p.rows[5][0], (EdgeRect{56, 26, 61, 47}));
  // Grid labels sit 8 pixels inside their column and 4 below their row's top, 34 wide and 14 high.
  EXPECT_EQ(p.labels[0], (EdgeRect{13, 9, 47, 23}));
  EXPECT_EQ(p.labels[5], (EdgeRect{64, 30, 98, 44}));
}

// The moved row comes first and, only when it is ticked itself, every other ticked row follows in
// ascending order; a row outside the list yields nothing.
TEST(TickRows, ATickedRowCarriesTheOtherTickedRows) {
  struct Case {
    const char* what;
    std::vector<bool> ticked;
    int moved;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"ticked 1, 3, 5; move 3", {false, true, false, true, false, true, false, false, false}, 3, {3, 1, 5}},
      {"ticked 1, 3, 5; move 2", {false, true, false, true, false, true, false, false, false}, 2, {2}},
      {"nothing ticked", {false, false, false}, 0, {0}},
      {"only the moved row", {false, false, true}, 2, {2}},
      {"all ticked", std::vector<bool>(16, true), 15,
       {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"row past the page", {true, true}, 2, {}},
      {"negative row", {true, true}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RowsTakingValue(c.ticked, c.moved), c.rows);
  }
}

// Positions below 2, negatives included, store 2; from 2 up the position is the value, so 64
// stores 64.
TEST(TickRows, AudioBuffersNeverStoreZeroOrOne) {
  for (const auto& [pos, value] : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {-3, 2}, {2, 2}, {3, 3}, {64, 64}})
    EXPECT_EQ(AudioBufferValue(pos), value) << pos;
}

TEST(GlobalPage, RowsAndChoiceTables) {
  // The rows in the page's order with their row codes and value labels.
  const int codes[7] = {0, 1, 2, 4, 5, 6, 3};
  const int values[7] = {794, 795, 796, 799, 801, 803, 797};
  // The folder row, code 3, sits last, so codes and page positions part from row 4 on; captions
  // step 23 from 9, the last at 9 + 23 x 6 = 147.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(GlobalRows()[size_t(i)].code, codes[i]);
    EXPECT_EQ(GlobalRows()[size_t(i)].valueId, values[i]);
    EXPECT_EQ(GlobalRows()[size_t(i)].captionY, 9 + 23 * i);
    // FindGlobalRow returns a pointer into the very table GlobalRows returns, and null for a code
    // with no row such as 7.
    EXPECT_EQ(FindGlobalRow(codes[i]), &GlobalRows()[size_t(i)]);
  }
  EXPECT_EQ(FindGlobalRow(7), nullptr);
  // The lookup turns each resource number into its digits, so resource-built tables show numbers
  // while the draw-mode and snapshot tables show fixed text.
  const auto text = [](uint32_t id) { return QString::number(id); };
  EXPECT_EQ(ChoiceTexts(ChoiceTable::kDrawMode, text), (QStringList{"YUV", "RGB"}));
  EXPECT_EQ(ChoiceTexts(ChoiceTable::kDateFormat, text), (QStringList{"5381", "5382", "5383"}));
  EXPECT_EQ(ChoiceTexts(ChoiceTable::kSnapshotFormat, text), (QStringList{"JPEG", "BMP", "TIF"}));
  EXPECT_EQ(ChoiceTexts(ChoiceTable::kClock, text), (QStringList{"6073", "6074"}));
  // Watermark and max alarm share one off/on table.
  EXPECT_EQ(FindGlobalRow(5)->choices, ChoiceTable::kOffOn);
  EXPECT_EQ(FindGlobalRow(6)->choices, ChoiceTable::kOffOn);
  EXPECT_EQ(ChoiceTexts(ChoiceTable::kOffOn, text), (QStringList{"5340", "5344"}));
  EXPECT_TRUE(ChoiceTexts(ChoiceTable::kFolder, text).isEmpty());
}

TEST(GlobalPage, ChoicesGoToTheirFields) {
  struct Case {
    int code, index;
    bool stored;
    // Each case names the byte field its row code writes; the last three indexes lie past their
    // tables or below zero and must be refused.
    uint8_t LocalSettings::*field;
  };
  const Case cases[] = {
      {0, 1, true, &LocalSettings::drawMode},   {1, 2, true, &LocalSettings::dateFormat},
      {2, 2, true, &LocalSettings::saveFormat}, {4, 0, true, &LocalSettings::hourSystem},
      {5, 1, true, &LocalSettings::watermark},  {6, 1, true, &LocalSettings::maxAlarm},
      {0, 2, false, &LocalSettings::drawMode},  {1, 3, false, &LocalSettings::dateFormat},
      {5, -1, false, &LocalSettings::watermark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.index));
    LocalSettings s;
    // Every byte starts at 0x55, so a write to any field differs from the copy taken next.
    std::memset(&s, 0x55, sizeof s);
    LocalSettings before = s;
    EXPECT_EQ(StoreGlobalChoice(s, c.code, c.index), c.stored);
    if (c.stored) {
      EXPECT_EQ(s.*c.field, c.index);
      EXPECT_EQ(GlobalValue(s, c.code), c.index);
      // Putting the stored field back to 0x55 undoes the one expected change, so the memcmp sees
      // only stray writes.
      s.*c.field = 0x55;
    }
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "no other field changes";
  }
  // The folder row and unknown rows store nothing.
  LocalSettings s{};
  EXPECT_FALSE(StoreGlobalChoice(s, 3, 0));
  EXPECT_FALSE(StoreGlobalChoice(s, 9, 0));
  EXPECT_EQ(GlobalValue(s, 3), -1);
}

TEST(GlobalPage, AValuePastItsTableShowsNoText) {
  const QStringList t{"Off", "On"};
  EXPECT_EQ(ChoiceText(t, 1), "On");
  // A two-entry table has indexes 0 and 1; 2 and -1 fall outside and give empty text.
  EXPECT_EQ(ChoiceText(t, 2), "");
  EXPECT_EQ(ChoiceText(t, -1), "");
}

}  // namespace
}  // namespace vidarc
