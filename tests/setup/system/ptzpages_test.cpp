// The PTZ pages: the protocol helper over both kinds of system information,
// the ID list, protocol and baud choices with the group rule, the speeds,
// and the controller.
#include "setup/system/ptzpages.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

using F = FieldId;
using test::BytesAt;
using test::FixtureRecord;

// The recorder's name for protocol 1 is empty, so it is left out. List position 1 then maps to
// protocol 2, position 2 maps to nothing, and protocol 1 has no position.
TEST(PtzProtocols, RecorderNamesSkipEmptyOnes) {
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const PtzProtocols p(&named, PtzTable::kCamera);
  EXPECT_TRUE(p.RecorderNames());
  EXPECT_EQ(p.ListEntries(), (std::vector<PageText>{Lit("A"), Lit("C")}));
  EXPECT_EQ(p.ListPosToProtocol(1), 2);  // C is protocol 2
  EXPECT_EQ(p.ListPosToProtocol(2), -1);
  EXPECT_EQ(p.ProtocolToListPos(2), 1);
  EXPECT_EQ(p.ProtocolToListPos(1), -1);
  // Baud counts held to 1-6: 4, 0 -> 1, 7 -> 6.
  EXPECT_EQ(p.BaudCount(0), 4);
  EXPECT_EQ(p.BaudCount(1), 1);
  EXPECT_EQ(p.BaudCount(2), 6);
  // The controller table is a separate name list with the same skipping rule, so Y at position 1
  // is again protocol 2.
  const PtzProtocols k(&named, PtzTable::kController);
  EXPECT_EQ(k.ListEntries(), (std::vector<PageText>{Lit("X"), Lit("Y")}));
  EXPECT_EQ(k.ListPosToProtocol(1), 2);
}

TEST(PtzProtocols, BuiltInNamesMapListPositionsToProtocolsToo) {
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  const PtzProtocols p(&builtIn, PtzTable::kCamera);
  EXPECT_FALSE(p.RecorderNames());
  // Entries (2, 3), none, (5, 6), (1, 0), (6, 7): a gap at protocol 1.
  EXPECT_EQ(p.ListEntries(),
            (std::vector<PageText>{Lit("Pelco-D"), Lit("Tavik-KB"), Lit("Pelco-P"), Lit("Vitek")}));
  // Skipping the nameless protocol 1 shifts every later entry: position 1 is protocol 2 and
  // position 3 is protocol 4.
  EXPECT_EQ(p.ListPosToProtocol(1), 2);
  EXPECT_EQ(p.ListPosToProtocol(3), 4);
  EXPECT_EQ(p.Name(1), "");
  // The reported counts 0 and 7 are held to 1 and 6 here too.
  EXPECT_EQ(p.BaudCount(0), 3);
  EXPECT_EQ(p.BaudCount(3), 1);
  EXPECT_EQ(p.BaudCount(4), 6);
  const PtzProtocols k(&builtIn, PtzTable::kController);
  EXPECT_EQ(k.ListEntries(), (std::vector<PageText>{Lit("Tavik-KB"), Lit("Vista KBD")}));
  // No session: no protocols.
  const PtzProtocols none(nullptr, PtzTable::kCamera);
  EXPECT_TRUE(none.Listed().empty());
  EXPECT_EQ(none.ListPosToProtocol(0), -1);
}

