/*
 * Checks the sequence page's free functions on small records: dwell snapping, mode choice by
 * channel count, the duration tab's layout, group ticks and moves, the event On/Off tab, and the
 * ETC rows by version and model class. A SequencePageState made from a context holds the open tab
 * and the ticks. OpenSequenceTab, SetSequenceTick, SelectMode and MoveDwell read and change it
 * along with the record. ChangedBytes then pins exactly which bytes an action wrote.
 */
#include "setup/frame/pages/sequencepage.h"

#include <gtest/gtest.h>

#include "configfixtures.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;
using Bytes = std::map<size_t, uint8_t>;

// Model class 1 turns into product 8 and any other class into 5. The version defaults to 3.23,
// where the ETC tests below expect ETC to show.
PageContext Context(int rows, int modelClass = 0, RecordVersion v = {3, 23}) {
  PageContext c;
  c.facts = MakeSetupFacts(v, modelClass == 1 ? 8 : 5);
  c.rows = rows;
  return c;
}

// A record of version 3.21 with the sequence mode and the dwell bytes given.
ConfigRecord Sequence(uint8_t mode, std::vector<uint8_t> dwell = {}) {
  // Byte 600 holds the sequence mode and bytes 604 to 619 one dwell per camera. Dwell entries past
  // 16 are ignored.
  std::vector<uint8_t> b(10284, 0);
  b[0] = 3;
  b[1] = 21;
  b[600] = mode;
  for (size_t i = 0; i < dwell.size() && i < 16; ++i) b[604 + i] = dwell[i];
  ConfigRecord r;
  r.Load(b.data(), b.size());
  return r;
}

TEST(SequencePage, DwellSnapsToStepsAndTheSliderMovesToTheStoredValue) {
  // Positions below 5 stay as they are, and from 5 up they fall to the multiple of 5 below: 7
  // gives 5 and 238 gives 235. Everything is clamped to 0..240, so -3 gives 0 and 999 gives 240.
  // Every result must also be a legal dwell.
  const std::pair<int, uint32_t> snaps[] = {{63, 60}, {4, 4},   {238, 235}, {7, 5},     {5, 5},   {6, 5},
                                            {0, 0},   {10, 10}, {240, 240}, {241, 240}, {-3, 0}, {999, 240}};
  for (const auto& [position, want] : snaps) {
    EXPECT_EQ(SnapDwell(position), want) << position;
    EXPECT_TRUE(IsLegal(FieldId::kDwell, want)) << want;
  }
  ConfigRecord r = Sequence(0);
  const PageContext ctx = Context(16);
  SequencePageState s(ctx);
  ASSERT_TRUE(OpenSequenceTab(s, r, ctx, SequenceTab::kDuration));
  const std::vector<uint8_t> before = r.Store();
  // Row 3's slider at 63 snaps to 60, which lands in byte 604 + 3 = 607.
  const DwellAnswer a = MoveDwell(r, s, ctx, 3, 63);
  EXPECT_EQ(a.value, 60u);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{607, 60}}));
  // The text resolver maps kTextSeconds to " s", so the dwell 60 reads "60 s".
  EXPECT_EQ(FormatPageText(DwellText(a.value), [](int id) { return id == kTextSeconds ? " s" : "?"; }), "60 s");
  // A stored dwell above 240 shows 240 and stays until its row moves.
  ConfigRecord high = Sequence(0, {250});
  // The slider shows the stored 250 capped at 240, while the byte itself keeps 250.
  EXPECT_EQ(DwellPosition(high, 0), 240);
  EXPECT_EQ(high.Get(FieldId::kDwell, 0), 250u);
}

