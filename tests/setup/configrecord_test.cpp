/*
 * Checks ConfigRecord and its field table: big-endian wide fields, byte-exact load and store,
 * version gates, the table's layout, legal values, text writes, CRC payloads, secret masking and
 * wiping, and the setup facts. Records come from hand-written fixtures, from random bytes with a
 * fixed seed, or from Blank, a zero record with a version in bytes 0 and 1. Most tests load bytes,
 * perform reads or writes, then compare Store with the bytes loaded so that any byte changed
 * outside the intended element shows up. FieldAt, ElementOffset and ConvertedRows tie offsets back
 * to fields, so the table and the record are checked against each other.
 */
#include "config/configrecord.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "configfixtures.h"
#include "setup/frame/setupfacts.h"

namespace vidarc {
namespace {

using test::FixtureBytes;
using test::FixtureRecord;

// A fixed seed makes each random record the same on every run, so a failure can be reproduced.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

ConfigRecord Loaded(const std::vector<uint8_t>& bytes) {
  ConfigRecord r;
  r.Load(bytes.data(), bytes.size());
  return r;
}

// A record of `length` zero bytes of the given version.
std::vector<uint8_t> Blank(size_t length, uint8_t major = 3, uint8_t minor = 29) {
  std::vector<uint8_t> b(length, 0);
  // Bytes 0 and 1 are the major and minor version; a zero record of 3.29 passes every gate that
  // compares from a lower version.
  if (length > 0) b[0] = major;
  if (length > 1) b[1] = minor;
  return b;
}

// ---- Byte order -------------------------------------------------------------

TEST(ConfigRecord, PoisonRecordReadsEveryWideFieldBigEndian) {
  // In the poison fixture each wide element holds distinct bytes, so a value read in the wrong
  // byte order or at the wrong offset cannot match.
  const ConfigRecord r = FixtureRecord("poison");
  struct Case {
    FieldId field;
    int index;
    uint32_t want;
  };
  const Case cases[] = {
      {FieldId::kRecorderClock, 0, 0x01020304},    {FieldId::kPreAlarmDuration, 0, 0x0506},
      {FieldId::kPostAlarmDuration, 0, 0x0708},    {FieldId::kWide3504, 0, 0x090A0B0C},
      {FieldId::kWide3508, 0, 0x0D0E0F10},         {FieldId::kWide4216, 0, 0x1112},
      {FieldId::kWide4218, 0, 0x1314},             {FieldId::kPanLowSpeed, 0, 0xA000},
      {FieldId::kPanLowSpeed, 15, 0xA00F},         {FieldId::kPanHighSpeed, 3, 0xA103},
      {FieldId::kTiltLowSpeed, 7, 0xA207},         {FieldId::kTiltHighSpeed, 15, 0xA30F},
      {FieldId::kWide4448, 0, 0x15161718},         {FieldId::kBasicSetting4452, 0, 0x191A1B1C},
      {FieldId::kAlarmMode, 0, 0x1D1E1F20},        {FieldId::kEventDuration2, 0, 0x21222324},
      {FieldId::kEventDuration3, 0, 0x25262728},   {FieldId::kMoreNumber, 0, 0xB000},
      {FieldId::kMoreNumber, 15, 0xB00F},          {FieldId::kMoreNumber, 16, 0xB100},
      {FieldId::kMoreNumber, 63, 0xB30F},          {FieldId::kKSetting, 0, 0x292A2B2C},
      {FieldId::kWide10188, 0, 0x2D2E2F30},        {FieldId::kAlarmTimerTime, 0, 0x31323334},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.Get(c.field, c.index), c.want) << Field(c.field).name << "[" << c.index << "]";
}

TEST(ConfigRecord, EveryConvertedWordReadsAsItsBytesInNetworkOrder) {
  const std::vector<uint8_t> b = FixtureBytes("poison");
  const ConfigRecord r = Loaded(b);
  // For every converted row the expected value is built most significant byte first, shifting 8
  // bits per byte; bytes 0A 0B give 0x0A0B.
  for (const ConvertedRow& row : ConvertedRows()) {
    for (int k = 0; k < row.count; ++k) {
      const size_t at = row.offset + size_t(k) * row.width;
      uint32_t want = 0;
      for (int i = 0; i < row.width; ++i) want = want << 8 | b[at + size_t(i)];
      FieldId id;
      int index;
      // FieldAt must find the element holding the first byte, and ElementOffset must map that
      // element back to the same offset.
      ASSERT_TRUE(FieldAt(at, id, index)) << at;
      EXPECT_EQ(ElementOffset(Field(id), index), at);
      EXPECT_EQ(r.Get(id, index), want) << "offset " << at;
    }
  }
}

TEST(ConfigRecord, WritesWideFieldsBigEndianInPlace) {
  ConfigRecord r = Loaded(Blank(10284));
  // Bytes 1, 2 read 258 in a 16-bit field, 0, 0, 1, 2 in a 32-bit one.
  std::vector<uint8_t> b = Blank(10284);
  // Bytes 650 and 651 are the post-alarm duration: 1 and 2 read 0x0102 = 258; the 32-bit field at
  // 10168 to 10171 holding 0, 0, 1, 2 also reads 258.
  b[650] = 1;
  b[651] = 2;
  b[10168] = 0;
  b[10169] = 0;
  b[10170] = 1;
  b[10171] = 2;
  r = Loaded(b);
  EXPECT_EQ(r.Get(FieldId::kPostAlarmDuration), 258u);
  EXPECT_EQ(r.Get(FieldId::kKSetting), 258u);

  // Writes go back big-endian in place: 200 is 00 C8 at 650; 70000 is 0x00011170 at 10168; 999 is
  // 03 E7 in element 5 at 5270; 9 is 00 09 at 4420.
  ASSERT_TRUE(r.Set(FieldId::kPostAlarmDuration, 0, 200));
  ASSERT_TRUE(r.Set(FieldId::kKSetting, 0, 70000));
  ASSERT_TRUE(r.Set(FieldId::kMoreNumber, 5, 999));
  ASSERT_TRUE(r.Set(FieldId::kTiltHighSpeed, 2, 9));
  const std::vector<uint8_t> s = r.Store();
  EXPECT_EQ(s[650], 0x00);
  EXPECT_EQ(s[651], 0xC8);
  EXPECT_EQ((std::vector<uint8_t>(s.begin() + 10168, s.begin() + 10172)),
            (std::vector<uint8_t>{0x00, 0x01, 0x11, 0x70}));
  EXPECT_EQ(s[5270], 0x03);
  EXPECT_EQ(s[5271], 0xE7);
  EXPECT_EQ(s[4420], 0x00);
  EXPECT_EQ(s[4421], 0x09);
}

// ---- Load and store ------------------------------------------------------------

TEST(ConfigRecord, StoreAfterLoadIsTheRecordAsReceived) {
  // Lengths include empty, one byte, exactly kConfigRecordMax, one past it and far past it, so
  // load and store must keep every length and every byte.
  const std::vector<std::vector<uint8_t>> records = {
      {},
      {7},
      Random(5000, 1),
      Random(kConfigRecordMax, 2),
      Random(kConfigRecordMax + 1, 3),
      Random(70000, 4),
      FixtureBytes("poison"),
      FixtureBytes("version-3-14"),
  };
  for (const auto& b : records) {
    const ConfigRecord r = Loaded(b);
    EXPECT_EQ(r.Length(), b.size());
    EXPECT_EQ(r.Store(), b) << "length " << b.size();
  }
}

TEST(ConfigRecord, TailPastWhatTheClientKeepsGoesBackUntouched) {
  const std::vector<uint8_t> b = FixtureBytes("poison");
  // The poison fixture is 64600 bytes, longer than kConfigRecordMax, so it carries a tail the
  // client does not edit.
  ASSERT_EQ(b.size(), 64600u);
  ConfigRecord r = Loaded(b);
  EXPECT_EQ(r.RedactedHex(64510, 10), "00 7F 54 41 49 4C 00 FF 80 00");
  // Editing every writable field leaves the tail alone.
  for (const FieldDef& f : ConfigFields()) {
    for (int i = 0; i < f.count; ++i) {
      if (f.type == FieldType::kText || f.type == FieldType::kTextFull) {
        r.SetText(f.id, i, "x");
      } else if (f.legal.kind == LegalValues::kRange) {
        r.Set(f.id, i, f.legal.lo);
      }
    }
  }
  const std::vector<uint8_t> s = r.Store();
  ASSERT_EQ(s.size(), b.size());
  // Every byte from kConfigRecordMax to the end must match what was loaded.
  EXPECT_TRUE(std::equal(s.begin() + long(kConfigRecordMax), s.end(), b.begin() + long(kConfigRecordMax)));
}

TEST(ConfigRecord, AnyLengthOpensAndFieldsPastItAreAbsent) {
  for (size_t length : {size_t(0), size_t(1), size_t(80), size_t(4458), size_t(5000), size_t(70000)}) {
    const std::vector<uint8_t> b = Random(length, uint32_t(length));
    std::vector<uint8_t> versioned = b;
    // Records longer than one byte are stamped 3.29; lengths 0 and 1 keep no full version.
    if (length > 1) versioned[0] = 3, versioned[1] = 29;
    ConfigRecord r = Loaded(versioned);
    for (const FieldDef& f : ConfigFields()) {
      for (int i = 0; i < f.count; ++i) {
        // An element counts only when all of its bytes fit the length and its gate passes for the
        // record's version.
        const bool inside = ElementOffset(f, i) + f.width <= length;
        const bool present = inside && GatePasses(f.gate, r.Version());
        EXPECT_EQ(r.Present(f.id, i), present) << f.name << "[" << i << "] length " << length;
        if (!present) {
          // An absent element reads 0 and an empty text, and both kinds of write are refused.
          EXPECT_EQ(r.Get(f.id, i), 0u);
          EXPECT_EQ(r.GetText(f.id, i), "");
          EXPECT_FALSE(r.Set(f.id, i, f.legal.lo));
          EXPECT_FALSE(r.SetText(f.id, i, "x"));
        }
      }
    }
    // Even after every refused write the stored bytes equal the versioned bytes loaded.
    EXPECT_EQ(r.Store(), versioned);
  }
}

TEST(ConfigRecord, ElementsStraddlingTheEndAreAbsentOneByOne) {
  ConfigRecord r = Loaded(Blank(80));
  // Covert element 7 is byte 72 + 7 = 79, the last byte of an 80-byte record; element 8 at byte 80
  // lies outside.
  EXPECT_TRUE(r.Present(FieldId::kCovert, 7));    // byte 79
  EXPECT_FALSE(r.Present(FieldId::kCovert, 8));   // byte 80
  r = Loaded(Blank(4458));
  // In a 4458-byte record the field at 4452 to 4455 fits, while the alarm mode at 4456 to 4459
  // runs past the end and is absent as a whole.
  EXPECT_TRUE(r.Present(FieldId::kBasicSetting4452));
  EXPECT_FALSE(r.Present(FieldId::kAlarmMode));  // needs 4456 to 4459
}

// ---- Gates ---------------------------------------------------------------

TEST(ConfigRecord, GatesCompareMajorFirstAndMinorAsAWholeNumber) {
  struct Case {
    FieldGate gate;
    RecordVersion v;
    bool passes;
  };
  // The major version is compared first and the minor as a whole number: 3.140 passes From3_14
  // while 3.8 fails, 4.0 passes and 2.99 fails; the Below gates exclude their own bound, so 2.1
  // fails Below2_1.
  const Case cases[] = {
      {FieldGate::kAlways, {0, 0}, true},     {FieldGate::kFrom3_14, {3, 8}, false},
      {FieldGate::kFrom3_14, {3, 13}, false}, {FieldGate::kFrom3_14, {3, 14}, true},
      {FieldGate::kFrom3_14, {3, 140}, true}, {FieldGate::kFrom3_14, {4, 0}, true},
      {FieldGate::kFrom3_14, {2, 99}, false}, {FieldGate::kFrom2_7, {2, 6}, false},
      {FieldGate::kFrom2_7, {2, 7}, true},    {FieldGate::kFrom2_7, {10, 0}, true},
      {FieldGate::kBelow2_1, {0, 0}, true},   {FieldGate::kBelow2_1, {2, 0}, true},
      {FieldGate::kBelow2_1, {2, 1}, false},  {FieldGate::kBelow2_1, {3, 0}, false},
      {FieldGate::kBelow3_0, {2, 255}, true}, {FieldGate::kBelow3_0, {3, 0}, false},
      {FieldGate::kFrom3_24, {3, 23}, false}, {FieldGate::kFrom3_24, {3, 24}, true},
      {FieldGate::kFrom3_0, {255, 255}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GatePasses(c.gate, c.v), c.passes)
        << Gates()[size_t(c.gate)].name << " at " << int(c.v.major) << "." << int(c.v.minor);
  // The table is in enum order.
  for (size_t i = 0; i < Gates().size(); ++i) EXPECT_EQ(size_t(Gates()[i].gate), i);
}

TEST(ConfigRecord, VersionFixturesHaveTheirGateAndNotTheNext) {
  struct Case {
    const char* fixture;
    RecordVersion v;
    FieldId has;
    uint32_t value;  // 0: a text, checked below
    FieldId lacks;
  };
  // Each fixture is a record of version `v` holding a field of that version's gate (`has`) and a
  // non-zero byte where the next gate's field (`lacks`) would sit.
  const Case cases[] = {
      {"version-0-0", {0, 0}, FieldId::kCityZoneOld, 5, FieldId::kResolution0},
      {"version-2-0", {2, 0}, FieldId::kResolution0, 1, FieldId::kCityZone},
      {"version-2-1", {2, 1}, FieldId::kCityZone, 7, FieldId::kBasicSetting4452},
      {"version-2-2", {2, 2}, FieldId::kBasicSetting4452, 2, FieldId::kEventDuration2},
      {"version-2-5", {2, 5}, FieldId::kEventDuration2, 30, FieldId::kSmartFirst},
      {"version-2-7", {2, 7}, FieldId::kSmartFirst, 1, FieldId::kUserId},
      {"version-3-0", {3, 0}, FieldId::kUserId, 0, FieldId::kAutoLogoutFirst},
      {"version-3-1", {3, 1}, FieldId::kAutoLogoutFirst, 2, FieldId::kMoreCamera},
      {"version-3-2", {3, 2}, FieldId::kMoreCamera, 3, FieldId::kEventRow5Third},
      {"version-3-4", {3, 4}, FieldId::kEventRow5Third, 1, FieldId::kLiveChannel},
      {"version-3-7", {3, 7}, FieldId::kLiveChannel, 1, FieldId::kUserId2},
      {"version-3-9", {3, 9}, FieldId::kUserId2, 0, FieldId::kEventLateFirst},
      {"version-3-11", {3, 11}, FieldId::kEventLateFirst, 1, FieldId::kNinthRight},
      {"version-3-12", {3, 12}, FieldId::kNinthRight, 1, FieldId::kKSetting},
      {"version-3-13", {3, 13}, FieldId::kKSetting, 1234, FieldId::kCameraState},
      {"version-3-14", {3, 14}, FieldId::kCameraState, 1, FieldId::kEventOptionThird},
      {"version-3-17", {3, 17}, FieldId::kEventOptionThird, 2, FieldId::kMailTimeHour},
      {"version-3-19", {3, 19}, FieldId::kMailTimeHour, 7, FieldId::kDisplayList5421},
      {"version-3-21", {3, 21}, FieldId::kDisplayList5421, 4, FieldId::kEtcFirst},
      {"version-3-23", {3, 23}, FieldId::kEtcFirst, 1, FieldId::kAlarmTimerMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<uint8_t> b = FixtureBytes(c.fixture);
    const ConfigRecord r = Loaded(b);
    EXPECT_EQ(r.Version().major, c.v.major);
    EXPECT_EQ(r.Version().minor, c.v.minor);
    EXPECT_TRUE(r.Present(c.has));
    // A value of 0 marks a text field, whose content is checked after the loop.
    if (c.value) {
      EXPECT_EQ(r.Get(c.has), c.value);
    }
    // The next gate's field holds a byte in the fixture, yet reads nothing.
    EXPECT_FALSE(r.Present(c.lacks));
    const FieldDef& lacks = Field(c.lacks);
    // The lacking field's bytes are non-zero in the fixture, so its absence comes from the gate
    // and not from zero bytes.
    EXPECT_TRUE(std::any_of(b.begin() + lacks.offset, b.begin() + lacks.offset + lacks.width,
                            [](uint8_t x) { return x != 0; }))
        << "the fixture should hold a value there";
    EXPECT_EQ(r.Get(c.lacks), 0u);
    EXPECT_EQ(r.GetText(c.lacks), "");
    // Every field follows its gate.
    for (const FieldDef& f : ConfigFields()) EXPECT_EQ(r.Present(f.id), GatePasses(f.gate, c.v)) << f.name;
  }
  EXPECT_EQ(FixtureRecord("version-3-0").GetText(FieldId::kUserId), "admin");
  EXPECT_EQ(FixtureRecord("version-3-9").GetText(FieldId::kUserId2), "guest");
  EXPECT_EQ(FixtureRecord("version-2-7").GetText(FieldId::kOldUserId), "user");
  // The old user ID reads at 2.7 but not at 3.0, and the old city zone reads at 2.0 but not at
  // 2.1.
  EXPECT_EQ(FixtureRecord("version-3-0").GetText(FieldId::kOldUserId), "");
  EXPECT_EQ(FixtureRecord("version-2-0").Get(FieldId::kCityZoneOld), 5u);
  EXPECT_EQ(FixtureRecord("version-2-1").Get(FieldId::kCityZoneOld), 0u);
}

TEST(ConfigRecord, AnAbsentFieldIsNeverWrittenWhateverItsBytes) {
  std::vector<uint8_t> b = FixtureBytes("version-3-13");
  ConfigRecord r = Loaded(b);
  // A 3.13 record has no camera state, so even values that would be legal are refused and the
  // bytes stay as loaded.
  EXPECT_FALSE(r.Set(FieldId::kCameraState, 0, 0));
  EXPECT_FALSE(r.Set(FieldId::kCameraState, 3, 1));
  EXPECT_EQ(r.Store(), b);
}

// ---- The field table ----------------------------------------------------------

TEST(ConfigFields, TableIsInIdOrderByOffsetWithoutOverlaps) {
  // Each byte any element covers is claimed once; emplace returning false means two fields share
  // that byte.
  std::map<size_t, std::string> owner;  // byte -> field name
  size_t lastOffset = 0;
  for (size_t i = 0; i < ConfigFields().size(); ++i) {
    const FieldDef& f = ConfigFields()[i];
    // Each field's id must equal its position in the table, and offsets must not decrease.
    EXPECT_EQ(size_t(f.id), i) << f.name;
    EXPECT_GE(f.offset, lastOffset) << f.name;
    lastOffset = f.offset;
    EXPECT_GE(f.count, 1) << f.name;
    EXPECT_GE(f.stride, f.width) << f.name;
    // U16 fields must be 2 bytes wide and U32 fields 4; other types declare their own width.
    const uint16_t width = f.type == FieldType::kU16 ? 2 : f.type == FieldType::kU32 ? 4 : f.width;
    EXPECT_EQ(f.width, width) << f.name;
    for (int e = 0; e < f.count; ++e) {
      for (int k = 0; k < f.width; ++k) {
        const size_t at = ElementOffset(f, e) + size_t(k);
        // Every element must end below 10284, the end of what the pages use.
        EXPECT_LT(at, 10284u) << f.name << ": the pages use bytes up to 10283";
        auto [it, fresh] = owner.emplace(at, f.name);
        EXPECT_TRUE(fresh) << f.name << " overlaps " << it->second << " at " << at;
      }
    }
  }
}

TEST(ConfigFields, WideFieldsAreExactlyTheConvertedRows) {
  std::set<size_t> converted, wide;
  for (const ConvertedRow& row : ConvertedRows())
    for (size_t k = 0; k < size_t(row.width) * row.count; ++k) converted.insert(row.offset + k);
  for (const FieldDef& f : ConfigFields()) {
    if (f.type != FieldType::kU16 && f.type != FieldType::kU32) continue;
    for (int e = 0; e < f.count; ++e)
      for (int k = 0; k < f.width; ++k) wide.insert(ElementOffset(f, e) + size_t(k));
  }
  EXPECT_EQ(wide, converted);
  EXPECT_EQ(ConvertedRows().size(), 17u);
}

TEST(ConfigFields, FieldAtNamesTheElementHoldingAByte) {
  struct Case {
    size_t offset;
    bool found;
    FieldId field;
    int index;
  };
  // Offsets inside, at the edges of, and between fields: user ID element 0 spans 4600 to 4627 and
  // element 1 starts at 4628; one-byte rights elements count from 5424; 601, 4142, 9174 and 10284
  // belong to no field.
  const Case cases[] = {
      {4600, true, FieldId::kUserId, 0},        {4627, true, FieldId::kUserId, 0},
      {4628, true, FieldId::kUserId, 1},        {5418, true, FieldId::kArchivePassword, 0},
      {5419, true, FieldId::kArchivePassword, 0}, {5423, true, FieldId::kEventOptionThird, 0},
      {5424, true, FieldId::kRights2, 0},       {5473, true, FieldId::kRights2, 49},
      {5474, true, FieldId::kRights2, 50},      {6514, true, FieldId::kUserId2, 20},
      {8114, true, FieldId::kPassword2, 20},    {9073, true, FieldId::kPassword2, 49},
      {9074, true, FieldId::kAutoLogoutFirst2, 0}, {9174, false, FieldId::kCount, 0},
      {3213, true, FieldId::kDstWeek, 1},       {3220, true, FieldId::kDstConfirm, 0},
      {10215, true, FieldId::kAttachImage, 7},  {10283, true, FieldId::kSensorSecond, 15},
      {10284, false, FieldId::kCount, 0},       {601, false, FieldId::kCount, 0},
      {4142, false, FieldId::kCount, 0},        {4353, true, FieldId::kPanHighSpeed, 0},
      {10198, true, FieldId::kMailTimeHour, 2}, {10199, true, FieldId::kMailTimeMinute, 2},
      {10201, true, FieldId::kMailWeekEntry, 0}, {10204, true, FieldId::kMailTime4Second, 0},
  };
  for (const Case& c : cases) {
    FieldId id = FieldId::kCount;
    int index = -1;
    EXPECT_EQ(FieldAt(c.offset, id, index), c.found) << c.offset;
    if (!c.found) continue;
    EXPECT_EQ(id, c.field) << c.offset << " is in " << Field(id).name;
    EXPECT_EQ(index, c.index) << c.offset;
  }
}

TEST(ConfigFields, EveryStretchOfTheRecordMapIsCovered) {
  // First and last byte of each stretch the pages read or write.
  const size_t ends[] = {0,    1,    2,    3,    4,    7,    8,    71,   72,    87,    88,    599,  600,  604,
                         635,  636,  639,  644,  652,  656,  767,  768,  2351,  2352,  2383,  2384, 2551, 2552,
                         2599, 2616, 2647, 2648, 2652, 2656, 2660, 2668, 2768,  3087,  3088,  3103, 3104, 3108,
                         3155, 3156, 3172, 3188, 3204, 3220, 3512, 4027, 4028,  4039,  4040,  4044, 4123, 4124,
                         4139, 4140, 4215, 4320, 4447, 4452, 4467, 4516, 4518,  4519,  4521,  4524, 5123, 5124,
                         5126, 5128, 5129, 5132, 5387, 5388, 5419, 5420, 5421,  5422,  5423,  5424, 9173, 9176,
                         9607, 10104, 10106, 10108, 10134, 10168, 10172, 10187, 10192, 10204, 10208, 10223, 10224,
                         10230, 10232, 10233, 10236, 10249, 10268, 10283};
  for (size_t at : ends) {
    FieldId id;
    int index;
    EXPECT_TRUE(FieldAt(at, id, index)) << at;
  }
}

TEST(ConfigFields, LegalValuesFitTheirFieldsAndReadOnlyFieldsHaveNoPage) {
  for (const FieldDef& f : ConfigFields()) {
    const bool text = f.type == FieldType::kText || f.type == FieldType::kTextFull;
    if (text) continue;
    // The largest value each width holds: 255 for one byte, 65535 for two, 0xFFFFFFFF for four.
    const uint64_t widest = f.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * f.width)) - 1;
    // Fields no page owns must accept any value, so no range or list bound is checked for them.
    if (f.owner == SetupSlot::kNoPage) {
      EXPECT_EQ(f.legal.kind, LegalValues::kAny) << f.name;
      continue;
    }
    if (f.legal.kind == LegalValues::kRange) {
      EXPECT_LE(f.legal.hi, widest) << f.name;
    }
    // Each listed legal value must also fit the field's width.
    for (size_t i = 0; i < f.legal.listSize; ++i) EXPECT_LE(f.legal.list[i], widest) << f.name;
  }
}

TEST(ConfigFields, SecretsAreThePasswordsAndTheMailTexts) {
  std::set<FieldId> secret;
  for (const FieldDef& f : ConfigFields())
    if (f.secret) secret.insert(f.id);
  // Exactly these five fields are secret, no more and no fewer.
  EXPECT_EQ(secret, (std::set<FieldId>{FieldId::kOldPassword, FieldId::kMailText, FieldId::kPassword,
                                       FieldId::kArchivePassword, FieldId::kPassword2}));
}

TEST(ConfigFields, LegalValueTable) {
  struct Case {
    FieldId field;
    uint32_t value;
    bool legal;
  };
  // Values just inside and just outside each field's legal set; some sets have gaps, e.g. dwell
  // accepts 5 and 10 but not 6.
  const Case cases[] = {
      {FieldId::kHue, 100, true},           {FieldId::kHue, 101, false},
      {FieldId::kDwell, 5, true},           {FieldId::kDwell, 6, false},
      {FieldId::kDwell, 10, true},          {FieldId::kDwell, 240, true},
      {FieldId::kDwell, 245, false},        {FieldId::kDays5, 5, true},
      {FieldId::kDays5, 0, false},          {FieldId::kDays5, 47, false},
      {FieldId::kDays5, 90, true},          {FieldId::kDays5, 95, false},
      {FieldId::kEventDuration2, 90, true}, {FieldId::kEventDuration2, 91, false},
      {FieldId::kEventDuration2, 0, false}, {FieldId::kPreAlarmDuration, 15, true},
      {FieldId::kPreAlarmDuration, 16, false}, {FieldId::kMoreNumber, 0, false},
      {FieldId::kMoreNumber, 999, true},    {FieldId::kMoreNumber, 1000, false},
      {FieldId::kKSetting, 99999, true},    {FieldId::kKSetting, 100000, false},
      {FieldId::kPtzId, 255, true},         {FieldId::kPtzId, 256, false},
      {FieldId::kRate0, 30, true},          {FieldId::kRate0, 31, false},
      {FieldId::kCovert, 2, false},         {FieldId::kRecordOption, 6, true},
      {FieldId::kRecordOption, 7, false},   {FieldId::kPanLowSpeed, 9, true},
      {FieldId::kPanLowSpeed, 10, false},   {FieldId::kCameraTitle, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLegal(c.field, c.value), c.legal) << Field(c.field).name << " " << c.value;
}

// ---- Writing ------------------------------------------------------------------

TEST(ConfigRecord, RefusedWritesLeaveTheRecordAsItWas) {
  const std::vector<uint8_t> b = FixtureBytes("poison");
  ConfigRecord r = Loaded(b);
  // Each write is refused for its own reason: illegal value, element out of range either side,
  // read-only field, number written as text or text written as number.
  EXPECT_FALSE(r.Set(FieldId::kHue, 0, 101));                // not legal
  EXPECT_FALSE(r.Set(FieldId::kHue, 16, 50));                // no such element
  EXPECT_FALSE(r.Set(FieldId::kHue, -1, 50));
  EXPECT_FALSE(r.Set(FieldId::kVersionMajor, 0, 4));         // read-only
  EXPECT_FALSE(r.Set(FieldId::kRecorderClock, 0, 1));
  EXPECT_FALSE(r.Set(FieldId::kMailSpare, 0, 1));
  EXPECT_FALSE(r.Set(FieldId::kCameraTitle, 0, 1));          // a text
  EXPECT_FALSE(r.SetText(FieldId::kHue, 0, "1"));            // a number
  EXPECT_FALSE(r.SetText(FieldId::kNtpDefaultServer, 0, "x"));
  // None of the refused writes changed a byte, not even in part.
  EXPECT_EQ(r.Store(), b);
}

TEST(ConfigRecord, TextsAreCutToTheirFieldAndKeepOrClearTheRest) {
  ConfigRecord r = FixtureRecord("poison");
  // A title keeps the bytes after its zero.
  ASSERT_TRUE(r.SetText(FieldId::kCameraTitle, 0, "abc"));
  // The new title and its zero fill bytes 88 to 91, and bytes 92 onward keep what the poison
  // fixture held.
  EXPECT_EQ(r.RedactedHex(88, 9), "61 62 63 00 31 00 41 42 43");
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 0), "abc");
  // At most 31 characters and the zero; the next title is not touched.
  ASSERT_TRUE(r.SetText(FieldId::kCameraTitle, 0, std::string(40, 'Z')));
  // 40 characters are cut to 31 with the zero at 88 + 31 = 119, the last byte of title 0.
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 0), std::string(31, 'Z'));
  EXPECT_EQ(r.RedactedHex(119, 2), "00 00");
  // Text after an embedded zero is not written.
  ASSERT_TRUE(r.SetText(FieldId::kCameraTitle, 1, std::string("ab\0cd", 5)));
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 1), "ab");
  // A password is zero-filled behind the new one: nothing of the old stays.
  ASSERT_TRUE(r.SetText(FieldId::kPassword, 0, "pw"));
  const std::vector<uint8_t> s = r.Store();
  EXPECT_EQ(s[4852], 'p');
  EXPECT_EQ(s[4853], 'w');
  for (size_t k = 4854; k < 4884; ++k) EXPECT_EQ(s[k], 0) << k;
  // A zero-padded text may fill its whole width.
  ASSERT_TRUE(r.SetText(FieldId::kNtpServerName, 0, std::string(40, 'n')));
  EXPECT_EQ(r.GetText(FieldId::kNtpServerName, 0), std::string(32, 'n'));
  EXPECT_EQ(r.Get(FieldId::kWide4216), 0x1112u);
}