// Index 6 steps the ID down one but not below 0 (9 gives 8, 1 and 0 give 0). Index 7 gives 255
// whatever the ID, and 254 gives 255 as well. Index 3 gives 3. Indices 8 and -1 give no choice.
TEST(PtzSetupPage, IdList) {
  struct Case {
    uint32_t id;
    int index;
    std::optional<uint32_t> want;
  };
  for (const Case c : {Case{1, 6, 0}, Case{0, 6, 0}, Case{9, 6, 8}, Case{255, 7, 255}, Case{254, 7, 255},
                       Case{40, 3, 3}, Case{40, 8, std::nullopt}, Case{40, -1, std::nullopt}})
    EXPECT_EQ(PtzIdChoice(c.id, c.index), c.want) << c.id << " " << c.index;
  ConfigRecord r = FixtureRecord("system-3-14");  // IDs 0, 1, 255, 5
  PtzSetupState s(test::ContextOf(r));
  // Row 1's ID 1 drops to 0, which is shown as a resource text instead of a number.
  PtzListChosen(r, s, PtzProtocols(nullptr, PtzTable::kCamera), 1, 6);
  EXPECT_EQ(PtzValue(r, s, PtzProtocols(nullptr, PtzTable::kCamera), 1), Res(5340));
  PtzListChosen(r, s, PtzProtocols(nullptr, PtzTable::kCamera), 2, 7);
  EXPECT_EQ(r.Get(F::kPtzId, 2), 255u);
  EXPECT_EQ(PtzIdPosition(r, 2), 255);
  // The slider with the group rule.
  s.ticks.SetTick(0, true);
  s.ticks.SetTick(3, true);
  // The slider's 300 is written as 255 on ticked rows 0 and 3. Reading 3108 to 3111 gives 255, the
  // 0 written to row 1 above, row 2's 255, and 255.
  EXPECT_EQ(PtzIdSliderMove(r, s, 0, 300).rows, RowMask(0b1001));
  EXPECT_EQ(BytesAt(r, 3108, 4), (std::vector<uint8_t>{255, 0, 255, 255}));
  // Row 1 is not ticked, so only row 1 takes the value 17.
  EXPECT_EQ(PtzIdSliderMove(r, s, 1, 17).rows, RowMask(0b10));
  EXPECT_EQ(PtzValue(r, s, PtzProtocols(nullptr, PtzTable::kCamera), 1), Lit("17"));
}

TEST(PtzSetupPage, ProtocolChoiceLowersTheBaud) {
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  const PtzProtocols p(&builtIn, PtzTable::kCamera);
  ConfigRecord r = FixtureRecord("system-3-14");  // camera 0: protocol 0, baud 4
  PtzSetupState s(test::ContextOf(r));
  PtzSelectTab(s, PtzTab::kProtocol);
  // The protocol list is 140 wide, and current 0 is camera 0's protocol 0.
  const ListOffer o = *PtzOffer(r, s, p, 0);
  EXPECT_EQ(o.width, 140);
  EXPECT_EQ(o.current, 0);
  // Pelco-D (count 3) for a baud index of 4: protocol 0, baud 2.
  EXPECT_EQ(PtzListChosen(r, s, p, 0, 0).written, (std::vector<FieldRef>{{F::kPtzBaud, 0}, {F::kPtzProtocol, 0}}));
  // The stored baud index 4 exceeds Pelco-D's three rates, so it is lowered to the top index, 3 -
  // 1 = 2.
  EXPECT_EQ(r.Get(F::kPtzBaud, 0), 2u);
  // Tavik-KB, the second entry after a gap: protocol 2, not 1.
  PtzListChosen(r, s, p, 3, 1);
  EXPECT_EQ(r.Get(F::kPtzProtocol, 3), 2u);
  EXPECT_EQ(PtzValue(r, s, p, 3), Lit("Tavik-KB"));
  // Pelco-P with a reported count of 0: the index becomes 0, never 255.
  PtzListChosen(r, s, p, 3, 2);
  EXPECT_EQ(r.Get(F::kPtzBaud, 3), 0u);
  EXPECT_EQ(r.Get(F::kPtzProtocol, 3), 3u);
  // Position 4 is past the four built-in entries, so nothing is written.
  EXPECT_TRUE(PtzListChosen(r, s, p, 3, 4).written.empty());
}

TEST(PtzSetupPage, RecorderNamesAThenEmptyThenC) {
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const PtzProtocols p(&named, PtzTable::kCamera);
  ConfigRecord r = FixtureRecord("system-3-14");
  PtzSetupState s(test::ContextOf(r));
  PtzSelectTab(s, PtzTab::kProtocol);
  PtzListChosen(r, s, p, 0, 1);
  // With recorder names the choice is translated the same way: list position 1 stores protocol 2.
  EXPECT_EQ(r.Get(F::kPtzProtocol, 0), 2u);  // C stores 2
}

