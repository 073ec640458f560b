#include "setup/record/gridpages.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::Expect;
using test::FixtureRecord;

CellPress Click(int x, int y) { return {x, y, x, y, false}; }
CellPress Band(int x0, int y0, int x1, int y1) { return {x0, y0, x1, y1, true}; }

PageContext Rows(const ConfigRecord& r, int rows) { return test::Context(r, 0, rows); }

TEST(MotionRegionPage, NtscCameraThree) {
  ConfigRecord r = FixtureRecord("motion-ntsc");
  MotionRegionModel m(Rows(r, 16));
  const std::vector<uint8_t> start = r.Store();
  m.Open(r);
  EXPECT_EQ(m.Geometry().rows, 8);
  EXPECT_EQ(m.Geometry().cellHeight, 36);
  EXPECT_EQ(m.Grid().Cells().size(), 88u);
  EXPECT_TRUE(ChangedBytes(start, r.Store()).empty());  // camera 0 holds only 0 and 1

  // Camera 3: the stored 2 shows off and is written 0; the ninth row, which
  // has no cell in NTSC, stays.
  const PageChange loaded = m.SelectCamera(r, 3);
  EXPECT_EQ(ChangedBytes(start, r.Store()), (std::map<size_t, uint8_t>{{1067, 0}}));
  EXPECT_EQ(loaded.written, (std::vector<FieldRef>{{FieldId::kMotionRegion, 3 * 99 + 2}}));
  EXPECT_EQ(m.CameraLooks()[3], 1);
  EXPECT_EQ(m.CameraLooks()[0], 0);

  std::vector<uint8_t> before = r.Store();
  m.AllCheck(r);
  std::map<size_t, uint8_t> want;
  Expect(want, 1065, 99, 1);
  want.erase(1065), want.erase(1068), want.erase(1153), want.erase(1154);  // were 1
  EXPECT_EQ(ChangedBytes(before, r.Store()), want);
  for (const AreaCell& c : m.Grid().Cells()) EXPECT_EQ(c.state, 1);

  before = r.Store();
  m.ReturnAll(r);
  want.clear();
  Expect(want, 1065, 99, 0);
  EXPECT_EQ(ChangedBytes(before, r.Store()), want);

  // Switching back to camera 0 leaves camera 3's bytes as they are.
  before = r.Store();
  m.SelectCamera(r, 0);
  EXPECT_TRUE(ChangedBytes(before, r.Store()).empty());
  EXPECT_EQ(m.Grid().Cells().back().state, 1);  // cell (0, 0), the first added
}

TEST(MotionRegionPage, PalClicksAndBands) {
  ConfigRecord r = FixtureRecord("motion-pal");
  MotionRegionModel m(Rows(r, 16));
  m.Open(r);
  EXPECT_EQ(m.Geometry().rows, 9);
  EXPECT_EQ(m.Grid().Cells().size(), 99u);
  std::vector<uint8_t> before = r.Store();
  // Column 10 of row 8, camera 0: byte 866, which is on.
  m.Press(r, Click(10 * 33 + 1, 8 * 32 + 1));
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{866, 0}}));

  // Camera 2's stored 5 is a shown cell in PAL: written 0 on selection.
  before = r.Store();
  m.SelectCamera(r, 2);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{1056, 0}}));
  // A band over row 0's first two cells (on) and row 1's (off) toggles all four.
  before = r.Store();
  m.Press(r, Band(5, 5, 40, 40));
  EXPECT_EQ(ChangedBytes(before, r.Store()),
            (std::map<size_t, uint8_t>{{966, 0}, {967, 0}, {977, 1}, {978, 1}}));
}

TEST(MotionRegionPage, FourChannelsAndShortRecords) {
  ConfigRecord r = FixtureRecord("motion-ntsc");
  MotionRegionModel m(Rows(r, 4));
  m.Open(r);
  const std::vector<uint8_t> before = r.Store();
  EXPECT_TRUE(m.SelectCamera(r, 4).written.empty());
  EXPECT_EQ(m.Camera(), 0);
  m.AllCheck(r);
  for (const auto& [at, v] : ChangedBytes(before, r.Store())) EXPECT_LT(at, 768u + 99u) << at;

  // A record that ends inside camera 0's block: the cells past its end show
  // off and nothing is written there.
  std::vector<uint8_t> b = test::BlankBytes(3, 8, false, 800);
  ConfigRecord shortRecord = test::Loaded(b);
  MotionRegionModel s(Rows(shortRecord, 16));
  s.Open(shortRecord);
  const PageChange all = s.AllCheck(shortRecord);
  EXPECT_EQ(all.written.size(), 32u);
  EXPECT_EQ(shortRecord.Length(), 800u);
  int on = 0;
  for (const AreaCell& c : s.Grid().Cells()) on += c.state;
  EXPECT_EQ(on, 32);
}

TEST(SchedulePage, LoadsEditsAndFillsTheWeek) {
  ConfigRecord r = FixtureRecord("motion-ntsc");
  RecScheduleModel m;
  std::vector<uint8_t> before = r.Store();
  // A 7 at 2400 shows on and is stored as 1 when the page opens.
  m.Open(r);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{2400, 1}}));
  EXPECT_EQ(m.Grid().Cells().size(), size_t(kScheduleBytes));

  // The third column, eleventh row: byte 2442.
  before = r.Store();
  m.Press(r, Click(2 * 50 + 5, 10 * 15 + 5));
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{2442, 1}}));
  // A band across columns 1 and 2, rows 8 and 9, only switches on (2416 was on).
  before = r.Store();
  m.Press(r, Band(60, 125, 140, 145));
  EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{2417, 1}, {2440, 1}, {2441, 1}}));
}

TEST(SchedulePage, AllCheckAndReturnAllWriteTheWeekOnly) {
  ConfigRecord r = FixtureRecord("motion-pal");
  RecScheduleModel m;
  m.Open(r);
  std::vector<uint8_t> before = r.Store();
  m.AllCheck(r);
  std::map<size_t, uint8_t> want;
  Expect(want, 2384, 168, 1);
  want.erase(2442);
  EXPECT_EQ(ChangedBytes(before, r.Store()), want);
  before = r.Store();
  m.ReturnAll(r);
  want.clear();
  Expect(want, 2384, 168, 0);
  EXPECT_EQ(ChangedBytes(before, r.Store()), want);
  EXPECT_EQ(r.Get(FieldId::kAudio3, 15), 9u);  // byte 2383
  EXPECT_EQ(r.Get(FieldId::kRate4, 0), 9u);    // byte 2552
  for (const AreaCell& c : m.Grid().Cells()) EXPECT_EQ(c.state, 0);
}

}  // namespace
}  // namespace vidarc
