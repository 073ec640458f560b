// The sensor pages: the two layouts by version, types with the group rule,
// the alarm timer and the key switch with the values they put back.
#include "setup/system/sensorpages.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

using F = FieldId;
using test::BytesAt;
using test::FixtureRecord;
using test::MakeSession;

TEST(SensorPage, ButtonsBefore324ListsFrom324) {
  ConfigRecord r23 = FixtureRecord("system-3-23");
  ConfigRecord r24 = FixtureRecord("system-3-24");
  EXPECT_FALSE(SensorListLayout(r23.Version()));
  EXPECT_TRUE(SensorListLayout(r24.Version()));
  TickRows ticks(16);
  EXPECT_FALSE(SensorOffer(r23, ticks, 0));
  EXPECT_TRUE(SensorListChosen(r23, ticks, 0, 1).Empty());
  EXPECT_TRUE(SensorSetType(r24, ticks, 0, 1).Empty());
  EXPECT_EQ(SensorLooks(r23, 1), (SensorButtonLooks{0, 1, 0}));
  EXPECT_EQ(SensorLooks(r23, 3), (SensorButtonLooks{0, 0, 0}));  // type 3 lights none
  EXPECT_EQ(SensorRowName(4), Fmt("%s05", 5489));
}

TEST(SensorPage, OffOnTickedRowsZeroAndTwo) {
  ConfigRecord r = FixtureRecord("system-3-23");
  const std::vector<uint8_t> before = r.Store();
  TickRows ticks(16);
  ticks.SetTick(0, true);
  ticks.SetTick(2, true);
  EXPECT_EQ(SensorSetType(r, ticks, 0, 1).rows, RowMask(0b101));
  EXPECT_EQ(test::ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{3088, 1}, {3090, 1}}));
  EXPECT_EQ(SensorLooks(r, 2), (SensorButtonLooks{0, 1, 0}));
  // On on the unticked row 1 changes byte 3089 alone (it held 1).
  EXPECT_EQ(SensorSetType(r, ticks, 1, 2).rows, RowMask(0b10));
  EXPECT_EQ(BytesAt(r, 3088, 4), (std::vector<uint8_t>{1, 2, 1, 3}));
  EXPECT_TRUE(SensorSetType(r, ticks, 1, 3).Empty());
}

TEST(SensorPage, TwoColumnsOfLists) {
  ConfigRecord r = FixtureRecord("system-3-24");
  TickRows ticks(4);
  EXPECT_EQ(SensorValue(r, 1), (ValueShown{Res(5709), false}));
  EXPECT_TRUE(SensorValue(r, 3).placeholder);
  EXPECT_EQ(SensorValue(r, 16), (ValueShown{Res(5692), false}));
  EXPECT_TRUE(SensorValue(r, 19).placeholder);
  const ListOffer types = *SensorOffer(r, ticks, 3);
  EXPECT_EQ(types.width, 130);
  EXPECT_EQ(types.current, -1);
  const ListOffer second = *SensorOffer(r, ticks, 17);
  EXPECT_EQ(second.width, 160);
  EXPECT_EQ(second.entries, (std::vector<PageText>{Res(5340), Res(5344), Res(5692)}));
  EXPECT_FALSE(SensorOffer(r, ticks, 4));   // four channels: rows 0-3
  EXPECT_FALSE(SensorOffer(r, ticks, 20));
  ticks.SetTick(0, true);
  ticks.SetTick(3, true);
  EXPECT_EQ(SensorListChosen(r, ticks, 16, 1).written,
            (std::vector<FieldRef>{{F::kSensorSecond, 0}, {F::kSensorSecond, 3}}));
  EXPECT_EQ(BytesAt(r, 10268, 4), (std::vector<uint8_t>{1, 1, 0, 1}));
}

TEST(SensorEtcPage, AlarmTimerPutsBackTheTimeItOpenedWith) {
  ConfigRecord r = FixtureRecord("system-3-24");  // mode 1, 30 seconds
  const SensorEtcState s = OpenSensorEtc(r, MakeSession(0, 4));
  SensorEtcRows rows = SensorEtcShown(r, s);
  EXPECT_EQ(rows.row1Value, Res(6052));
  EXPECT_TRUE(rows.row2);
  EXPECT_EQ(rows.row2Value, Fmt("30 %s", kTextSeconds));
  EXPECT_EQ(SensorEtcTimeOffer(r, s), (NumberOffer{0, "30", 1, 999, 100}));
  // 120 is stored big-endian at 10240.
  EXPECT_EQ(SensorEtcValueChosen(r, s, 0, 120).written, (std::vector<FieldRef>{{F::kAlarmTimerTime, 0}}));
  EXPECT_EQ(BytesAt(r, 10240, 4), (std::vector<uint8_t>{0, 0, 0, 120}));
  EXPECT_TRUE(SensorEtcValueChosen(r, s, 0, 1000).Empty());
  // Mode 2 hides the time and puts back 30; mode 1 shows 30 again.
  EXPECT_EQ(SensorEtcListChosen(r, s, 0, 2).written,
            (std::vector<FieldRef>{{F::kAlarmTimerMode, 0}, {F::kAlarmTimerTime, 0}}));
  EXPECT_FALSE(SensorEtcShown(r, s).row2);
  EXPECT_FALSE(SensorEtcTimeOffer(r, s));
  EXPECT_EQ(r.Get(F::kAlarmTimerTime), 30u);
  SensorEtcListChosen(r, s, 0, 1);
  EXPECT_EQ(SensorEtcShown(r, s).row2Value, Fmt("30 %s", kTextSeconds));
  EXPECT_EQ(SensorEtcRow1Offer(r, s)->entries, (std::vector<PageText>{Res(6131), Res(6052), Res(6132)}));
}