TEST(PtzSetupPage, GroupBaudTakesWhatEachRowsProtocolAccepts) {
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const PtzProtocols p(&named, PtzTable::kCamera);
  ConfigRecord r = FixtureRecord("system-3-14");
  PtzSetupState s(test::ContextOf(r));
  PtzSelectTab(s, PtzTab::kProtocol);
  PtzListChosen(r, s, p, 1, 1);  // row 1: C, six rates
  PtzListChosen(r, s, p, 2, 0);  // row 2: A, four rates
  PtzSelectTab(s, PtzTab::kBaud);
  // Row 2's protocol A reports four rates, so its baud list stops at 19200.
  EXPECT_EQ(PtzOffer(r, s, p, 2)->entries.size(), 4u);
  EXPECT_EQ(PtzOffer(r, s, p, 2)->entries.back(), Lit("19200 bps"));
  s.ticks.SetTick(1, true);
  s.ticks.SetTick(2, true);
  // Choosing index 4 (38400) on ticked row 1 also writes ticked row 2. Row 2's protocol accepts
  // only four rates, so it takes 3, its own highest, instead of 4.
  const PageChange c = PtzListChosen(r, s, p, 1, 4);  // 38400 on row 1
  EXPECT_EQ(c.rows, RowMask(0b110));
  EXPECT_EQ(r.Get(F::kPtzBaud, 1), 4u);
  EXPECT_EQ(r.Get(F::kPtzBaud, 2), 3u);
  EXPECT_EQ(PtzValue(r, s, p, 2), Lit("19200 bps"));
  // A choice beyond what the row's own protocol offers is refused.
  s.ticks.ReturnAll();
  // With no row ticked, index 5 is past protocol A's four rates and is refused outright.
  EXPECT_TRUE(PtzListChosen(r, s, p, 2, 5).written.empty());
  // A tab change unticks every row.
  s.ticks.SetTick(1, true);
  PtzSelectTab(s, PtzTab::kId);
  EXPECT_EQ(s.ticks.Mask(), 0);
}

TEST(PtzSetupPage, ValuesOutOfRangeShowThePlaceholderAndDeriveNothing) {
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const PtzProtocols p(&named, PtzTable::kCamera);
  ConfigRecord r = FixtureRecord("system-3-14");  // camera 2: protocol 70, baud 9
  PtzSetupState s(test::ContextOf(r));
  PtzSelectTab(s, PtzTab::kProtocol);
  // Protocol 70 is unknown, so both the protocol and baud values show the placeholder and the
  // stored 70 is not replaced.
  EXPECT_EQ(PtzValue(r, s, p, 2), Lit("-"));
  EXPECT_EQ(PtzOffer(r, s, p, 2)->current, -1);
  EXPECT_EQ(PtzValue(r, s, p, 1), Lit("C"));
  PtzSelectTab(s, PtzTab::kBaud);
  EXPECT_EQ(PtzValue(r, s, p, 2), Lit("-"));
  // Without a count from the protocol, the baud list falls back to all six rates.
  EXPECT_EQ(PtzOffer(r, s, p, 2)->entries.size(), 6u);  // no count from an unknown protocol
  EXPECT_EQ(r.Get(F::kPtzProtocol, 2), 70u);
  // Four channels: rows 4 and up open nothing.
  PtzSetupState four(test::ContextOf(r, 4));
  // A four-channel context offers no list for row 4.
  EXPECT_FALSE(PtzOffer(r, four, p, 4));
}