// Four panes copy each group of four's first dwell (5, 10, 60, 240) onto the other three. With
// four cameras only group 0 exists. Nine panes copy across groups of eight (5 and 60). Mode 0 and
// event mode 5 copy nothing.
TEST(SequencePage, FourPanesCopyEachGroupsFirstDwell) {
  struct Case {
    const char* what;
    int rows;
    int mode;
    std::vector<uint8_t> dwell;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {"four panes", 16, 1, {5, 7, 9, 11, 10, 15, 20, 25, 60, 0, 5, 5, 240, 235, 1, 2},
       {5, 5, 5, 5, 10, 10, 10, 10, 60, 60, 60, 60, 240, 240, 240, 240}},
      {"four panes, four cameras", 4, 1, {5, 7, 9, 11, 10, 15, 20, 25, 60, 0, 5, 5, 240, 235, 1, 2},
       {5, 5, 5, 5, 10, 15, 20, 25, 60, 0, 5, 5, 240, 235, 1, 2}},
      {"nine panes", 16, 2, {5, 7, 9, 11, 10, 15, 20, 25, 60, 0, 5, 5, 240, 235, 1, 2},
       {5, 5, 5, 5, 5, 5, 5, 5, 60, 60, 60, 60, 60, 60, 60, 60}},
      {"one pane copies nothing", 16, 0, {5, 7, 9, 11}, {5, 7, 9, 11}},
      {"an event mode copies nothing", 16, 5, {5, 7, 9, 11}, {5, 7, 9, 11}},
      // A leader holding a dwell the field does not take is not copied.
      {"a leader of 250", 16, 1, {250, 7, 9, 11, 10, 15}, {250, 7, 9, 11, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    // Every case starts from mode 9, so the SelectMode in each case is a real change of mode.
    ConfigRecord r = Sequence(9, c.dwell);
    const PageContext ctx = Context(c.rows);
    SequencePageState s(ctx);
    SelectMode(r, s, ctx, c.mode);
    EXPECT_EQ(r.Get(FieldId::kSequenceMode), uint32_t(c.mode)) << c.what;
    // Only the entries listed in want are checked; cameras past them are left out.
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(r.Get(FieldId::kDwell, int(i)), c.want[i]) << c.what << " " << i;
  }
}

// 4 channels disable modes 2 and 3, 8 channels disable mode 3, and 16 disable none. Choosing a
// disabled mode returns an empty change and leaves the stored mode at 0.
TEST(SequencePage, ModesByChannelCountAndTheOffButtons) {
  struct Case {
    int rows;
    std::vector<int> disabled;
  };
  const Case cases[] = {{4, {2, 3}}, {8, {3}}, {16, {}}};
  for (const Case& c : cases) {
    const PageContext ctx = Context(c.rows);
    for (int k = 0; k < kSequenceModes; ++k) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), k) != c.disabled.end();
      EXPECT_EQ(ModeEnabled(ctx, k), !off) << c.rows << " " << k;
      ConfigRecord r = Sequence(0);
      SequencePageState s(ctx);
      EXPECT_EQ(SelectMode(r, s, ctx, k).Empty(), off) << c.rows << " " << k;
      EXPECT_EQ(r.Get(FieldId::kSequenceMode), off ? 0u : uint32_t(k));
    }
  }
  // The Off buttons (7-13) change nothing.
  ConfigRecord r = Sequence(4);
  const PageContext ctx = Context(16);
  SequencePageState s(ctx);
  // Buttons 7 to 13 return empty changes and mode 4 stays.
  for (int k = 7; k < 14; ++k) EXPECT_TRUE(SelectMode(r, s, ctx, k).Empty());
  EXPECT_EQ(r.Get(FieldId::kSequenceMode), 4u);
}

