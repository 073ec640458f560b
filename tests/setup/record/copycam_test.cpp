#include "setup/record/copycam.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::BlankBytes;
using test::ChangedBytes;
using test::FixtureRecord;
using test::Loaded;

CameraBytes Fill(uint32_t v) {
  CameraBytes b;
  b.fill(v);
  return b;
}

TEST(CopyCam, CheckCopy) {
  struct Case {
    const char* what;
    RecordVersion v;
    int kind;
    uint32_t alarmMode;
    CameraBytes codes, rates, audio;
    std::vector<std::pair<int, uint8_t>> states;  // cameras whose state byte is not 1
    int want;
  };
  CameraBytes oneAt2Cif = Fill(2);
  oneAt2Cif[7] = 1;
  CameraBytes codeThree = Fill(2);
  codeThree[0] = 3;
  CameraBytes codeThreeRates = Fill(30);
  codeThreeRates[0] = 10;  // 15 x 30 + 4 x 10 = 490
  codeThreeRates[1] = 30;
  const Case cases[] = {
      {"16 at CIF and 30: 480 passes", {3, 8}, 0, 1, Fill(2), Fill(30), Fill(0), {}, 0},
      {"one at 2CIF: 510 is refused", {3, 8}, 0, 1, oneAt2Cif, Fill(30), Fill(0), {}, 2},
      {"kind 3 likewise", {3, 8}, 3, 0, oneAt2Cif, Fill(30), Fill(0), {}, 2},
      {"kind 5 likewise", {3, 8}, 5, 0, oneAt2Cif, Fill(30), Fill(0), {}, 2},
      {"kind 1 under alarm mode 0 passes", {3, 8}, 1, 0, oneAt2Cif, Fill(30), Fill(0), {}, 0},
      {"kind 2 under alarm mode 0 passes", {3, 8}, 2, 0, oneAt2Cif, Fill(30), Fill(0), {}, 0},
      {"kind 4 under alarm mode 1 is refused", {3, 8}, 4, 1, oneAt2Cif, Fill(30), Fill(0), {}, 2},
      {"a code 3 weighs 4", {3, 8}, 0, 0, codeThree, codeThreeRates, Fill(0), {}, 2},
      {"a camera not in use with a rate", {3, 14}, 4, 0, Fill(2), Fill(1), Fill(0), {{5, 0}}, 1},
      {"a camera not in use with audio", {3, 14}, 2, 0, Fill(2), Fill(0), Fill(1), {{5, 0}}, 1},
      {"a camera not in use with neither", {3, 14}, 0, 0, Fill(2), Fill(0), Fill(0), {{5, 0}}, 0},
      {"a camera at state 2 is in use", {3, 14}, 0, 0, Fill(2), Fill(5), Fill(1), {{5, 2}}, 0},
      {"before 3.14 there are no states to test", {3, 13}, 0, 0, Fill(2), Fill(5), Fill(1), {{5, 0}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = BlankBytes(c.v.major, c.v.minor);
    for (int i = 0; i < 16; ++i) b[size_t(10172 + i)] = 1;
    for (auto [camera, state] : c.states) b[size_t(10172 + camera)] = state;
    b[4459] = uint8_t(c.alarmMode);
    ConfigRecord r = Loaded(b);
    EXPECT_EQ(CheckCopy(r, test::Context(r, 0, 16), c.kind, c.codes, c.rates, c.audio), c.want) << c.what;
  }
}

struct Targets {
  int source;
  std::vector<int> ticked;
};

CopyOutcome Save(ConfigRecord& r, int kind, const Targets& t, int rows = 16, uint8_t product = 0) {
  CopyCamModel m(kind, 0, test::Context(r, product, rows));
  m.SetSource(t.source);
  for (int c : t.ticked) m.SetTarget(c, true);
  return m.Save(r);
}

TEST(CopyCam, SaveWritesTheKindsArraysOnlyAfterTheCheck) {
  {  // Kind 2: the four arrays of page 165 from camera 1 to cameras 3 and 5.
    ConfigRecord r = FixtureRecord("record-3-8");
    r.Set(FieldId::kResolution2, 1, 2);
    r.Set(FieldId::kRate2, 1, 25);
    r.Set(FieldId::kAudio2, 1, 1);
    r.Set(FieldId::kSensitivity2, 1, 2);
    const std::vector<uint8_t> before = r.Store();
    const CopyOutcome out = Save(r, 2, {1, {1, 3, 5, 20}});
    EXPECT_EQ(out.kind, CopyOutcome::kReopen);
    EXPECT_EQ(out.reopen, SetupSlot::kRecGrid2);
    EXPECT_EQ(ChangedBytes(before, r.Store()),
              (std::map<size_t, uint8_t>{{4079, 2}, {4081, 2}, {723, 25}, {725, 25}, {739, 1}, {741, 1},
                                         {755, 2}, {757, 2}}));
    EXPECT_EQ(out.change.rows, RowMask((1u << 3) | (1u << 5)));
  }
  {  // Kind 1 from 3.2 copies the More block with the grid columns.
    ConfigRecord r = FixtureRecord("record-3-8");
    const std::vector<uint8_t> before = r.Store();
    ASSERT_EQ(Save(r, 1, {0, {2}}).kind, CopyOutcome::kReopen);
    // Camera 0's choices 2 0 0 5, two-way 1 0 1 0, numbers 10 999 1 and a 0,
    // which is no number of the page and is not copied.
    EXPECT_EQ(ChangedBytes(before, r.Store()),
              (std::map<size_t, uint8_t>{{5140, 2}, {5143, 5}, {5204, 1}, {5206, 1}, {5277, 10}, {5278, 3},
                                         {5279, 0xE7}, {5281, 1}}));
  }
  {  // Before 3.2 there is no More block to copy.
    std::vector<uint8_t> b = test::FixtureBytes("record-3-8");
    b[1] = 1;  // 3.1
    ConfigRecord r = Loaded(b);
    r.Set(FieldId::kRate1, 0, 12);
    ASSERT_EQ(Save(r, 1, {0, {2}}).kind, CopyOutcome::kReopen);
    EXPECT_EQ(ChangedBytes(b, r.Store()), (std::map<size_t, uint8_t>{{688, 12}, {690, 12}}));
  }
  {  // Over the budget: the box, and nothing written.
    std::vector<uint8_t> b = BlankBytes(3, 8);
    for (int c = 0; c < 16; ++c) b[size_t(4044 + c)] = 2, b[size_t(656 + c)] = 30;
    b[4044] = 1;  // camera 0 at 2CIF: a copy to camera 1 makes 540
    ConfigRecord r = Loaded(b);
    const CopyOutcome out = Save(r, 0, {0, {1}});
    EXPECT_EQ(out.kind, CopyOutcome::kRefused);
    EXPECT_EQ(out.errorCode, 2);
    EXPECT_EQ(r.Store(), b);
    // Within it: camera 0 at CIF and 15.
    b[4044] = 2, b[656] = 15;
    ConfigRecord fits = Loaded(b);
    EXPECT_EQ(Save(fits, 0, {0, {1}}).kind, CopyOutcome::kReopen);
    EXPECT_EQ(ChangedBytes(b, fits.Store()), (std::map<size_t, uint8_t>{{657, 15}}));
  }
  {  // A camera not in use that is no target refuses the copy all the same.
    ConfigRecord r = FixtureRecord("record-3-14-idle");
    const std::vector<uint8_t> before = r.Store();
    const CopyOutcome out = Save(r, 0, {0, {1}});
    EXPECT_EQ(out.kind, CopyOutcome::kRefused);
    EXPECT_EQ(out.errorCode, 1);
    EXPECT_EQ(r.Store(), before);
  }
  {  // No target, or only the source: nothing, and the dialog stays.
    ConfigRecord r = FixtureRecord("record-3-8");
    EXPECT_EQ(Save(r, 4, {2, {}}).kind, CopyOutcome::kNothing);
    EXPECT_EQ(Save(r, 4, {2, {2}}).kind, CopyOutcome::kNothing);
    // A target past the shown rows is no target.
    EXPECT_EQ(Save(r, 4, {0, {5}}, 4).kind, CopyOutcome::kNothing);
  }
}

TEST(CopyCam, CancelAndErrorBox) {
  ConfigRecord r = FixtureRecord("record-3-8");
  CopyCamModel m(0, 7, test::Context(r, 0, 16));
  m.SetTarget(4, true);
  const CopyOutcome out = m.Cancel();
  EXPECT_EQ(out.kind, CopyOutcome::kReopen);
  EXPECT_EQ(out.reopen, SetupSlot::kRecGrid0);
  EXPECT_EQ(out.profile, 0);
  EXPECT_TRUE(out.change.written.empty());
  // Save hands page 163 back its profile.
  r.Set(FieldId::kRate0, 0, 1);
  EXPECT_EQ(m.Save(r).profile, 7);
  EXPECT_EQ(CopyErrorLines(1), (std::vector<CopyErrorLine>{{6126, false}, {6127, false}}));
  EXPECT_EQ(CopyErrorLines(2), (std::vector<CopyErrorLine>{{6126, false}, {6128, false}, {6129, true}}));
  EXPECT_EQ(CopyKinds().size(), 6u);
  EXPECT_EQ(CopyKinds()[5].rate, FieldId::kOnOff5);
}

}  // namespace
}  // namespace vidarc