TEST(ConfigRecord, AFullTextWithoutItsZeroIsReadToItsWidthOnly) {
  std::vector<uint8_t> b = Blank(10284);
  // Bytes 88 to 599 hold sixteen 32-byte titles with no zero; each reads exactly 32 characters and
  // never runs into the next title.
  std::fill(b.begin() + 88, b.begin() + 600, 'A');  // every title full, no zero
  const ConfigRecord r = Loaded(b);
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 0), std::string(32, 'A'));
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 15), std::string(32, 'A'));
}

// ---- Payloads and CRC -----------------------------------------------------------

uint32_t Zlib(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0L, Z_NULL, 0), p, uInt(n))); }

TEST(ConfigRecord, PayloadCarriesTheCrcOfTheRecordAsZlibComputesIt) {
  const std::vector<uint8_t> b = FixtureBytes("poison");
  // A payload is the CRC-32 of the record, most significant byte first, followed by the record
  // bytes.
  std::vector<uint8_t> payload(4);
  const uint32_t crc = Zlib(b.data(), b.size());
  payload = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  payload.insert(payload.end(), b.begin(), b.end());

  ConfigRecord r;
  ASSERT_TRUE(r.LoadPayload(payload.data(), payload.size()));
  EXPECT_EQ(r.Store(), b);
  // StorePayload rebuilds the same four CRC bytes when nothing was edited.
  EXPECT_EQ(r.StorePayload(), payload);

  ASSERT_TRUE(r.Set(FieldId::kHue, 3, 77));
  const std::vector<uint8_t> edited = r.StorePayload();
  ASSERT_EQ(edited.size(), payload.size());
  // After an edit the CRC is recomputed over the new record bytes; hue element 3 is record byte
  // 11, payload byte 4 + 11.
  const uint32_t want = Zlib(edited.data() + 4, edited.size() - 4);
  EXPECT_EQ((uint32_t(edited[0]) << 24 | uint32_t(edited[1]) << 16 | uint32_t(edited[2]) << 8 | edited[3]), want);
  EXPECT_EQ(edited[4 + 11], 77);
}

