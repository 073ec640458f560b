/*
 * Drives the camera page models (covert, colour, titles and camera state) against hand-written
 * fixture records and checks, byte by byte, what each operation writes. Each test builds a
 * PageContext through Context, which fixes how many camera rows the page shows. It then loads a
 * fixture, snapshots its bytes with Store, runs one page operation and compares ChangedBytes with
 * the exact offsets expected. Ticks held in each page state decide the group rule: acting on a
 * ticked row writes every ticked row, acting on an unticked row writes that row alone. Rows at or
 * above the row count are never ticked or written.
 */
#include "setup/frame/pages/camerapages.h"

#include <gtest/gtest.h>

#include "configfixtures.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;
using Bytes = std::map<size_t, uint8_t>;

// Builds the context every page operation takes: setup facts made for version `v` (3.21 unless
// given) and the number of camera rows the page shows, which bounds the rows that can be ticked or
// written.
PageContext Context(int rows, RecordVersion v = {3, 21}) {
  PageContext c;
  c.facts = MakeSetupFacts(v, 5);
  c.rows = rows;
  return c;
}

// ---- Camera covert ------------------------------------------------------------

TEST(CovertPage, GroupRuleOverTickedRows) {
  // Covert bytes start at offset 72, one per camera, so row 2 is byte 74 and row 3 is byte 75.
  ConfigRecord r = FixtureRecord("display-3-0");
  CovertPageState s(Context(16));
  s.ticks.SetTick(1, true);
  s.ticks.SetTick(3, true);
  std::vector<uint8_t> before = r.Store();
  // Off on unticked row 2 (camera 3, which holds 2) writes byte 74 only.
  EXPECT_EQ(CovertLooks(r, 2), (OnOffLooks{0, 1}));
  CovertSetOnOff(r, s, 2, false);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{74, 0}}));
  // On on ticked row 3 writes bytes 73 and 75.
  before = r.Store();
  const PageChange c = CovertSetOnOff(r, s, 3, true);
  // Only byte 73 differs because byte 75 already held 1, yet `written` below still lists both
  // ticked rows, so a write that leaves a byte as it was is reported all the same.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{73, 1}}));  // 75 already held 1
  // The written elements come in ascending row order, one per ticked row, and the untouched row 2
  // is not among them.
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kCovert, 1}, {FieldId::kCovert, 3}}));
  EXPECT_EQ(CovertLooks(r, 1), (OnOffLooks{1, 0}));
  // A stored 2 pressed On writes 1.
  before = r.Store();
  // Row 8 is unticked, so only its own byte, 72 + 8 = 80, is written.
  CovertSetOnOff(r, s, 8, true);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{80, 1}}));
}

TEST(CovertPage, EightChannelsLeaveTheOtherCamerasAsReceived) {
  ConfigRecord r = FixtureRecord("display-3-0");
  CovertPageState s(Context(8));
  // With eight rows AllCheck ticks rows 0 to 7 only, which is why the mask below is 0x00FF and not
  // 0xFFFF.
  s.ticks.AllCheck();
  s.ticks.SetTick(12, true);  // a hidden row cannot be ticked
  EXPECT_EQ(s.ticks.Mask(), 0x00FF);
  const std::vector<uint8_t> before = r.Store();
  CovertSetOnOff(r, s, 0, false);
  const Bytes changed = ChangedBytes(before, r.Store());
  // Row 0 is ticked, so all eight rows are set to Off, but only bytes 72, 74 and 75 held something
  // else; bytes 80 and above, cameras 9 to 16, stay as loaded.
  EXPECT_EQ(changed, (Bytes{{72, 0}, {74, 0}, {75, 0}}));
  // Row 9 is above the eight-row count, so the operation reports no written element at all.
  EXPECT_EQ(CovertSetOnOff(r, s, 9, true).written.size(), 0u);
}

// ---- Camera colour ------------------------------------------------------------