TEST(PtzSpeedPage, SpeedsAreStoredMinusOneBigEndian) {
  ConfigRecord r = FixtureRecord("system-3-14");  // pan low: 0, 9, 50
  PtzSpeedState s(test::ContextOf(r));
  // The position is the stored value plus one, capped at 10: stored 0 gives 1 and 9 gives 10. The
  // stored 50 also shows 10 but is not rewritten.
  EXPECT_EQ(PtzSpeedPosition(r, 0, 0), 1);
  EXPECT_EQ(PtzSpeedPosition(r, 0, 1), 10);
  EXPECT_EQ(PtzSpeedPosition(r, 0, 2), 10);  // above 9: 10, and the word stays
  EXPECT_EQ(r.Get(F::kPanLowSpeed, 2), 50u);
  // Dragged to 0: back to 1, stored 0.
  PtzSpeedAnswer a = PtzSpeedSliderMove(r, s, 1, 0);
  EXPECT_EQ(a.position, 1);
  EXPECT_EQ(r.Get(F::kPanLowSpeed, 1), 0u);
  PtzSpeedSelectTab(s, 3);
  a = PtzSpeedSliderMove(r, s, 3, 7);
  EXPECT_EQ(a.change.written, (std::vector<FieldRef>{{F::kTiltHighSpeed, 3}}));
  // Tab 3 is tilt high speed. Camera 3's big-endian word sits at 4416 + 2 * 3, and position 7 is
  // stored as 6.
  EXPECT_EQ(BytesAt(r, 4416 + 6, 2), (std::vector<uint8_t>{0, 6}));
  s.ticks.SetTick(0, true);
  s.ticks.SetTick(15, true);
  // Ticked rows 0 and 15 both take position 10, stored as 9, at 4416 and 4416 + 30.
  a = PtzSpeedSliderMove(r, s, 15, 10);
  EXPECT_EQ(a.change.rows, RowMask(0x8001));
  EXPECT_EQ(BytesAt(r, 4416 + 30, 2), (std::vector<uint8_t>{0, 9}));
  EXPECT_EQ(BytesAt(r, 4416, 2), (std::vector<uint8_t>{0, 9}));
  PtzSpeedSelectTab(s, 1);
  // Changing the speed tab clears every tick.
  EXPECT_EQ(s.ticks.Mask(), 0);
  EXPECT_EQ(PtzSpeedField(1), F::kPanHighSpeed);
}

TEST(PtzControllerPage, IdProtocolAndBaud) {
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  ConfigRecord r = FixtureRecord("system-3-14");  // ID 1, protocol 2, baud 5
  PtzControllerState s;
  EXPECT_EQ(ControllerValue(r, s, PtzProtocols(&named, PtzTable::kController)), Lit("1"));
  ControllerListChosen(r, s, PtzProtocols(&named, PtzTable::kController), 6);
  // Index 6 on ID 1 steps it down to 0, which shows as the same resource text as on the camera
  // page.
  EXPECT_EQ(ControllerValue(r, s, PtzProtocols(&named, PtzTable::kController)), Res(5340));
  ControllerIdSliderMove(r, 0);
  EXPECT_EQ(r.Get(F::kKbdId), 0u);
  ControllerListChosen(r, s, PtzProtocols(&named, PtzTable::kController), 7);
  ControllerIdSliderMove(r, 255);
  ControllerListChosen(r, s, PtzProtocols(&named, PtzTable::kController), 7);
  // Index 7 gives 255 after the slider has set the ID to 255.
  EXPECT_EQ(r.Get(F::kKbdId), 255u);
  // Recorder names: none, X, Y; Y is protocol 2.
  s.tab = PtzTab::kProtocol;
  const PtzProtocols recorder(&named, PtzTable::kController);
  EXPECT_EQ(ControllerValue(r, s, recorder), Lit("Y"));
  ControllerListChosen(r, s, recorder, 0);
  // Position 0 among the recorder names X and Y is protocol 1. The stored baud 5 is past X's three
  // rates, so it is lowered to 2.
  EXPECT_EQ(r.Get(F::kKbdProtocol), 1u);
  EXPECT_EQ(r.Get(F::kKbdBaud), 2u);  // X accepts three rates
  ControllerListChosen(r, s, recorder, 1);
  EXPECT_EQ(r.Get(F::kKbdProtocol), 2u);
  // Built-in: Tavik-KB accepts three rates; a stored index of 5 becomes 2.
  std::vector<uint8_t> b = r.Store();
  // 3188 is the controller baud byte, set to 5 so that the built-in choice below has to lower it.
  b[3188] = 5;
  r.Load(b.data(), b.size());
  const PtzProtocols table(&builtIn, PtzTable::kController);
  ControllerListChosen(r, s, table, 0);
  EXPECT_EQ(r.Get(F::kKbdProtocol), 0u);
  EXPECT_EQ(r.Get(F::kKbdBaud), 2u);
  s.tab = PtzTab::kBaud;
  EXPECT_EQ(ControllerOffer(r, s, table)->entries.size(), 3u);
  // Tavik-KB offers three rates, so index 3 is refused, while index 1 writes the baud alone.
  EXPECT_TRUE(ControllerListChosen(r, s, table, 3).written.empty());
  EXPECT_EQ(ControllerListChosen(r, s, table, 1).written, (std::vector<FieldRef>{{F::kKbdBaud, 0}}));
}

}  // namespace
}  // namespace vidarc