TEST(ConfigRecord, APayloadWithAWrongCrcOrNoCrcLoadsNothing) {
  const ConfigRecord before = FixtureRecord("version-3-14");
  ConfigRecord r = before;
  std::vector<uint8_t> payload = before.StorePayload();
  // Flipping one bit of the CRC makes the payload refused, as does any payload shorter than four
  // bytes; the record keeps its bytes after each refusal.
  payload[2] ^= 0x01;
  EXPECT_FALSE(r.LoadPayload(payload.data(), payload.size()));
  for (size_t n = 0; n < 4; ++n) EXPECT_FALSE(r.LoadPayload(payload.data(), n));
  EXPECT_EQ(r.Store(), before.Store());
  // Four bytes: the CRC of an empty record, which is 0.
  const uint8_t empty[4] = {0, 0, 0, 0};
  EXPECT_TRUE(r.LoadPayload(empty, 4));
  EXPECT_EQ(r.Length(), 0u);
}

// ---- Secrets --------------------------------------------------------------------

TEST(ConfigRecord, DumpsMaskEverySecretByte) {
  const ConfigRecord r = FixtureRecord("poison");
  // Bytes 4848 to 4851 print as hex, while 4852, the first password byte, prints as "**".
  const std::string around = r.RedactedHex(4848, 40);
  EXPECT_EQ(around.substr(0, 15), "00 00 00 00 ** ");
  EXPECT_EQ(around.find("73 65 63"), std::string::npos);  // "sec"
  // The listed byte sequences must not appear anywhere in the whole dump, whereas the user ID and
  // title bytes must.
  const std::string whole = r.RedactedHex(0, r.Length());
  for (const char* secret : {"73 65 63 72 65 74", "6D 61 69 6C 70 61 73 73", "67 75 65 73 74 70 77",
                             "61 72 63 68 69 76 65", "6D 61 69 6C 40"})
    EXPECT_EQ(whole.find(secret), std::string::npos) << secret;
  // The user ID and the title are not secrets.
  EXPECT_NE(whole.find("61 64 6D 69 6E"), std::string::npos);
  EXPECT_NE(whole.find("43 41 4D 20 31"), std::string::npos);
}

