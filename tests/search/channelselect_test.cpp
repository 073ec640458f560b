/*
 * Tests ChannelSelectModel, a panel of up to 16 channel rows over a bitmask in which bit r belongs
 * to row r. Each row has a check box and On and Off buttons. On or Off pressed on a checked row
 * applies to every checked row, while on an unchecked row it applies to that row alone. Rows at or
 * past the row count are neither shown, checked nor changed in the mask.
 */
#include "search/channelselect.h"

#include <gtest/gtest.h>

#include <vector>

namespace vidarc {
namespace {

TEST(ChannelSelect, OnAndOffOverTheCheckedGroup) {
  struct Case {
    const char* name;
    int rows;
    uint32_t mask;
    std::vector<int> checked;
    bool on;
    int row;
    uint32_t want;
  };
  // Off on checked row 2 with rows 1-3 checked clears bits 1-3: 0xFFFF & ~0xE = 0xFFF1. On on row
  // 9 with rows 0, 9 and 15 checked sets 0x0001 | 0x0200 | 0x8000 = 0x8201.
  const std::vector<Case> cases = {
      {"Off on a checked row clears the group", 16, 0xFFFF, {1, 2, 3}, false, 2, 0xFFF1},
      {"Off on an unchecked row clears only it", 16, 0xFFFF, {1, 2, 3}, false, 5, 0xFFDF},
      {"On of an unchecked row with others checked", 16, 0x0, {1, 2, 3}, true, 7, 0x80},
      {"On on a checked row sets the group", 16, 0x0, {0, 9, 15}, true, 9, 0x8201},
      {"nothing checked", 8, 0x0F, {}, false, 0, 0x0E},
      {"a row past the recorder's channels", 4, 0x0F, {}, false, 4, 0x0F},
      {"bits from the row count up are untouched", 4, 0xFFFFFFF0u, {0, 1, 2, 3}, true, 0, 0xFFFFFFFFu},
      {"... also by Off", 4, 0xFFFFFFFFu, {0, 1, 2, 3}, false, 3, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    ChannelSelectModel m(c.rows, c.mask);
    for (int r : c.checked) m.SetChecked(r, true);
    const uint32_t got = c.on ? m.OnChannelOn(c.row) : m.OnChannelOff(c.row);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(m.Mask(), c.want) << c.name;
  }
}

TEST(ChannelSelect, RowsFromTheChannelCount) {
  for (int rows : {4, 8, 16}) {
    ChannelSelectModel m(rows, 0x5);
    for (int r = 0; r < kMaxChannelRows; ++r) EXPECT_EQ(m.RowShown(r), r < rows) << rows << " row " << r;
  }
  // Row counts are clamped to the range 0-16.
  EXPECT_EQ(ChannelSelectModel(40, 0).Rows(), 16);
  EXPECT_EQ(ChannelSelectModel(-1, 0).Rows(), 0);
  ChannelSelectModel m(4, 0x25);
  EXPECT_TRUE(m.IsOn(0));
  EXPECT_FALSE(m.IsOn(1));
  EXPECT_TRUE(m.IsOn(2));
  // 0x25 sets bits 0, 2 and 5, but row 5 is hidden in a 4-row panel.
  EXPECT_FALSE(m.IsOn(5)) << "a hidden row shows nothing";
}

TEST(ChannelSelect, AllCheckAndReturnAllLeaveTheMask) {
  ChannelSelectModel m(8, 0x3C);
  m.OnAllCheck();
  // All-check ticks only the shown rows and leaves the mask alone; SetChecked on a hidden row is
  // ignored.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(m.IsChecked(r), r < 8) << r;
  EXPECT_EQ(m.Mask(), 0x3Cu);
  m.SetChecked(12, true);
  EXPECT_FALSE(m.IsChecked(12));
  EXPECT_EQ(m.OnChannelOn(0), 0xFFu);
  m.OnReturnAll();
  for (int r = 0; r < 16; ++r) EXPECT_FALSE(m.IsChecked(r));
  // With nothing checked, Off acts on its own row only: 0xFF without bit 1 is 0xFD.
  EXPECT_EQ(m.OnChannelOff(1), 0xFDu);
}

TEST(ChannelSelect, RowNamesAndPlaces) {
  EXPECT_EQ(ChannelSelectModel::RowName("CH", 0), "CH01");
  EXPECT_EQ(ChannelSelectModel::RowName("CH", 15), "CH16");
  // Rows are 23 pixels apart: the On button of row 2 is at y 52, and the Off button of row 15 is
  // at 52 + 13*23 = 351.
  EXPECT_EQ(ChannelSelectModel::OnButtonRect(2), (PanelRect{135, 52, 100, 17}));
  EXPECT_EQ(ChannelSelectModel::OffButtonRect(15), (PanelRect{236, 351, 100, 17}));
  EXPECT_EQ(ChannelSelectModel::CheckRect(1), (PanelRect{6, 30, 15, 15}));
  EXPECT_EQ(ChannelSelectModel::NameRect(3, 26), (PanelRect{26, 78, 60, 14}));
}

}  // namespace
}  // namespace vidarc