// Mode 0 gives one row per camera. Mode 1 needs at least 8 channels and leads every fourth camera.
// Mode 2 needs 16 and leads cameras 0 and 8. Modes 3, 5 and 9 plan no tab, and the state stays on
// kMode.
TEST(SequencePage, DurationTabByModeAndChannels) {
  struct Case {
    int mode;
    int rows;
    int background;  // 0: the tab does not open
    std::vector<int> leaders;
  };
  const Case cases[] = {
      {0, 4, 1720, {0, 1, 2, 3}},
      {0, 16, 1720, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {1, 4, 0, {}},
      {1, 8, 1727, {0, 4}},
      {1, 16, 1727, {0, 4, 8, 12}},
      {2, 8, 0, {}},
      {2, 16, 1728, {0, 8}},
      {3, 16, 0, {}},
      {5, 16, 0, {}},
      {9, 16, 0, {}},
  };
  for (const Case& c : cases) {
    const ConfigRecord r = Sequence(uint8_t(c.mode));
    const PageContext ctx = Context(c.rows);
    const std::optional<DurationLayout> l = PlanDurationTab(r, ctx);
    SequencePageState s(ctx);
    EXPECT_EQ(OpenSequenceTab(s, r, ctx, SequenceTab::kDuration), c.background != 0) << c.mode << "/" << c.rows;
    if (c.background == 0) {
      EXPECT_FALSE(l.has_value()) << c.mode << "/" << c.rows;
      EXPECT_EQ(s.tab, SequenceTab::kMode);
      continue;
    }
    ASSERT_TRUE(l.has_value()) << c.mode << "/" << c.rows;
    EXPECT_EQ(l->background, c.background);
    std::vector<int> leaders;
    for (const DurationRow& row : l->rows) leaders.push_back(row.leader);
    EXPECT_EQ(leaders, c.leaders) << c.mode << "/" << c.rows;
  }
  // Where the group rows stand.
  const std::optional<DurationLayout> four = PlanDurationTab(Sequence(1), Context(8));
  ASSERT_TRUE(four.has_value());
  // The mask names the group's cameras: 0x00F0 is bits 4 to 7, 0xFF00 is bits 8 to 15, and 0x0004
  // is camera 2 alone.
  EXPECT_EQ(four->rows[1], (DurationRow{4, 0x00F0, 157, 159, 826, 157}));
  const std::optional<DurationLayout> nine = PlanDurationTab(Sequence(2), Context(16));
  ASSERT_TRUE(nine.has_value());
  EXPECT_EQ(nine->rows[1], (DurationRow{8, 0xFF00, 295, 297, 830, 295}));
  const std::optional<DurationLayout> one = PlanDurationTab(Sequence(0), Context(16));
  EXPECT_EQ(one->rows[2], (DurationRow{2, 0x0004, 76, 79, 811, 77}));
}

// In four panes, ticking leader 4 sets its whole group, 0x00F0. Moving group 0 unticked writes its
// four bytes, 604 to 607. With both leaders ticked, 33 snaps to 30 and reaches cameras 0 to 7
// while the rest stay 0.
TEST(SequencePage, GroupBoxesAndGroupMoves) {
  ConfigRecord r = Sequence(1);
  const PageContext ctx = Context(16);
  SequencePageState s(ctx);
  ASSERT_TRUE(OpenSequenceTab(s, r, ctx, SequenceTab::kDuration));
  // The box of group 5-8 takes its hidden boxes along.
  SetSequenceTick(s, r, 4, true);
  EXPECT_EQ(s.ticks.Mask(), 0x00F0);
  // Group 1-4 moved unticked: its four cameras.
  std::vector<uint8_t> before = r.Store();
  MoveDwell(r, s, ctx, 0, 20);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{604, 20}, {605, 20}, {606, 20}, {607, 20}}));
  // Ticked: all eight.
  SetSequenceTick(s, r, 0, true);
  before = r.Store();
  MoveDwell(r, s, ctx, 0, 33);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.Get(FieldId::kDwell, i), i < 8 ? 30u : 0u) << i;
  // Only a leader's slider moves a group.
  before = r.Store();
  // Row 5 is not a leader, so its slider changes nothing.
  EXPECT_TRUE(MoveDwell(r, s, ctx, 5, 50).change.Empty());
  // Nine panes: boxes 490 and 498 lead groups of eight; 494 and 502 copy nothing.
  ConfigRecord nine = Sequence(2);
  SequencePageState n(ctx);
  ASSERT_TRUE(OpenSequenceTab(n, nine, ctx, SequenceTab::kDuration));
  SetSequenceTick(n, nine, 4, true);
  // In nine panes row 4 is not a leader, so only its own bit is set. Row 8 adds bits 8 to 15,
  // giving 0xFF10, and unticking it removes them again.
  EXPECT_EQ(n.ticks.Mask(), 0x0010);
  SetSequenceTick(n, nine, 8, true);
  EXPECT_EQ(n.ticks.Mask(), 0xFF10);
  SetSequenceTick(n, nine, 8, false);
  EXPECT_EQ(n.ticks.Mask(), 0x0010);
  // A tab change clears every box.
  ASSERT_TRUE(OpenSequenceTab(n, nine, ctx, SequenceTab::kMode));
  EXPECT_EQ(n.ticks.Mask(), 0);
}