TEST(ConfigRecord, WipingSecretsZeroesThemAndNothingElse) {
  const std::vector<uint8_t> b = FixtureBytes("poison");
  ConfigRecord r = Loaded(b);
  r.WipeSecrets();
  const std::vector<uint8_t> s = r.Store();
  ASSERT_EQ(s.size(), b.size());
  // Each byte inside a secret field becomes zero and every other byte, including bytes in no
  // field, keeps its value.
  for (size_t at = 0; at < s.size(); ++at) {
    FieldId id;
    int index;
    const bool secret = FieldAt(at, id, index) && Field(id).secret;
    EXPECT_EQ(s[at], secret ? 0 : b[at]) << at;
  }
  EXPECT_EQ(r.GetText(FieldId::kUserId), "admin");
  EXPECT_EQ(r.GetText(FieldId::kPassword), "");
}

TEST(ConfigRecord, WipeForgetsTheRecordAndMovedFromRecordsAreEmpty) {
  ConfigRecord r = FixtureRecord("poison");
  ConfigRecord moved = std::move(r);
  // A moved-from record is empty: length 0 and no stored bytes.
  EXPECT_EQ(r.Length(), 0u);
  EXPECT_TRUE(r.Store().empty());
  EXPECT_EQ(moved.Length(), 64600u);
  moved.Wipe();
  EXPECT_EQ(moved.Length(), 0u);
  // Wipe drops the bytes, so the version reads 0 and even the version field is absent.
  EXPECT_EQ(moved.Version().major, 0);
  EXPECT_FALSE(moved.Present(FieldId::kVersionMajor));
  std::vector<uint8_t> bytes = {1, 2, 3};
  // WipeBytes zeroes the vector in place and keeps its size.
  WipeBytes(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0}));
}

