// The auto delete and Smart pages.
#include "setup/system/autodelete.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

TEST(AutoDeletePage, SliderAndTextOfTheStoredValue) {
  ConfigRecord r = test::FixtureRecord("system-odd");  // byte 3104 holds 120
  // Above 99: the slider and the label at 99, the byte kept until it moves.
  EXPECT_EQ(AutoDeletePosition(r), 99);
  EXPECT_EQ(AutoDeleteText(AutoDeletePosition(r)), Fmt("99 %s", kTextDays));
  EXPECT_EQ(r.Get(FieldId::kAutoDelete), 120u);
  // Moving to 0 stores 0 and shows text 5243; no leading zero.
  EXPECT_EQ(AutoDeleteMoved(r, 0).written, (std::vector<FieldRef>{{FieldId::kAutoDelete, 0}}));
  EXPECT_EQ(r.Get(FieldId::kAutoDelete), 0u);
  EXPECT_EQ(AutoDeleteText(0), Res(5243));
  EXPECT_EQ(AutoDeleteText(5), Fmt("5 %s", kTextDays));
  AutoDeleteMoved(r, 150);  // a slider never gives more than 99
  EXPECT_EQ(r.Get(FieldId::kAutoDelete), 99u);
}

TEST(SmartPage, ValueShowsTwoDigitsAndTheStoredValue) {
  ConfigRecord r = test::FixtureRecord("system-odd");  // byte 4517 holds 120
  EXPECT_EQ(SmartPosition(r), 99);
  EXPECT_EQ(SmartShown(r), Fmt("120 %s", kTextSmartUnit));  // the stored value, not the slider's
  SmartMoved(r, 5);
  EXPECT_EQ(SmartShown(r), Fmt("05 %s", kTextSmartUnit));
  SmartMoved(r, 0);
  EXPECT_EQ(SmartShown(r), Res(5243));
  EXPECT_EQ(r.Get(FieldId::kSmartNumber), 0u);
}

TEST(SmartPage, OnOffRows) {
  ConfigRecord r = test::FixtureRecord("version-2-7");
  ASSERT_TRUE(r.Present(FieldId::kSmartFirst));
  const std::vector<uint8_t> before = r.Store();
  // A byte other than 1 lights Off; On stores 1.
  std::vector<uint8_t> b = before;
  b[4516] = 7;
  r.Load(b.data(), b.size());
  EXPECT_EQ(SmartLooks(r, 0), (OnOffLooks{0, 1}));
  EXPECT_EQ(SmartSetOnOff(r, 0, true).written, (std::vector<FieldRef>{{FieldId::kSmartFirst, 0}}));
  EXPECT_EQ(SmartLooks(r, 0), (OnOffLooks{1, 0}));
  SmartSetOnOff(r, 1, true);
  EXPECT_EQ(r.Get(FieldId::kSmartThird), 1u);
  SmartSetOnOff(r, 1, false);
  EXPECT_EQ(r.Get(FieldId::kSmartThird), 0u);
  EXPECT_TRUE(SmartSetOnOff(r, 2, true).Empty());
  // Before 2.7 the page has no bytes to write.
  ConfigRecord old = test::FixtureRecord("version-2-5");
  EXPECT_TRUE(SmartSetOnOff(old, 0, true).Empty());
  EXPECT_TRUE(SmartMoved(old, 4).Empty());
}

}  // namespace
}  // namespace vidarc