TEST(ColorPage, SlidersFollowTheGroupRuleOnTheirTab) {
  ConfigRecord r = FixtureRecord("display-3-0");
  ColorPageState s(Context(16));
  // A byte above 100 shows 100 and stays until its row is moved.
  EXPECT_EQ(ColorPosition(r, 0, 3), 100);
  EXPECT_EQ(r.Get(FieldId::kHue, 3), 255u);
  s.ticks.SetTick(0, true);
  s.ticks.SetTick(2, true);
  std::vector<uint8_t> before = r.Store();
  // Hue bytes start at 8, so row 1 writes byte 9; tick rows are 0 and 2, so row 1 is outside the
  // group.
  ColorSliderMove(r, s, 1, 77);  // unticked: camera 2 alone
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{9, 77}}));
  before = r.Store();
  const PageChange c = ColorSliderMove(r, s, 0, 33);  // ticked: cameras 1 and 3
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{8, 33}, {10, 33}}));
  // `rows` is a bit per row written: rows 0 and 2 give 0b101.
  EXPECT_EQ(c.rows, RowMask(0b101));
  // The slider's range holds a drag inside 0-100.
  before = r.Store();
  // Row 3 is unticked and the drag of 180 is held to 100, so byte 11 becomes 100.
  ColorSliderMove(r, s, 3, 180);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{11, 100}}));
}

TEST(ColorPage, TabChangeClearsTicksAndResetWritesTheTickedRowsOfTheTab) {
  ConfigRecord r = FixtureRecord("display-3-0");
  ColorPageState s(Context(16));
  s.ticks.AllCheck();
  // Changing tab clears every tick, writes nothing and marks all 16 rows for redraw (0xFFFF).
  const PageChange shown = ColorSelectTab(s, 2);
  EXPECT_EQ(s.ticks.Mask(), 0);
  EXPECT_EQ(shown.rows, 0xFFFF);
  EXPECT_TRUE(shown.written.empty());
  // Each tab reads its own 16-byte block, tab t starting at 8 + 16t; tab 2 reads contrast from
  // byte 40.
  EXPECT_EQ(ColorPosition(r, s.tab, 0), 10);  // contrast bytes now
  ColorSelectTab(s, 3);
  s.ticks.SetTick(1, true);
  s.ticks.SetTick(4, true);
  const std::vector<uint8_t> before = r.Store();
  ColorReset(r, s);
  // Tab 3 is brightness at offset 56, so ticked rows 1 and 4 are bytes 57 and 60, reset to 50.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{57, 50}, {60, 50}}));
  // No row ticked: nothing.
  s.ticks.ReturnAll();
  EXPECT_TRUE(ColorReset(r, s).Empty());
}

TEST(ColorPage, FourCamerasNeverReachTheOthers) {
  ConfigRecord r = FixtureRecord("display-3-0");
  ColorPageState s(Context(4));
  // Every tab is visited in turn, all four rows are ticked, the slider writes 42 and the reset
  // then overwrites it with 50, so every byte that changed ends at 50.
  for (int tab = 0; tab < kColorTabs; ++tab) {
    ColorSelectTab(s, tab);
    s.ticks.AllCheck();
    ColorSliderMove(r, s, 0, 42);
    ColorReset(r, s);
  }
  const Bytes changed = ChangedBytes(FixtureRecord("display-3-0").Store(), r.Store());
  for (const auto& [at, value] : changed) {
    // `(at - 8) % 16 < 4` holds only for the first four cameras of each tab's 16-byte block; e.g.
    // byte 44 is contrast row 4 and would fail.
    EXPECT_LT((at - 8) % 16, 4u) << "byte " << at;
    EXPECT_EQ(value, 50) << at;
  }
  // Every hue, contrast and brightness byte of cameras 1-4 but the one that
  // held 50 already; the saturation bytes all held 50.
  EXPECT_EQ(changed.size(), 11u);
}

// ---- Camera names -------------------------------------------------------------

