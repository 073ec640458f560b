// Layout table, pages, pane order and masks of the display window's model.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "media/display/layout.h"
#include "fakes/barecore.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "media/display/screenwndcore.h"

using namespace vidarc;

// For each of the 15 codes the table must give the expected pane count and grid side, and its
// panes must tile the n by n grid exactly. For example, code 1 puts 4 panes on a 2 by 2 grid and
// code 6 puts 9 panes on a 3 by 3 grid.
TEST(LayoutTable, PaneCountsGridsAndCellCoverage) {
  const int panes[kLayoutCount] = {1, 4, 6, 7, 7, 8, 9, 10, 10, 10, 10, 13, 13, 13, 16};
  const int grids[kLayoutCount] = {1, 2, 3, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4, 4, 4};
  for (int code = 0; code < kLayoutCount; ++code) {
    SCOPED_TRACE(code);
    ASSERT_EQ(LayoutPaneCount(code), panes[code]);
    ASSERT_EQ(LayoutGrid(code), grids[code]);
    // The panes tile the grid exactly: every cell belongs to one pane.
    const int n = grids[code];
    // The owner vector is indexed row-major (r * n + col) and records which pane has claimed each
    // cell, with -1 for unclaimed. A second claim on a cell fails the ASSERT as an overlap, and a
    // -1 left after the loop is a hole.
    std::vector<int> owner(size_t(n) * n, -1);
    for (int k = 0; k < panes[code]; ++k) {
      const PaneCells c = LayoutPane(code, k);
      // Cell ranges are half-open, [c0, c1) by [r0, r1), so these checks require every pane to
      // cover at least one column and one row.
      ASSERT_LT(c.c0, c.c1);
      ASSERT_LT(c.r0, c.r1);
      for (int r = c.r0; r < c.r1; ++r)
        for (int col = c.c0; col < c.c1; ++col) {
          ASSERT_EQ(owner[size_t(r) * n + col], -1) << "cell " << col << "," << r;
          owner[size_t(r) * n + col] = k;
        }
    }
    for (int o : owner) EXPECT_NE(o, -1);
  }
  // Codes outside 0..14 report no panes, so any loop bounded by LayoutPaneCount does nothing for
  // them.
  EXPECT_EQ(LayoutPaneCount(15), 0);
  EXPECT_EQ(LayoutPaneCount(-1), 0);
}

// Grid lines fall at k * (w / grid) with integer division. Inner edges sit b inside a grid line
// and outer edges 2b inside the window. For example, code 14 on 800x600 has 200 by 150 cells, so
// pane 5 (row 1, column 1) spans 200+1..400-1 by 150+1..300-1. Code 5 on 803x601 has 200 by 150
// cells, and pane 0 spans three of each, ending at 600-1 and 450-1.
TEST(LayoutTable, PaneRectangles) {
  struct Case { int code, pane, w, h, b; PaneRect r; };
  const Case cases[] = {
      {0, 0, 800, 600, 1, {2, 2, 798, 598}},
      {14, 5, 800, 600, 1, {201, 151, 399, 299}},
      {14, 15, 800, 600, 1, {601, 451, 798, 598}},
      {1, 3, 800, 600, 2, {402, 302, 796, 596}},
      // Thirds of 800 are 266: the second grid line is 532, not 533.
      {2, 0, 800, 600, 1, {2, 2, 531, 399}},
      {2, 5, 800, 600, 1, {533, 401, 798, 598}},
      {6, 4, 801, 601, 1, {268, 201, 533, 399}},
      {5, 0, 803, 601, 1, {2, 2, 599, 449}},
      {13, 6, 800, 600, 1, {201, 151, 599, 449}},
      {10, 7, 800, 600, 1, {201, 301, 599, 598}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " pane " << c.pane);
    // A mismatch reports which code and pane failed through the SCOPED_TRACE above.
    EXPECT_EQ(LayoutPaneRect(c.code, c.pane, c.w, c.h, c.b), c.r);
  }
  // No two panes of a layout overlap and all stay 2b inside the window.
  for (int code = 0; code < kLayoutCount; ++code)
    for (int k = 0; k < LayoutPaneCount(code); ++k) {
      // With b = 1 on 1024x768 no pane may come closer than 2 to any window edge. Each pane is
      // also compared with every later pane of the same layout, so each pair is checked once.
      const PaneRect a = LayoutPaneRect(code, k, 1024, 768, 1);
      EXPECT_GE(a.left, 2);
      EXPECT_GE(a.top, 2);
      EXPECT_LE(a.right, 1022);
      EXPECT_LE(a.bottom, 766);
      for (int j = k + 1; j < LayoutPaneCount(code); ++j)
        EXPECT_FALSE(a.Intersects(LayoutPaneRect(code, j, 1024, 768, 1))) << code << ": " << k << "/" << j;
    }
}