// Mode 5 offers the event tab instead of duration. Each camera's event byte sits at 620 + row.
TEST(SequencePage, EventModesOfferTheOnOffTab) {
  ConfigRecord r = FixtureRecord("display-3-0");  // mode 5, camera 2's byte holds 2
  const PageContext ctx = Context(16);
  SequencePageState s(ctx);
  EXPECT_EQ(SecondTab(r), SequenceTab::kEvent);
  EXPECT_FALSE(OpenSequenceTab(s, r, ctx, SequenceTab::kDuration));
  ASSERT_TRUE(OpenSequenceTab(s, r, ctx, SequenceTab::kEvent));
  EXPECT_EQ(EventSequenceLooks(r, 1), (OnOffLooks{0, 1}));
  std::vector<uint8_t> before = r.Store();
  s.ticks.SetTick(0, true);
  s.ticks.SetTick(3, true);
  // Row 2 is unticked, so only byte 622 is written. Row 3 is ticked along with row 0, so bytes 620
  // and 623 are written and rows 1 and 2 are not.
  SetEventSequence(r, s, 2, true);  // unticked: itself
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{622, 1}}));
  before = r.Store();
  SetEventSequence(r, s, 3, false);  // ticked: rows 0 and 3
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{620, 0}, {623, 0}}));
  EXPECT_EQ(r.Get(FieldId::kEventSequence, 1), 2u);  // stays 2 until pressed
  // Only mode 5 lights; every other mode shows Off.
  for (int k = 0; k < kSequenceModes; ++k) EXPECT_EQ(ModeLooks(r, k), (OnOffLooks{k == 5, k != 5})) << k;
  // A mode above 6 lights no mode, offers the On/Off tab, and a choice replaces it.
  ConfigRecord high = FixtureRecord("display-3-23");
  for (int k = 0; k < kSequenceModes; ++k) EXPECT_EQ(ModeLooks(high, k), (OnOffLooks{0, 1})) << k;
  EXPECT_EQ(SecondTab(high), SequenceTab::kEvent);
  SequencePageState h(ctx);
  SelectMode(high, h, ctx, 0);
  EXPECT_EQ(high.Get(FieldId::kSequenceMode), 0u);
  EXPECT_EQ(SecondTab(high), SequenceTab::kDuration);
}

// ETC shows from version 3.23 upward, including 3.100 and 4.0, and only for model class 0. Both
// 3.22 and 2.23 hide it, so the major version counts before the minor.
TEST(SequencePage, EtcByVersionAndModelClass) {
  struct Case {
    RecordVersion v;
    int modelClass;
    bool shown;
  };
  const Case cases[] = {{{3, 22}, 0, false}, {{3, 23}, 0, true},  {{3, 23}, 1, false},
                        {{3, 100}, 0, true}, {{4, 0}, 0, true},   {{2, 23}, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(EtcShown(Context(16, c.modelClass, c.v).facts), c.shown) << c.v.minor;
}

// The stored 2 and 7 lie past row 0's two entries and row 1's four, so both rows show the
// placeholder "-" with its flag set and current -1.
TEST(SequencePage, EtcRowsShowThePlaceholderUntilAChoice) {
  ConfigRecord r = FixtureRecord("display-3-23");  // 10232 holds 2, 10233 holds 7
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(EtcValue(r, row), (ValueShown{Lit("-"), true})) << row;
    const ListOffer offer = EtcOffer(r, row);
    EXPECT_EQ(offer.row, row);
    EXPECT_EQ(offer.width, 160);
    EXPECT_EQ(offer.current, -1);
  }
  EXPECT_EQ(EtcOffer(r, 0).entries, (std::vector<PageText>{Res(5340), Res(5344)}));
  EXPECT_EQ(EtcOffer(r, 1).entries, (std::vector<PageText>{Res(5013), Res(6122), Res(5600), Res(5243)}));
  const std::vector<uint8_t> before = r.Store();
  // Entry 2 does not exist on row 0 and row 2 does not exist at all. Both give an empty change and
  // leave every byte as it was.
  EXPECT_TRUE(EtcChosen(r, 0, 2).Empty());  // no such entry
  EXPECT_TRUE(EtcChosen(r, 2, 0).Empty());  // no such row
  EXPECT_EQ(r.Store(), before);
  EtcChosen(r, 1, 3);
  // Entry 3 on row 1 writes 3 to byte 10233, and the row then shows that entry's text without the
  // flag.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10233, 3}}));
  EXPECT_EQ(EtcValue(r, 1), (ValueShown{Res(5243), false}));
  // A record without the ETC bytes shows their first entries and takes no choice.
  ConfigRecord old = FixtureRecord("display-3-21");
  // A 3.21 record shows each row's first entry and takes no choice.
  EXPECT_EQ(EtcValue(old, 0).text, Res(5340));
  EXPECT_TRUE(EtcChosen(old, 0, 1).Empty());
}

}  // namespace
}  // namespace vidarc
