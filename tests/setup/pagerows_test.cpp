#include "setup/frame/pagerows.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "setup/frame/pagemodel.h"

namespace vidarc {
namespace {

RowMask Rows(std::initializer_list<int> rows) {
  RowMask m = 0;
  for (int r : rows) m = RowMask(m | (1u << r));
  return m;
}

TEST(PageRows, RowCountIsTheChannelCountOrSixteen) {
  const std::pair<std::optional<uint8_t>, int> cases[] = {
      {std::nullopt, 16}, {4, 4}, {8, 8}, {16, 16}, {0, 16}, {1, 16}, {5, 16}, {9, 16}, {32, 16}, {255, 16},
  };
  for (const auto& [channels, rows] : cases) EXPECT_EQ(PageRowCount(channels), rows);
}

TEST(PageRows, GroupRule) {
  struct Case {
    int rows;
    std::vector<int> ticked;
    int changed;
    RowMask group;
  };
  const Case cases[] = {
      {16, {0, 5}, 2, Rows({2})},             // an unticked row changes alone
      {16, {0, 5}, 5, Rows({0, 5})},          // a ticked row takes every ticked row along
      {16, {}, 7, Rows({7})},
      {16, {3}, 3, Rows({3})},
      {4, {0, 1, 2, 3}, 1, Rows({0, 1, 2, 3})},
      {4, {0}, 4, 0},                         // a row the page does not show changes nothing
      {4, {0}, -1, 0},
      {8, {1, 3}, 3, Rows({1, 3})},
      {8, {1, 3}, 2, Rows({2})},
  };
  for (const Case& c : cases) {
    TickRows t(c.rows);
    for (int r : c.ticked) t.SetTick(r, true);
    EXPECT_EQ(t.GroupOf(c.changed), c.group) << "rows " << c.rows << ", changed " << c.changed;
  }
}

TEST(PageRows, AllCheckTicksOnlyTheRowsShown) {
  TickRows four(4);
  four.AllCheck();
  EXPECT_EQ(four.Mask(), Rows({0, 1, 2, 3}));
  // A tick on a hidden row is ignored, so a group never reaches rows 4-15.
  four.SetTick(9, true);
  EXPECT_FALSE(four.Ticked(9));
  EXPECT_EQ(four.GroupOf(2), Rows({0, 1, 2, 3}));
  // Pages that tick only some rows pass those.
  TickRows eight(8);
  eight.AllCheck(Rows({1, 2, 9}));
  EXPECT_EQ(eight.Mask(), Rows({1, 2}));
  eight.ReturnAll();
  EXPECT_EQ(eight.Mask(), 0);
  EXPECT_EQ(TickRows(40).Rows(), 16);
  EXPECT_EQ(TickRows(-3).Rows(), 0);
}

TEST(PageRows, OnOffLooksByStoredValue) {
  struct Case {
    uint32_t stored;
    OnOffMapping map;
    OnOffLooks looks;
  };
  const Case cases[] = {
      {1, {}, {1, 0}},  {0, {}, {0, 1}},  {2, {}, {0, 1}},  {255, {}, {0, 1}},
      {2, {2, 1}, {1, 0}}, {1, {2, 1}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksFor(c.stored, c.map), c.looks) << c.stored;
}

TEST(PageModel, OnOffRowsWriteTheGroupAndNothingElse) {
  ConfigRecord r = test::FixtureRecord("version-3-14");
  const std::vector<uint8_t> before = r.Store();
  TickRows t(16);
  t.SetTick(1, true);
  t.SetTick(3, true);
  // Off on unticked row 2 writes byte 74 only.
  PageChange c = SetOnOffRows(r, FieldId::kCovert, 0, t, 2, false);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kCovert, 2}}));
  EXPECT_EQ(c.rows, Rows({2}));
  // On on ticked row 3 writes bytes 73 and 75.
  c = SetOnOffRows(r, FieldId::kCovert, 0, t, 3, true);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kCovert, 1}, {FieldId::kCovert, 3}}));
  std::vector<uint8_t> want = before;
  want[74] = 0;
  want[73] = 1;
  want[75] = 1;
  EXPECT_EQ(r.Store(), want);
}

TEST(PageModel, EightRowsLeaveTheOtherCamerasAsReceived) {
  std::vector<uint8_t> b(10284, 0);
  b[0] = 3;
  b[1] = 14;
  for (int i = 0; i < 16; ++i) b[size_t(72 + i)] = 2;
  ConfigRecord r;
  r.Load(b.data(), b.size());
  TickRows t(8);
  t.AllCheck();
  const PageChange c = SetOnOffRows(r, FieldId::kCovert, 0, t, 0, true);
  EXPECT_EQ(c.rows, RowMask(0x00FF));
  const std::vector<uint8_t> s = r.Store();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s[size_t(72 + i)], 1) << i;
  for (int i = 8; i < 16; ++i) EXPECT_EQ(s[size_t(80 + i - 8)], 2) << i;
}

TEST(PageModel, ValueRowsUseTheBaseAndRefuseWhatTheRecordRefuses) {
  ConfigRecord r = test::FixtureRecord("version-3-14");
  TickRows t(16);
  t.SetTick(2, true);
  t.SetTick(5, true);
  // User 3's live-channel block: base 48.
  PageChange c = SetOnOffRows(r, FieldId::kLiveChannel, 3 * 16, t, 5, true);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kLiveChannel, 50}, {FieldId::kLiveChannel, 53}}));
  EXPECT_EQ(r.Get(FieldId::kLiveChannel, 53), 1u);
  // A value the field does not take writes nothing and reports nothing.
  const std::vector<uint8_t> before = r.Store();
  c = SetValueRows(r, FieldId::kHue, 0, t, 2, 150);
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(r.Store(), before);
  // Nor does a field the record's version lacks.
  c = SetValueRows(r, FieldId::kAttachImage, 0, t, 2, 1);
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(r.Store(), before);
  c = SetValueRows(r, FieldId::kHue, 0, t, 2, 64);
  EXPECT_EQ(c.rows, Rows({2, 5}));
  EXPECT_EQ(r.Get(FieldId::kHue, 5), 64u);
}

}  // namespace
}  // namespace vidarc