// ---- The frame's facts --------------------------------------------------------------

TEST(SetupFacts, ModelClassByProductNumber) {
  // Product numbers 1 to 4 give classes 1 to 4, 8 gives 1, and no product or any other listed
  // number gives 0.
  const std::pair<std::optional<uint8_t>, int> cases[] = {
      {std::nullopt, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 0}, {7, 0}, {8, 1}, {9, 0}, {255, 0},
  };
  for (const auto& [product, cls] : cases)
    EXPECT_EQ(ModelClassOf(product), cls) << (product ? int(*product) : -1);
}

TEST(SetupFacts, LowRateStepAndCapabilityFlagByVersion) {
  struct Case {
    RecordVersion v;
    int lowRateStep;
    uint8_t camCap;
  };
  // Among these versions the low rate step is 6 from 3.8 upward and 5 below, and the capability
  // flag is 1 only at 3.14 and 4.0.
  const Case cases[] = {{{3, 14}, 6, 1}, {{3, 8}, 6, 0}, {{3, 7}, 5, 0}, {{4, 0}, 6, 1},
                        {{2, 20}, 5, 0}, {{0, 0}, 5, 0}, {{3, 13}, 6, 0}};
  for (const Case& c : cases) {
    const SetupFacts f = MakeSetupFacts(c.v, uint8_t(8));
    EXPECT_EQ(f.m_nLowRateStep, c.lowRateStep) << int(c.v.major) << "." << int(c.v.minor);
    EXPECT_EQ(f.m_bCamCapFlags, c.camCap) << int(c.v.major) << "." << int(c.v.minor);
    EXPECT_EQ(f.m_nModelClass, 1);
    EXPECT_EQ(f.m_byVerMajor, c.v.major);
    EXPECT_EQ(f.m_byVerMinor, c.v.minor);
  }
}

// The shortest record the setup frame opens reaches the end of every field
// that records of all versions have and a page shows, and no further; the
// records of the oldest versions are longer.
TEST(ConfigRecord, TheShortestEditableRecordHoldsEveryFieldAllVersionsShow) {
  // The shortest editable length must equal the largest end of any field that every version has
  // and some page owns, and be above 100.
  const size_t shortest = MinimumEditableLength();
  size_t lastEnd = 0;
  for (const FieldDef& f : ConfigFields()) {
    if (f.gate != FieldGate::kAlways || f.owner == SetupSlot::kNoPage) continue;
    const size_t end = ElementOffset(f, f.count - 1) + f.width;
    EXPECT_LE(end, shortest) << f.name;
    lastEnd = std::max(lastEnd, end);
  }
  EXPECT_EQ(lastEnd, shortest);
  EXPECT_GT(shortest, 100u);
  // These two fixtures, both of older versions, are at least as long as that shortest length.
  for (const char* fixture : {"event-2-5", "record-1x-pal"}) EXPECT_GE(FixtureRecord(fixture).Length(), shortest) << fixture;
}

}  // namespace
}  // namespace vidarc