TEST(NamePage, TitlesShowAsStoredAndOpeningWritesNothing) {
  const ConfigRecord r = FixtureRecord("display-3-0");
  // TitleShown shows stored bytes without changing case.
  EXPECT_EQ(TitleShown(r, 0), "cam one");  // lower case stays as received
  EXPECT_EQ(TitleShown(r, 1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  // Although the record reads a zero-less title to its full 32-byte width, the page shows at most
  // 31 characters.
  EXPECT_EQ(TitleShown(r, 2), "THIRTY-TWO BYTES TITLE NO ZERO.");  // 32 bytes without a zero: 31 shown
  EXPECT_EQ(TitleShown(r, 3), "CAM 4");
  EXPECT_EQ(TitleShown(r, 4), "");
  EXPECT_EQ(TitleShown(r, 15), "Cam sixteen");
}

TEST(NamePage, AnEditWritesItsOwnFieldOnly) {
  struct Case {
    const char* what;
    int row;
    std::string text;
    Bytes changed;
  };
  // Expected bytes for row 2, whose title spans 152 to 183: 31 'Z' at 152 to 182 and the zero at
  // 183, the last byte of its own field.
  Bytes thirtyOne;
  for (int i = 0; i < 31; ++i) thirtyOne[size_t(152 + i)] = 'Z';
  thirtyOne[183] = 0;
  // Each case gives a row, the edited text and the bytes the edit should leave different; the
  // shorter title writes the zero at 184 + 3 = 187 and leaves bytes after it as they were.
  const Case cases[] = {
      // The bytes after the zero keep what they held.
      {"shorter title", 3, "CAM", {{187, 0}}},
      {"cleared", 0, "", {{88, 0}}},
      {"a 32-byte title edited ends with a zero in its own field", 2, std::string(31, 'Z'), thirtyOne},
      {"never past 31 characters", 2, std::string(40, 'Z'), thirtyOne},
      {"the last title never reaches byte 600", 15, std::string(35, 'Q'), {}},
  };
  for (const Case& c : cases) {
    ConfigRecord r = FixtureRecord("display-3-0");
    const std::vector<uint8_t> before = r.Store();
    const PageChange change = TitleEdited(r, Context(16), c.row, c.text);
    // Each edit reports exactly one written element, the title of its own row, whatever the text.
    EXPECT_EQ(change.written, (std::vector<FieldRef>{{FieldId::kCameraTitle, c.row}})) << c.what;
    // Row 15 spans 568 to 599: every change must fall inside 568 to 598, byte 599 must be the
    // zero, and byte 600, beyond the title field, must keep the 5 the fixture held.
    if (c.row == 15) {
      for (const auto& [at, value] : ChangedBytes(before, r.Store())) {
        EXPECT_GE(at, 568u) << c.what;
        EXPECT_LT(at, 599u) << c.what;
      }
      EXPECT_EQ(r.Store()[599], 0) << c.what;
      EXPECT_EQ(r.Store()[600], 5) << c.what;
      continue;
    }
    // ChangedBytes lists only bytes that differ, so expected bytes that already held their value
    // (e.g. a zero already at 187) are dropped before comparing.
    Bytes want = c.changed;
    for (auto it = want.begin(); it != want.end();)
      it = before[it->first] == it->second ? want.erase(it) : std::next(it);
    EXPECT_EQ(ChangedBytes(before, r.Store()), want) << c.what;
  }
}

TEST(NamePage, RowsAboveTheChannelCountAreNeverWritten) {
  ConfigRecord r = FixtureRecord("display-3-0");
  const std::vector<uint8_t> before = r.Store();
  // With four rows, row 4 is hidden and row -1 is out of range; both give an empty change and the
  // bytes stay identical.
  EXPECT_TRUE(TitleEdited(r, Context(4), 4, "HIDDEN").Empty());
  EXPECT_TRUE(TitleEdited(r, Context(4), -1, "HIDDEN").Empty());
  EXPECT_EQ(r.Store(), before);
}

// ---- Camera status ------------------------------------------------------------

TEST(CameraStatusPage, StateZeroClearsTheCamerasThirteenBytesAfterAsking) {
  ConfigRecord r = FixtureRecord("display-3-14");
  CameraStatusState s(Context(16));
  EXPECT_EQ(StateText(r, 2), Res(kTextInUse));
  // The plan names the rows a choice would write and whether the user must confirm first; entry 0
  // on camera 3 would clear bytes that hold something, so askFirst is true.
  const StatePlan plan = PlanStateChoice(r, s, 2, 0);
  EXPECT_EQ(plan, (StatePlan{RowMask(1u << 2), true}));
  const std::vector<uint8_t> before = r.Store();
  const PageChange c = ApplyStateChoice(r, s, 2, 0);
  std::vector<FieldRef> want = {{FieldId::kCameraState, 2}};
  for (FieldId f : ClearedByStateZero()) want.push_back({f, 2});
  // The written list is the state element followed by every field ClearedByStateZero returns, all
  // for row 2, in that order.
  EXPECT_EQ(c.written, want);
  // Thirteen bytes for camera 3: offsets 656 + 2 to 738 in steps of 16, four pairs 2354/2370,
  // 2554/2570 and 2618/2634, and the state byte 10172 + 2 = 10174.
  EXPECT_EQ(ChangedBytes(before, r.Store()),
            (Bytes{{658, 0}, {674, 0}, {690, 0}, {706, 0}, {722, 0}, {738, 0}, {2354, 0}, {2370, 0}, {2554, 0},
                   {2570, 0}, {2618, 0}, {2634, 0}, {10174, 0}}));
  EXPECT_EQ(StateText(r, 2), Res(kTextNotInUse));
  // Back in use: only the state byte; the rates stay 0.
  const std::vector<uint8_t> cleared = r.Store();
  // Choosing entry 1 never asks, and it changes only state byte 10174; the cleared bytes stay 0.
  EXPECT_FALSE(PlanStateChoice(r, s, 2, 1).askFirst);
  ApplyStateChoice(r, s, 2, 1);
  EXPECT_EQ(ChangedBytes(cleared, r.Store()), (Bytes{{10174, 1}}));
}

TEST(CameraStatusPage, AskFirstOnlyWhenSomethingWouldBeCleared) {
  const ConfigRecord r = FixtureRecord("display-3-14");
  struct Case {
    int rows;
    std::vector<int> ticked;
    int row, index;
    StatePlan plan;
  };
  // Each case: row count, ticked rows, the row acted on, the list entry, and the expected rows
  // mask with askFirst; askFirst is true only when some row in the group holds a non-zero byte
  // that entry 0 would clear.
  const Case cases[] = {
      {16, {}, 1, 0, {RowMask(1u << 1), false}},       // camera 2: bytes clear
      {16, {}, 0, 0, {RowMask(1u << 0), true}},        // camera 1: grid 0 rate and audio set
      {16, {}, 4, 0, {RowMask(1u << 4), true}},        // rate only
      {16, {}, 8, 0, {RowMask(1u << 8), false}},
      {16, {1, 8}, 1, 0, {RowMask(0b100000010), false}},
      {16, {1, 2}, 1, 0, {RowMask(0b110), true}},      // the group reaches camera 3
      {16, {1, 2}, 1, 1, {RowMask(0b110), false}},     // in use never asks
      {16, {0, 1}, 5, 0, {RowMask(1u << 5), true}},    // an unticked row alone
      {4, {}, 6, 0, {0, false}},                       // a hidden row
      {16, {}, 3, 2, {0, false}},                      // no such entry
  };
  for (const Case& c : cases) {
    CameraStatusState s(Context(c.rows));
    for (int t : c.ticked) s.ticks.SetTick(t, true);
    // The record is const here: planning reads the bytes but never writes them.
    EXPECT_EQ(PlanStateChoice(r, s, c.row, c.index), c.plan) << "row " << c.row << " index " << c.index;
  }
}

TEST(CameraStatusPage, GroupRuleStateSevenAndHiddenRows) {
  ConfigRecord r = FixtureRecord("display-3-14");
  CameraStatusState s(Context(16));
  s.ticks.SetTick(0, true);
  s.ticks.SetTick(1, true);
  std::vector<uint8_t> before = r.Store();
  ApplyStateChoice(r, s, 4, 0);  // not ticked: camera 5 alone
  Bytes changed = ChangedBytes(before, r.Store());
  // Camera 5 alone: its byte 656 + 4 = 660 and its state byte 10172 + 4 = 10176.
  EXPECT_EQ(changed, (Bytes{{660, 0}, {10176, 0}}));
  before = r.Store();
  ApplyStateChoice(r, s, 0, 0);  // ticked: cameras 1 and 2
  changed = ChangedBytes(before, r.Store());
  // Cameras 1 and 2 are ticked; only bytes that held something else show, here 656, 672 and the
  // state byte 10172.
  EXPECT_EQ(changed, (Bytes{{656, 0}, {672, 0}, {10172, 0}}));
  // A stored 7 shows in use; choosing entry 1 stores 1.
  EXPECT_EQ(StateText(r, 3), Res(kTextInUse));
  // A stored 7 matches no list entry, so the offer marks none as current (-1), while the text
  // still reads in use.
  EXPECT_EQ(StateOffer(r, 3).current, -1);
  ApplyStateChoice(r, s, 3, 1);
  EXPECT_EQ(r.Get(FieldId::kCameraState, 3), 1u);
  // Four cameras: states 10176-10187 stay as received.
  ConfigRecord four = FixtureRecord("display-3-14");
  CameraStatusState s4(Context(4));
  s4.ticks.AllCheck();
  before = four.Store();
  ApplyStateChoice(four, s4, 0, 1);
  // With four rows every changed byte lies below 10176, the state byte of camera 5.
  for (const auto& [at, value] : ChangedBytes(before, four.Store())) EXPECT_LT(at, 10176u) << at;
}

TEST(CameraStatusPage, OffersTwoStatesAtWidth180) {
  const ConfigRecord r = FixtureRecord("display-3-14");
  const ListOffer offer = StateOffer(r, 5);
  EXPECT_EQ(offer.row, 5);
  // The list is offered at a width of 180 with two entries; current is the entry matching row 5's
  // stored state.
  EXPECT_EQ(offer.width, 180);
  EXPECT_EQ(offer.entries, (std::vector<PageText>{Res(6041), Res(6040)}));
  EXPECT_EQ(offer.current, 1);
}

TEST(CameraStatusPage, ARecordWithoutStatesClearsNothing) {
  // Version 3.13 has no camera states: nothing is planned, asked or cleared.
  ConfigRecord r = FixtureRecord("display-3-13");
  CameraStatusState s(Context(16));
  s.ticks.AllCheck();
  // State fields exist only from 3.14, so a 3.13 record gives an empty rows mask and no question.
  EXPECT_EQ(PlanStateChoice(r, s, 0, 0), (StatePlan{0, false}));
  const std::vector<uint8_t> before = r.Store();
  EXPECT_TRUE(ApplyStateChoice(r, s, 0, 0).Empty());
  EXPECT_EQ(r.Store(), before);
  // Nor does a 3.14 record cut short before the state of camera 9.
  std::vector<uint8_t> bytes = FixtureRecord("display-3-14").Store();
  // Cut to 10180 bytes the record still holds state bytes 10172 to 10179 (cameras 1 to 8), and
  // camera 9's byte at 10180 is gone, so the plan reaches rows 0 to 7 only, mask 0x00FF.
  bytes.resize(10180);
  r.Load(bytes.data(), bytes.size());
  CameraStatusState t(Context(16));
  t.ticks.AllCheck();
  EXPECT_EQ(PlanStateChoice(r, t, 0, 0).rows, 0x00FF);
}

}  // namespace
}  // namespace vidarc