// The expected counts do not follow from pane counts alone. With 8 channels the nine-pane code 6
// has one page while the ten-pane code 7 has none, and with 4 channels the six-pane code 2 has
// none.
TEST(LayoutTable, PagesPerChannelClass) {
  int pages[kLayoutCount];
  ASSERT_TRUE(LayoutPagesForCount(4, pages));
  EXPECT_EQ(std::vector<int>(pages, pages + 15), (std::vector<int>{4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(LayoutPagesForCount(8, pages));
  EXPECT_EQ(std::vector<int>(pages, pages + 15), (std::vector<int>{8, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(LayoutPagesForCount(16, pages));
  EXPECT_EQ(std::vector<int>(pages, pages + 15), (std::vector<int>{16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}));
  // The sentinel shows that a refused count (17, beyond 16 channels) leaves the output array
  // untouched.
  pages[0] = 99;
  EXPECT_FALSE(LayoutPagesForCount(17, pages));
  EXPECT_EQ(pages[0], 99);
}

// Bit i of a mask means position i is shown on that page. For example, code 2 has six panes with
// 16 channels, so page 2 holds positions 12 to 15 only, which gives 0xF000. An invalid code (15)
// yields 0.
TEST(LayoutTable, PageMasks) {
  struct Case { int code, page, count; uint16_t mask; };
  const Case cases[] = {
      {14, 0, 16, 0xFFFF}, {14, 3, 4, 0xFFFF},
      {0, 5, 4, 1 << 5},                    // code 0 has no count limit
      {1, 1, 4, 0x00F0},                    // nor code 1
      {2, 0, 4, 0x000F},                    // six panes with 4 channels: 0 to 3
      {2, 1, 8, 0x00C0},                    // second page with 8 channels: 6 and 7
      {2, 2, 16, 0xF000},
      {5, 1, 16, 0xFF00},
      {6, 0, 16, 0x01FF},
      {6, 1, 16, 0xFF80},                   // positions 7 to 15
      {6, 1, 4, 0xFF80},
      {7, 1, 16, 0xFC00},
      {11, 1, 16, 0xE000},
      {3, 2, 16, 0xC000},
      {15, 0, 16, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayoutPageMask(c.code, c.page, c.count), c.mask) << c.code << "/" << c.page << "/" << c.count;
  // Painting uses the page's positions without the count limit.
  EXPECT_EQ(LayoutPaintPosition(2, 2, 3), 15);
  // Pane 4 of code 2 page 2 would be position 12 + 4 = 16, past the last position, so the result
  // is -1.
  EXPECT_EQ(LayoutPaintPosition(2, 2, 4), -1);
  EXPECT_EQ(LayoutPaintPosition(6, 1, 0), 7);
  EXPECT_EQ(LayoutPaintPosition(0, 9, 0), 9);
}

TEST(LayoutTable, NinePaneSharedPositions) {
  // Positions 7 and 8 are in the bottom row on page 0 and at the top left on
  // page 1; positions 9 to 15 fill the rest of page 1 without overlapping.
  EXPECT_EQ(LayoutPaneIndexOf(6, 7, 0), 7);
  EXPECT_EQ(LayoutPaneIndexOf(6, 8, 0), 8);
  EXPECT_EQ(LayoutPaneIndexOf(6, 7, 1), 0);
  EXPECT_EQ(LayoutPaneIndexOf(6, 8, 1), 1);
  // The positions on page 1 of code 6 must land on nine distinct panes, so the page fills all nine
  // panes with no pane shared.
  std::set<int> used;
  for (int pos = 7; pos <= 15; ++pos) used.insert(LayoutPaneIndexOf(6, pos, 1));
  EXPECT_EQ(used.size(), 9u);
  EXPECT_EQ(LayoutPaneIndexOf(14, 9, 0), 9);
  // Position 9 in the four-pane code gives pane 1, the pane it has on page 2 (positions 8 to 11),
  // even though page 0 is asked for.
  EXPECT_EQ(LayoutPaneIndexOf(1, 9, 0), 1);
}

// ---------------------------------------------------------------- the model

namespace {

// The shared owner, noting the PTZ channels and button requests it gets.
struct RecordingOwner : fakes::ScreenOwner {
  // These record every SetPtzChannel and ShowSingleChannelButtons call in order, so the tests can
  // check both the last value and whether any call happened.
  std::vector<int> ptzSet, buttons;
  void SetPtzChannel(int c) override {
    ptzChannel = c;
    ptzSet.push_back(c);
  }
  void ShowSingleChannelButtons(int c) override { buttons.push_back(c); }
};

class ModelTest : public testing::Test {
 protected:
  void SetUp() override {
    session.connected = false;
    owner.session = &session;
  }
  // The 16 positions set 16 bits, so the result is 0xFFFF only when each channel 0 to 15 appears
  // exactly once.
  bool IsPermutation() {
    int seen = 0;
    for (int i = 0; i < 16; ++i) seen |= 1 << core.Layout().PaneOrder().GetPaneChannel(i);
    return seen == 0xFFFF;
  }
  fakes::Session session;
  RecordingOwner owner;
  // Members are built in declaration order, so session and owner exist before core is constructed
  // over owner.
  fakes::BareCore core{owner};
};

}  // namespace

TEST_F(ModelTest, Defaults) {
  int code;
  WORD page;
  core.Layout().GetLayout(&code, &page);
  EXPECT_EQ(code, 14);
  EXPECT_EQ(core.Layout().GetLayoutPage(), 0);
  EXPECT_EQ(core.Layout().m_nPages[0], 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(i), i);
  EXPECT_EQ(core.Layout().PaneOrder().FindPanePosition(16), -1);
  // This is the rect LayoutPaneRect gives for pane 0 of code 14 in an 800x600 window with b = 1:
  // 200 by 150 cells, right edge 200 - 1 and bottom edge 150 - 1.
  EXPECT_EQ(core.Layout().Geometry().PositionRect(0), (PaneRect{2, 2, 199, 149}));
}

TEST_F(ModelTest, SetLayoutWithoutVideoChangesLayoutAndReturnsFalse) {
  EXPECT_FALSE(core.Layout().SetLayout(1));
  int code;
  WORD page;
  core.Layout().GetLayout(&code, &page);
  EXPECT_EQ(code, 1);
  // With no available mask set, the page mask of code 1 page 0 is positions 0 to 3.
  EXPECT_EQ(page, 0x000F);
  EXPECT_FALSE(core.Layout().SetLayoutPage(6, 1));
  EXPECT_EQ(core.Layout().GetLayoutPage(), 1);
  EXPECT_FALSE(core.Layout().SetLayout(99));
}

// Code 1 with 16 channels has 4 pages. Repeating the current layout steps the page and wraps from
// 3 back to 0. Once the page is held, the repeat leaves page 1 in place.
TEST_F(ModelTest, SameLayoutStepsPagesUnlessHeld) {
  core.Layout().SetAvailableMask(0xFFFF, false);
  core.Layout().SetHoldPage(false);
  EXPECT_TRUE(core.Layout().SetLayout(1));
  EXPECT_EQ(core.Layout().GetLayoutPage(), 0);
  for (int expect : {1, 2, 3, 0}) {
    EXPECT_TRUE(core.Layout().SetLayout(1));
    EXPECT_EQ(core.Layout().GetLayoutPage(), expect);
  }
  EXPECT_TRUE(core.Layout().SetLayout(1));
  core.Layout().SetHoldPage(true);
  EXPECT_TRUE(core.Layout().SetLayout(1));
  EXPECT_EQ(core.Layout().GetLayoutPage(), 1);
}

TEST_F(ModelTest, PagesWithoutVideoAreSkipped) {
  core.Layout().SetAvailableMask(1 << 9, false);  // only channel 9
  core.Layout().SetHoldPage(false);
  EXPECT_TRUE(core.Layout().SetLayout(1));  // page 0 (0-3) has none: page 2 (8-11) has it
  EXPECT_EQ(core.Layout().GetLayoutPage(), 2);
  // With channel 9 moved out of reach of every page of code 2 with 8 channels
  // (pages show 0-5 and 6-7) no page fits: page 0 after the tries.
  core.CreateFrameBuffers(8);
  // SetLayout still returns true when no page of the new code shows available video; the page just
  // falls back to 0.
  EXPECT_TRUE(core.Layout().SetLayout(2));
  EXPECT_EQ(core.Layout().GetLayoutPage(), 0);
}

TEST_F(ModelTest, NinePanePageOneShowsSharedChannels) {
  core.Layout().SetAvailableMask(0xFFFF, false);
  EXPECT_TRUE(core.Layout().SetLayoutPage(6, 1));
  int code;
  WORD page;
  core.Layout().GetLayout(&code, &page);
  EXPECT_EQ(page, 0xFF80);
  EXPECT_EQ(core.Layout().GetShownMask(), 0xFF80);
  // Position 7 sits at the top left on page 1.
  EXPECT_EQ(core.Layout().Geometry().PositionRect(7), core.Layout().Geometry().PositionRect(0));
  EXPECT_TRUE(core.Layout().SetLayoutPage(6, 0));
  EXPECT_NE(core.Layout().Geometry().PositionRect(7), core.Layout().Geometry().PositionRect(0));
}

TEST_F(ModelTest, ShownMaskFollowsChannelsNotPositions) {
  core.Layout().SetAvailableMask(0xFFFF, false);
  ASSERT_TRUE(core.Layout().SetLayout(1));  // positions 0-3
  int order[16];
  for (int i = 0; i < 16; ++i) order[i] = i;
  std::swap(order[1], order[12]);  // channel 12 now at position 1
  core.Layout().PaneOrder().SetPaneOrder(order);
  // The shown mask is built from the channels at the shown positions, so moving channel 12 to
  // position 1 sets bit 12 and clears bit 1.
  EXPECT_EQ(core.Layout().GetShownMask(), (1 << 0) | (1 << 12) | (1 << 2) | (1 << 3));
  EXPECT_TRUE(core.Layout().IsChannelShown(12, 0xFFFF));
  EXPECT_FALSE(core.Layout().IsChannelShown(1, 0xFFFF));
  // IsChannelShown also requires the channel's bit in the mask passed in, and bit 12 is absent
  // from 0x0FFF.
  EXPECT_FALSE(core.Layout().IsChannelShown(12, 0x0FFF));
  EXPECT_TRUE(IsPermutation());
}

TEST_F(ModelTest, PaneOrderStaysPermutation) {
  int bad[16];
  for (int i = 0; i < 16; ++i) bad[i] = 15 - i;
  core.Layout().PaneOrder().SetPaneOrder(bad);
  EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(0), 15);
  bad[3] = bad[4];  // a duplicate: refused
  core.Layout().PaneOrder().SetPaneOrder(bad);
  // The refused order leaves the reversed order in place, so position 3 still holds 15 - 3 = 12.
  EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(3), 12);
  bad[3] = 16;  // out of range: refused
  core.Layout().PaneOrder().SetPaneOrder(bad);
  EXPECT_TRUE(IsPermutation());
  EXPECT_FALSE(core.Layout().SetAvailableMask(0, false));  // unchanged mask
  EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(0), 15);          // keeps the order
  EXPECT_FALSE(core.Layout().SetAvailableMask(0, true));
  EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(0), 0);           // identity again
  core.Layout().PaneOrder().SetPaneOrder(bad);
  for (int i = 0; i < 16; ++i) bad[i] = (i + 5) % 16;
  core.Layout().PaneOrder().SetPaneOrder(bad);
  // The rotated order (i + 5) % 16 is a valid permutation and is taken. ResetPaneOrder then
  // restores the identity order without a mask change.
  core.Layout().ResetPaneOrder();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(core.Layout().PaneOrder().GetPaneChannel(i), i);
}

TEST_F(ModelTest, MasksAndSingleChannel) {
  EXPECT_TRUE(core.Layout().SetAvailableMask(0x0005, false));
  WORD m;
  core.Layout().GetAvailableMask(&m);
  EXPECT_EQ(m, 0x0005);
  EXPECT_EQ(core.Layout().m_wSignalMask.load(), 0x0005);
  core.Layout().MarkFrameShown(3);
  core.Layout().GetAvailableMask(&m);
  // The available mask is the signal mask OR the frame mask: 0x0005 | (1 << 3) = 0x000D.
  EXPECT_EQ(m, 0x000D);
  EXPECT_EQ(core.Layout().m_wFrameMask.load(), 0x0008);
  core.Layout().ClearFrameMask();
  EXPECT_EQ(core.Layout().m_wFrameMask.load(), 0);

  // A channel without video: false, nothing changed, no buttons.
  EXPECT_FALSE(core.Layout().ShowSingleChannel(1));
  EXPECT_TRUE(owner.buttons.empty());
  int code;
  core.Layout().GetLayout(&code, nullptr);
  EXPECT_EQ(code, 14);

  core.Layout().SetHoldPage(false);
  EXPECT_TRUE(core.Layout().ShowSingleChannel(2));
  WORD page;
  core.Layout().GetLayout(&code, &page);
  EXPECT_EQ(code, 0);
  // Code 0 has one position per page, so showing channel 2 moves to page 2 with page mask 1 << 2.
  // It also clears the signal mask, asks for the channel's buttons and holds the page.
  EXPECT_EQ(core.Layout().GetLayoutPage(), 2);
  EXPECT_EQ(page, 1 << 2);
  EXPECT_EQ(core.Layout().m_wSignalMask.load(), 0);
  EXPECT_EQ(owner.buttons, std::vector<int>{2});
  EXPECT_TRUE(core.Layout().m_bHoldPage);

  // A paused local player keeps its pictures' signal.
  core.Layout().SetSignalMask(0x000D);
  owner.localPlayer = true;
  owner.localPaused = true;
  // The signal mask is not cleared here, unlike the single-channel switch above.
  EXPECT_TRUE(core.Layout().ShowSingleChannel(3));
  EXPECT_EQ(core.Layout().m_wSignalMask.load(), 0x000D);
}

// With a live session and a live PTZ panel, each layout or page change sets the PTZ channel to a
// shown channel that the drop mask does not exclude. For example, code 1 page 0 shows channels 0
// to 3; channel 0 is dropped, so 1 is chosen.
TEST_F(ModelTest, PtzChannelFollowsPage) {
  session.connected = true;
  session.liveOn = true;
  owner.ptzPanelLive = true;
  session.dropMask = 0x0011;  // channels 0 and 4 are not sent
  core.Layout().SetAvailableMask(0xFFFF, false);
  core.Layout().SetLayout(1);
  ASSERT_FALSE(owner.ptzSet.empty());
  EXPECT_EQ(owner.ptzSet.back(), 1);
  core.Layout().SetLayoutPage(1, 1);  // positions 4-7: channel 4 dropped
  EXPECT_EQ(owner.ptzSet.back(), 5);
  owner.ptzSet.clear();
  session.dropMask = 0xFFFF;
  core.Layout().SetLayoutPage(1, 0);
  // When every shown channel is dropped, SetPtzChannel is not called at all.
  EXPECT_TRUE(owner.ptzSet.empty());
  session.dropMask = 0;
  core.Layout().ShowSingleChannel(9);
  EXPECT_EQ(owner.ptzSet.back(), 9);
}

TEST_F(ModelTest, PaneSizeOfChannel) {
  core.Layout().Geometry().PlacePanes(PaneRect{0, 0, 800, 600}, 1);
  core.Layout().SetAvailableMask(0xFFFF, false);
  core.Layout().SetLayout(1);
  int size[2];
  core.Layout().Geometry().GetPaneSize(5, size);
  // The size is right - left by bottom - top, for example 798 - 401 = 397 and 299 - 2 = 297 with
  // 800x600 and b = 1.
  EXPECT_EQ(size[0], 397);  // position 5 is the top right pane: 401 to 798
  EXPECT_EQ(size[1], 297);
  // A channel beyond 15 gives a zero width.
  core.Layout().Geometry().GetPaneSize(17, size);
  EXPECT_EQ(size[0], 0);
}
