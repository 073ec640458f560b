// The values the System pages may write, as the field table holds them: the
// property run and the fuzzer check every page write against it.
#include <gtest/gtest.h>

#include "config/configrecord.h"

namespace vidarc {
namespace {

TEST(SystemFields, LegalValuesOfTheSystemPages) {
  struct Case {
    FieldId field;
    std::vector<uint32_t> legal, illegal;
  };
  const Case cases[] = {
      {FieldId::kVideoStandard, {0, 1}, {2}},
      {FieldId::kBasicNumber, {0, 15}, {16}},
      {FieldId::kLanguage, {0, 63}, {64}},
      {FieldId::kDateOrder, {0, 2}, {3}},
      {FieldId::kResolution, {0, 3}, {4}},
      {FieldId::kBasicSetting4452, {0, 3}, {4}},
      {FieldId::kKSetting, {0, 1, 99999}, {100000}},
      {FieldId::kAutoDelete, {0, 99}, {100}},
      {FieldId::kSmartNumber, {0, 99}, {100}},
      {FieldId::kSmartFirst, {0, 1}, {2}},
      {FieldId::kLevel, {0, 1}, {2}},
      {FieldId::kLevel2, {0, 1}, {3}},
      {FieldId::kRights2, {0, 1}, {2}},
      {FieldId::kAutoLogoutSecond2, {0, 3}, {4}},
      {FieldId::kNinthRight, {0, 1}, {2}},
      {FieldId::kLiveChannel, {0, 1}, {2}},
      {FieldId::kDstMode, {0, 1, 29}, {30}},
      {FieldId::kDstMonth, {0, 11}, {12}},
      {FieldId::kDstWeek, {0, 4}, {5}},
      {FieldId::kDstWeekday, {0, 6}, {7}},
      {FieldId::kDstDay, {0, 30}, {31}},
      {FieldId::kDstOffsetHour, {0, 23}, {24}},
      {FieldId::kDstConfirm, {0, 1}, {2}},
      {FieldId::kCityZone, {0, 23}, {24, 25}},  // zone 24 is kept, never chosen
      {FieldId::kCityZoneOld, {0, 23}, {24}},
      {FieldId::kNtpMode, {0, 2}, {3}},
      {FieldId::kNtpServerKind, {0, 2}, {3}},
      {FieldId::kNtpServerAddress, {0, 255}, {256}},
      {FieldId::kPtzProtocol, {0, 63}, {64}},
      {FieldId::kPtzBaud, {0, 5}, {6, 255}},
      {FieldId::kKbdBaud, {0, 5}, {6}},
      {FieldId::kPanLowSpeed, {0, 9}, {10}},
      {FieldId::kSensorType, {0, 2}, {3}},
      {FieldId::kSensorSecond, {0, 2}, {3}},
      {FieldId::kAlarmTimerMode, {0, 2}, {3}},
      {FieldId::kAlarmTimerTime, {1, 999}, {1000}},
      {FieldId::kKeySwitch, {0, 1}, {2}},
      {FieldId::kKeySwitchInput, {0, 15}, {16}},
  };
  for (const Case& c : cases) {
    for (uint32_t v : c.legal) EXPECT_TRUE(IsLegal(c.field, v)) << Field(c.field).name << " " << v;
    for (uint32_t v : c.illegal) EXPECT_FALSE(IsLegal(c.field, v)) << Field(c.field).name << " " << v;
  }
  // IDs are texts of 31 characters and a zero; passwords are secrets; the
  // server name may fill its 32 bytes; the recorder's default server is
  // read-only.
  EXPECT_EQ(Field(FieldId::kUserId2).type, FieldType::kText);
  EXPECT_TRUE(Field(FieldId::kPassword2).secret);
  EXPECT_TRUE(Field(FieldId::kOldPassword).secret);
  EXPECT_EQ(Field(FieldId::kNtpServerName).type, FieldType::kTextFull);
  EXPECT_EQ(Field(FieldId::kNtpDefaultServer).owner, SetupSlot::kNoPage);
}

}  // namespace
}  // namespace vidarc
