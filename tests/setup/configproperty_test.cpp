// Random operations of page models on random records: whatever the record's
// length, version and bytes, and whatever rows are ticked, a page writes
// only legal values, only inside the elements it reports, only into fields
// the record has, and never past what the client keeps.
#include <gtest/gtest.h>

#include <random>

#include "propertyrun.h"
#include "setup/frame/pagemodel.h"

namespace vidarc {
namespace {

// A test page in the form every page model takes: four tabs of one
// adjustment per camera (0-100), like the camera colour page, with its
// slider, its reset to 50 and a tab change that clears the ticks.
struct TestPageState {
  int tab = 0;
  TickRows ticks{16};
};

FieldId TestPageField(int tab) {
  constexpr FieldId kTabs[] = {FieldId::kHue, FieldId::kSaturation, FieldId::kContrast, FieldId::kBrightness};
  return kTabs[tab & 3];
}

PageChange TestPageSelectTab(TestPageState& s, int tab) {
  s.tab = tab & 3;
  s.ticks.ReturnAll();
  return {{}, RowMask((1u << s.ticks.Rows()) - 1)};
}

PageChange TestPageSlider(ConfigRecord& r, TestPageState& s, int row, int position) {
  // The slider holds its position inside 0-100 before the page sees it.
  const uint32_t v = uint32_t(std::clamp(position, 0, 100));
  return SetValueRows(r, TestPageField(s.tab), 0, s.ticks, row, v);
}

PageChange TestPageReset(ConfigRecord& r, TestPageState& s) {
  PageChange all;
  for (int row : RowsOf(s.ticks.Mask())) {
    if (!r.Set(TestPageField(s.tab), row, 50)) continue;
    all.written.push_back({TestPageField(s.tab), row});
    all.rows = RowMask(all.rows | (1u << row));
  }
  return all;
}

// Per-camera byte arrays of On/Off pairs, and per-camera arrays with values.
constexpr FieldId kOnOffFields[] = {FieldId::kCovert,    FieldId::kEventSequence, FieldId::kAudio0,
                                    FieldId::kAudio4,    FieldId::kOnOff5,        FieldId::kCameraState,
                                    FieldId::kAttachImage, FieldId::kLiveChannel, FieldId::kVersionMajor};
constexpr FieldId kValueFields[] = {FieldId::kDwell,       FieldId::kRate2,       FieldId::kSensitivity4,
                                    FieldId::kResolution5, FieldId::kPtzId,       FieldId::kPanHighSpeed,
                                    FieldId::kSensorSecond, FieldId::kMoreNumber, FieldId::kRecorderClock};

void CheckChange(const std::vector<uint8_t>& before, const ConfigRecord& r, const PageChange& change, int rows,
                 const std::string& what) {
  EXPECT_EQ(test::WriteProblem(before, r, change, rows), "") << what;
}

TEST(ConfigProperty, RandomPageOperationsWriteOnlyLegalValuesInsideTheirFields) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const std::vector<uint8_t> bytes = test::RandomRecordBytes(rng);
    ConfigRecord r;
    r.Load(bytes.data(), bytes.size());
    const int rows = PageRowCount(uint8_t(rng() % 20));
    TestPageState page;
    page.ticks = TickRows(rows);
    for (int step = 0; step < 60; ++step) {
      TickRows ticks(rows);
      for (int k = 0; k < 16; ++k) ticks.SetTick(k, rng() % 3 == 0);
      const int row = int(rng() % 18) - 1;  // now and then a row outside the page
      const std::vector<uint8_t> before = r.Store();
      PageChange change;
      std::string what;
      switch (rng() % 6) {
        case 0: {
          const FieldId f = kOnOffFields[rng() % std::size(kOnOffFields)];
          const int base = f == FieldId::kLiveChannel ? 16 * int(rng() % 28) : 0;
          change = SetOnOffRows(r, f, base, ticks, row, rng() % 2, OnOffMapping{rng() % 4 == 0 ? 2u : 1u, 0});
          what = std::string("on/off ") + Field(f).name;
          break;
        }
        case 1: {
          const FieldId f = kValueFields[rng() % std::size(kValueFields)];
          const uint32_t value = rng() % 2 ? rng() % 300 : rng();
          change = SetValueRows(r, f, 0, ticks, row, value);
          what = std::string("value ") + Field(f).name + " " + std::to_string(value);
          break;
        }
        case 2:
          change = TestPageSelectTab(page, int(rng() % 4));
          what = "test page tab";
          break;
        case 3:
          page.ticks.SetTick(int(rng() % 16), rng() % 2);
          if (rng() % 5 == 0) page.ticks.AllCheck();
          change = TestPageSlider(r, page, row, int(rng() % 140) - 20);
          what = "test page slider";
          break;
        case 4:
          change = TestPageReset(r, page);
          what = "test page reset";
          break;
        default: {
          // Any field, any element, any value or text, straight through the record.
          const FieldDef& f = ConfigFields()[rng() % ConfigFields().size()];
          const int index = int(rng() % (f.count + 2)) - 1;
          const uint32_t value = rng() % 2 ? rng() % 1000 : rng();
          bool ok;
          if (f.type == FieldType::kText || f.type == FieldType::kTextFull) {
            ok = r.SetText(f.id, index, std::string(rng() % 140, char('a' + rng() % 26)));
          } else {
            ok = r.Set(f.id, index, value);
          }
          if (ok) change.written.push_back({f.id, index});
          what = std::string("set ") + f.name;
          break;
        }
      }
      CheckChange(before, r, change, rows, what + " (seed " + std::to_string(seed) + ")");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vidarc
