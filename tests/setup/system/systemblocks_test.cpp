// What the System pages read of the recorder besides the record: the
// system-information blocks taken only at their sizes, names read within
// their 16 bytes, list positions, and the preset DST rules through their one
// bounded accessor.
#include "setup/system/systemblocks.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

TEST(SystemBlocks, BlocksAreTakenOnlyAtTheirSizes) {
  const std::vector<uint8_t> info = test::FixtureBytes("sysetc-info");
  const std::vector<uint8_t> ex = test::FixtureBytes("sysetc-info-ex");
  ASSERT_EQ(info.size(), kSysEtcInfoSize);
  ASSERT_EQ(ex.size(), kSysEtcInfoExSize);
  SysEtcSnapshot s;
  TakeSysEtcInfo(s, info.data(), info.size());
  TakeSysEtcInfoEx(s, ex.data(), ex.size());
  EXPECT_EQ(LanguageTableEntry(s, 2), 3);
  EXPECT_TRUE(s.exValid);
  // A notice of another size clears the block: nothing stale stays, the
  // flag and the positions included.
  TakeSysEtcInfo(s, info.data(), info.size() - 1);
  EXPECT_EQ(LanguageTableEntry(s, 2), 0);
  TakeSysEtcInfoEx(s, ex.data(), ex.size() - 1);
  EXPECT_FALSE(s.exValid);
  EXPECT_EQ(s.camListPos, (std::array<uint8_t, 64>{}));
  EXPECT_EQ(RecorderLanguageName(s, 0), "");
  TakeSysEtcInfoEx(s, nullptr, kSysEtcInfoExSize);
  EXPECT_FALSE(s.exValid);
}

TEST(SystemBlocks, NamesWithinSixteenBytesAndListPositions) {
  const SysEtcSnapshot s = test::FixtureSysEtc(true);
  EXPECT_EQ(RecorderLanguageName(s, 0), "ENGLISH");
  EXPECT_EQ(RecorderLanguageName(s, 1), "");
  EXPECT_EQ(RecorderLanguageName(s, 3), "SIXTEEN-LETTERS!");  // no zero: 16 characters, no more
  EXPECT_EQ(RecorderLanguageName(s, 64), "");
  EXPECT_EQ(RecorderLanguageName(s, -1), "");
  EXPECT_EQ(RecorderProtocolName(s, PtzTable::kCamera, 2), "C");
  EXPECT_EQ(RecorderProtocolName(s, PtzTable::kController, 1), "X");
  // Named protocols get positions 1, 2, ... in order; unnamed ones 0.
  EXPECT_EQ(s.camListPos[0], 1);
  EXPECT_EQ(s.camListPos[1], 0);
  EXPECT_EQ(s.camListPos[2], 2);
  EXPECT_EQ(s.camListPos[3], 0);
  EXPECT_EQ(s.kbdListPos[0], 0);
  EXPECT_EQ(s.kbdListPos[1], 1);
  EXPECT_EQ(s.kbdListPos[2], 2);
  // Baud counts: the recorder's own with its names, else SYS_ETC_INFO's.
  EXPECT_EQ(ReportedBaudCount(s, PtzTable::kCamera, 0), 4);
  EXPECT_EQ(ReportedBaudCount(s, PtzTable::kCamera, 2), 7);
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  EXPECT_EQ(ReportedBaudCount(builtIn, PtzTable::kCamera, 0), 3);
  EXPECT_EQ(ProtocolNameCode(builtIn, PtzTable::kCamera, 2), 5);
  EXPECT_EQ(ProtocolNameCode(builtIn, PtzTable::kController, 1), 2);
  EXPECT_EQ(ProtocolNameCode(builtIn, PtzTable::kCamera, 64), 0);
}

TEST(SystemBlocks, ListPositionsSkipGaps) {
  // Names at positions 0, 3 and 4 number 1, 0, 0, 2, 3, 0, ...
  std::vector<uint8_t> ex(kSysEtcInfoExSize, 0);
  for (int p : {0, 3, 4}) ex[1024 + 16 * size_t(p)] = 'N';
  SysEtcSnapshot s;
  TakeSysEtcInfoEx(s, ex.data(), ex.size());
  const std::array<uint8_t, 6> want = {1, 0, 0, 2, 3, 0};
  for (size_t p = 0; p < want.size(); ++p) EXPECT_EQ(s.camListPos[p], want[p]) << p;
}

TEST(SystemBlocks, PresetRulesThroughTheBoundedAccessor) {
  const DstInfoTable t = test::FixtureDstInfo();
  struct Case {
    int mode;
    bool valid;
    DstPresetRule rule;
  };
  const Case cases[] = {
      {2, true, {{2, 4, 0, 1, 0}, {9, 4, 0, 1, 0}}},
      {3, true, {{2, 1, 0, 2, 0}, {10, 0, 0, 1, 0}}},
      {4, true, {{9, 0, 0, 2, 0}, {3, 0, 0, 2, 0}}},
      {5, false, {}},   // a month of 12
      {29, true, {{3, 0, 0, 0, 0}, {8, 4, 6, 23, 59}}},
      {0, false, {}},
      {1, false, {}},
      {30, false, {}},
      {255, false, {}},
  };
  for (const Case& c : cases) {
    DstPresetRule got{{7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}};
    const DstPresetRule before = got;
    EXPECT_EQ(DstPresetOfMode(t, c.mode, got), c.valid) << c.mode;
    EXPECT_EQ(got, c.valid ? c.rule : before) << c.mode;
  }
  // Entries are 0-99 and nothing else.
  DstPresetRule r;
  EXPECT_TRUE(DstInfoEntry(t, 99, r));
  EXPECT_EQ(r.end.month, 1);
  EXPECT_FALSE(DstInfoEntry(t, 100, r));
  EXPECT_FALSE(DstInfoEntry(t, -1, r));
  // A notice of another size leaves the table as it was.
  DstInfoTable copy = t;
  const std::vector<uint8_t> junk(1203, 0xFF);
  TakeDstInfo(copy, junk.data(), junk.size());
  EXPECT_EQ(copy.bytes, t.bytes);
}

TEST(SystemBlocks, EveryFieldOfARulePointIsRangeChecked) {
  const DstRulePoint good{11, 4, 6, 23, 59};
  EXPECT_TRUE(ValidRulePoint(good));
  for (DstRulePoint bad : {DstRulePoint{12, 0, 0, 0, 0}, DstRulePoint{0, 5, 0, 0, 0}, DstRulePoint{0, 0, 7, 0, 0},
                           DstRulePoint{0, 0, 0, 24, 0}, DstRulePoint{0, 0, 0, 0, 60}})
    EXPECT_FALSE(ValidRulePoint(bad)) << bad.month << " " << bad.week << " " << bad.weekday << " " << bad.hour;
}

}  // namespace
}  // namespace vidarc