TEST(SensorEtcPage, KeySwitchInputsOfTheChannels) {
  ConfigRecord r = FixtureRecord("system-3-24");  // on, input 2 (shown as 3)
  SensorEtcState s = OpenSensorEtc(r, MakeSession(0, 4));
  SensorEtcSelectTab(s, SensorEtcTab::kKeySwitch);
  SensorEtcRows rows = SensorEtcShown(r, s);
  EXPECT_EQ(rows.row1Value, Res(5344));
  EXPECT_EQ(rows.row2Name, Res(5489));
  EXPECT_EQ(rows.row2Value, Lit("3"));
  const ListOffer inputs = *SensorEtcRow2Offer(r, s);
  EXPECT_EQ(inputs.entries, (std::vector<PageText>{Lit("1"), Lit("2"), Lit("3"), Lit("4")}));
  EXPECT_EQ(inputs.current, 2);
  // The fifth entry of a 16-channel list stores 4; switching off puts 2 back.
  SensorEtcState sixteen = OpenSensorEtc(r, MakeSession(0, 16));
  SensorEtcSelectTab(sixteen, SensorEtcTab::kKeySwitch);
  SensorEtcListChosen(r, sixteen, 1, 4);
  EXPECT_EQ(r.Get(F::kKeySwitchInput), 4u);
  EXPECT_TRUE(SensorEtcListChosen(r, s, 1, 4).Empty());  // beyond four channels
  SensorEtcListChosen(r, sixteen, 0, 0);
  EXPECT_EQ(r.Get(F::kKeySwitch), 0u);
  EXPECT_EQ(r.Get(F::kKeySwitchInput), 2u);
  EXPECT_FALSE(SensorEtcShown(r, sixteen).row2);
  EXPECT_FALSE(SensorEtcRow2Offer(r, sixteen));
  // Without a session the input list is empty.
  SensorEtcState none = OpenSensorEtc(r, std::nullopt);
  SensorEtcSelectTab(none, SensorEtcTab::kKeySwitch);
  SensorEtcListChosen(r, none, 0, 1);
  EXPECT_FALSE(SensorEtcRow2Offer(r, none));
}

TEST(SensorEtcPage, SwitchesOutOfTheirListsShowThePlaceholder) {
  ConfigRecord r = FixtureRecord("system-odd");  // mode 3, 5000 seconds, key switch 2, input 32
  SensorEtcState s = OpenSensorEtc(r, MakeSession());
  SensorEtcRows rows = SensorEtcShown(r, s);
  EXPECT_EQ(rows.row1Value, Lit("-"));
  EXPECT_FALSE(rows.row2);
  SensorEtcSelectTab(s, SensorEtcTab::kKeySwitch);
  rows = SensorEtcShown(r, s);
  EXPECT_EQ(rows.row1Value, Lit("-"));
  EXPECT_FALSE(rows.row2);
  EXPECT_EQ(SensorEtcRow1Offer(r, s)->current, -1);
  // The saved values are not legal: switching off keeps the byte as it is.
  SensorEtcListChosen(r, s, 0, 0);
  EXPECT_EQ(r.Get(F::kKeySwitchInput), 32u);
}

// What the record held when the page opened comes back as it was, even a
// value outside what the page lets the operator choose.
TEST(SensorEtcPage, LeavingModeOneOrSwitchingOffPutsBackTheStoredBytes) {
  struct Case {
    const char* what;
    const char* fixture;
    SensorEtcTab tab;
    int edit;  // the value the operator chooses in between
    size_t at;
    std::vector<uint8_t> stored;
  };
  const Case cases[] = {
      {"a legal time", "system-3-24", SensorEtcTab::kAlarmTimer, 120, 10240, {0, 0, 0, 30}},
      {"a time above 999", "system-odd", SensorEtcTab::kAlarmTimer, 120, 10240, {0, 0, 0x13, 0x88}},
      {"a legal input", "system-3-24", SensorEtcTab::kKeySwitch, 4, 10249, {2}},
      {"an input above 15", "system-odd", SensorEtcTab::kKeySwitch, 4, 10249, {32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigRecord r = FixtureRecord(c.fixture);
    ASSERT_EQ(BytesAt(r, c.at, c.stored.size()), c.stored);
    SensorEtcState s = OpenSensorEtc(r, MakeSession(0, 16));
    SensorEtcSelectTab(s, c.tab);
    SensorEtcListChosen(r, s, 0, 1);  // mode 1, or the switch on
    if (c.tab == SensorEtcTab::kAlarmTimer)
      SensorEtcValueChosen(r, s, 0, c.edit);
    else
      SensorEtcListChosen(r, s, 1, c.edit);
    ASSERT_NE(BytesAt(r, c.at, c.stored.size()), c.stored);
    const PageChange back = SensorEtcListChosen(r, s, 0, c.tab == SensorEtcTab::kAlarmTimer ? 2 : 0);
    EXPECT_EQ(back.written.size(), 2u);
    EXPECT_EQ(BytesAt(r, c.at, c.stored.size()), c.stored);
  }
}

}  // namespace
}  // namespace vidarc
