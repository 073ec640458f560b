/*
 * Tests the record setup rules against blank records from BlankBytes (given version, optionally
 * PAL) and named fixtures, with a PageContext built by test::Context from the record, a product
 * byte and a camera count. The free functions are checked directly: default rates, row layout per
 * version, and list index to value conversion. RecordSetupModel is always opened on the record
 * before Show, OpenRow or any choice is used. The bytes a choice writes are found by diffing
 * Store() before and after, so the expected maps hold only offsets whose value really changed.
 */
#include "setup/record/recordsetup.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::BlankBytes;
using test::ChangedBytes;
using test::Expect;
using test::FixtureRecord;
using test::Loaded;


// Rows cover model classes 0 and 1 at 4, 8 and 16 cameras, on versions 2.9 and 3.0. A 0 in the
// table stands for the context's low rate step; for example, class 0 with 16 PAL cameras at index
// 0 expects m_nLowRateStep.
TEST(RecordSetup, DefaultRateAgreesWithTheTableBelowThreeOne) {
  // Model class, cameras, NTSC indexes 0-2, PAL indexes 0-2 (L written 0).
  struct Row {
    int modelClass;
    int cameras;
    int ntsc[3];
    int pal[3];
  };
  const Row table[] = {
      {0, 4, {30, 30, 30}, {25, 25, 25}}, {0, 8, {15, 30, 30}, {12, 25, 25}}, {0, 16, {5, 15, 30}, {0, 12, 25}},
      {1, 4, {15, 30, 30}, {12, 25, 25}}, {1, 8, {5, 15, 30}, {0, 12, 25}},  {1, 16, {3, 5, 15}, {3, 0, 12}},
  };
  // The row's model class is used as an index here, so class 0 passes product 0 and class 1 passes
  // product 1 to test::Context.
  const uint8_t products[2] = {0, 1};
  for (const RecordVersion v : {RecordVersion{2, 9}, RecordVersion{3, 0}}) {
    for (const Row& row : table) {
      for (int pal = 0; pal < 2; ++pal) {
        ConfigRecord r = Loaded(BlankBytes(v.major, v.minor, pal));
        const PageContext ctx = test::Context(r, products[row.modelClass], row.cameras);
        for (int index = 0; index < 3; ++index) {
          int want = pal ? row.pal[index] : row.ntsc[index];
          // The low step comes from the facts built for this record and product, so it is read
          // from ctx rather than written into the table.
          if (want == 0) want = ctx.facts.m_nLowRateStep;
          const DefaultRate d = GetDefaultRate(r, ctx, kCodePreAlarmResolution, index);
          EXPECT_EQ(d.rate, want) << row.modelClass << " " << row.cameras << " " << pal << " " << index;
          EXPECT_EQ(d.text, Lit(std::to_string(want).c_str()));
        }
        // Index 3 lies past the three table columns and gives rate 0. The non-alarmed resolution
        // code gives an empty text on these versions.
        EXPECT_EQ(GetDefaultRate(r, ctx, kCodePreAlarmResolution, 3).rate, 0);
        EXPECT_TRUE(GetDefaultRate(r, ctx, kCodeNonAlarmResolution, 0).text.format.empty());
      }
    }
    ConfigRecord r = Loaded(BlankBytes(v.major, v.minor));
    // Product 3 has no table row: rate 0 and an empty text.
    const DefaultRate none = GetDefaultRate(r, test::Context(r, 3, 16), kCodePreAlarmResolution, 0);
    EXPECT_EQ(none.rate, 0);
    EXPECT_TRUE(none.text.format.empty());
  }
}

TEST(RecordSetup, DefaultRateFromThreeOne) {
  struct Case {
    RecordVersion v;
    uint8_t standard;
    uint32_t alarmMode;
    int code;
    int index;
    int rate;
  };
  // At 3.1 NTSC the pre-alarm rates are 1, 3 and 5. At 3.8, standard bytes 1 and 2 both give 6 for
  // non-alarmed index 2, while 3.7 gives 5. Alarm mode 1 zeroes the non-alarmed rate but leaves
  // the pre-alarm rate at 3.
  const Case cases[] = {
      {{3, 1}, 0, 0, kCodePreAlarmResolution, 0, 1},  {{3, 1}, 0, 0, kCodePreAlarmResolution, 1, 3},
      {{3, 1}, 0, 0, kCodePreAlarmResolution, 2, 5},  {{3, 8}, 0, 0, kCodePreAlarmResolution, 2, 5},
      {{3, 8}, 1, 0, kCodeNonAlarmResolution, 2, 6},  {{3, 8}, 2, 0, kCodeNonAlarmResolution, 2, 6},  // any PAL byte
      {{3, 7}, 1, 0, kCodeNonAlarmResolution, 2, 5},  {{3, 8}, 1, 1, kCodeNonAlarmResolution, 1, 0},
      {{3, 8}, 1, 1, kCodePreAlarmResolution, 1, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = BlankBytes(c.v.major, c.v.minor);
    // The standard byte and the alarm-mode byte are patched into the raw bytes before loading, so
    // the record reads them as stored values.
    b[2] = c.standard;
    b[4459] = uint8_t(c.alarmMode);
    ConfigRecord r = Loaded(b);
    const DefaultRate d = GetDefaultRate(r, test::Context(r, 0, 16), c.code, c.index);
    EXPECT_EQ(d.rate, c.rate) << int(c.v.minor) << " " << int(c.standard) << " " << c.code << " " << c.index;
    EXPECT_EQ(d.text, Lit(std::to_string(c.rate).c_str()));
  }
}

TEST(RecordSetup, LayoutsByVersion) {
  using R = RecordRow;
  struct Case {
    const char* fixture;
    std::vector<R> rows;
    int background;
    int alarmLabel;
  };
  // Version 3.0 appends the alarm-mode row, and 3.8 reorders the rows so the non-alarmed ones come
  // before the pre-alarm ones. Each version has its own background.
  const Case cases[] = {
      {"record-2-2",
       {R::kWatermark, R::kHdd, R::kPreAlarmResolution, R::kPreAlarmFps, R::kPreAlarmDuration, R::kPostAlarmDuration,
        R::kQuality},
       1666, 0},
      {"record-3-0",
       {R::kWatermark, R::kHdd, R::kPreAlarmResolution, R::kPreAlarmFps, R::kPreAlarmDuration, R::kPostAlarmDuration,
        R::kQuality, R::kAlarmMode},
       1667, 5691},
      {"record-3-8",
       {R::kWatermark, R::kHdd, R::kQuality, R::kAlarmMode, R::kNonAlarmResolution, R::kNonAlarmFps,
        R::kPostAlarmDuration, R::kPreAlarmResolution, R::kPreAlarmFps, R::kPreAlarmDuration},
       1668, 5920},
  };
  for (const Case& c : cases) {
    const ConfigRecord r = FixtureRecord(c.fixture);
    const std::vector<RecordRowPlace> places = RecordLayout(r.Version());
    std::vector<R> rows;
    for (const RecordRowPlace& p : places) {
      rows.push_back(p.row);
      // Labels sit 23 pixels apart from y 9; for example, position 2 gives 55.
      EXPECT_EQ(p.labelY, 23 * p.position + 9);
      if (p.row == R::kAlarmMode) {
        EXPECT_EQ(p.labelText, c.alarmLabel) << c.fixture;
      }
      if (p.row == R::kPreAlarmFps) {
        EXPECT_EQ(p.valueWidth, 70);
        EXPECT_EQ(p.unitX, 310);
      }
      if (p.row == R::kQuality) {
        EXPECT_EQ(p.valueWidth, 130);
      }
      if (p.row == R::kHdd) {
        EXPECT_EQ(p.offX, 283);
      }
    }
    EXPECT_EQ(rows, c.rows) << c.fixture;
    EXPECT_EQ(RecordBackground(r.Version()), c.background);
  }
}

TEST(RecordSetup, ShownValuesAndPlaceholders) {
  {
    ConfigRecord r = FixtureRecord("record-3-0");  // quality 3, pre-alarm resolution 5, 7 s
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    const RecordSetupShow& s = m.Show();
    // The fixture's stored quality and pre-alarm resolution show as placeholders rather than as
    // text.
    EXPECT_TRUE(s.value[size_t(RecordRow::kQuality)].placeholder);
    EXPECT_TRUE(s.value[size_t(RecordRow::kPreAlarmResolution)].placeholder);
    EXPECT_EQ(s.value[size_t(RecordRow::kPreAlarmDuration)].text, Lit("0"));
    EXPECT_EQ(s.value[size_t(RecordRow::kPostAlarmDuration)].text, Lit("240"));
    EXPECT_EQ(s.value[size_t(RecordRow::kAlarmMode)].text, Res(5692));
    EXPECT_EQ(s.watermark, (OnOffLooks{0, 1}));
    EXPECT_EQ(s.hdd, (OnOffLooks{1, 0}));
    // The lists still open, and the bytes stay until chosen.
    EXPECT_EQ(m.OpenRow(r, kCodeQuality).list.entries.size(), 3u);
    EXPECT_EQ(m.OpenRow(r, kCodeQuality).list.current, -1);
    EXPECT_EQ(m.OpenRow(r, kCodePreAlarmResolution).list.entries.size(), 3u);
    // Below 3.1 with byte 644 above 2: four rates on class 0.
    EXPECT_EQ(m.OpenRow(r, kCodePreAlarmFps).list.entries.size(), 4u);
    EXPECT_EQ(r.Get(FieldId::kQuality), 3u);
  }
  {
    std::vector<uint8_t> b = BlankBytes(3, 7, true);
    b[647] = 6;     // a 6 with a low step of 5 shows "5"
    b[652] = 9;
    b[4459] = 2;    // alarm mode 2
    b[5128] = 3;
    ConfigRecord r = Loaded(b);
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    const RecordSetupShow& s = m.Show();
    EXPECT_EQ(s.value[size_t(RecordRow::kPreAlarmFps)].text, Lit("5"));
    EXPECT_TRUE(s.value[size_t(RecordRow::kQuality)].placeholder);
    EXPECT_TRUE(s.value[size_t(RecordRow::kAlarmMode)].placeholder);
    EXPECT_TRUE(s.value[size_t(RecordRow::kNonAlarmResolution)].placeholder);
    EXPECT_EQ(m.OpenRow(r, kCodeAlarmMode).list.entries.size(), 2u);
    EXPECT_EQ(m.OpenRow(r, kCodeNonAlarmFps).list.entries.size(), 2u);  // byte 5128 outside its list
    // A list choice writes the field, replaces the placeholder with that entry's text and reports
    // exactly one written field.
    const PageChange c = m.ListChosen(r, kCodeQuality, 2);
    EXPECT_EQ(r.Get(FieldId::kQuality), 2u);
    EXPECT_EQ(m.Show().value[size_t(RecordRow::kQuality)], (ValueShown{Res(5933), false}));
    EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kQuality, 0}}));
  }
}

// A choice's exact bytes, from a record after opening.
struct Choice {
  int code;
  int index;
};

// Applies the choices in order on the same opened model and returns only the offsets whose bytes
// differ from before, each with its new value. A byte rewritten with its old value is absent.
std::map<size_t, uint8_t> Choose(ConfigRecord& r, RecordSetupModel& m, std::initializer_list<Choice> choices) {
  const std::vector<uint8_t> before = r.Store();
  for (const Choice& c : choices) m.ListChosen(r, c.code, c.index);
  return ChangedBytes(before, r.Store());
}

TEST(RecordSetup, ChoicesAndTheirSideEffects) {
  {  // Choosing the same non-alarmed resolution again still resets its rate.
    ConfigRecord r = FixtureRecord("record-3-8");
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    // The first choice writes the resolution and resets its rate to 3. Choosing resolution 1 again
    // changes only the rate back to 3, because the resolution byte already holds 1.
    EXPECT_EQ(Choose(r, m, {{kCodeNonAlarmResolution, 1}}), (std::map<size_t, uint8_t>{{5128, 1}, {5129, 3}}));
    EXPECT_EQ(Choose(r, m, {{kCodeNonAlarmFps, 1}}), (std::map<size_t, uint8_t>{{5129, 1}}));
    EXPECT_EQ(Choose(r, m, {{kCodeNonAlarmResolution, 1}}), (std::map<size_t, uint8_t>{{5129, 3}}));
    EXPECT_EQ(m.Show().value[size_t(RecordRow::kNonAlarmFps)].text, Lit("3"));
  }
  {  // Alarm mode 0 to 1 on a PAL 3.8 record: every camera of pages 167, 165, 164 to 6, non-alarmed rate 0.
    ConfigRecord r = FixtureRecord("record-3-8");
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    std::map<size_t, uint8_t> want;
    // Expect adds count consecutive offsets from the start offset, each with the given value; here
    // 2552 to 2567 all become 6.
    Expect(want, 2552, 16, 6);
    Expect(want, 720, 16, 6);
    Expect(want, 688, 16, 6);
    want[5129] = 0;
    want[4459] = 1;
    EXPECT_EQ(Choose(r, m, {{kCodeAlarmMode, 1}}), want);
    EXPECT_EQ(m.Show().value[size_t(RecordRow::kNonAlarmFps)].text, Lit("0"));
    // 1 to 1, then 1 to 0: the alarm mode alone.
    EXPECT_TRUE(Choose(r, m, {{kCodeAlarmMode, 1}}).empty());
    EXPECT_EQ(Choose(r, m, {{kCodeAlarmMode, 0}}), (std::map<size_t, uint8_t>{{4459, 0}}));
    // Under alarm mode 1 the non-alarmed rate opens nothing and a resolution gives it 0.
    m.ListChosen(r, kCodeAlarmMode, 1);
    // With alarm mode 1, the non-alarmed rate has no popup, and choosing it writes nothing.
    EXPECT_EQ(m.OpenRow(r, kCodeNonAlarmFps).kind, RecordPopup::kNone);
    EXPECT_TRUE(Choose(r, m, {{kCodeNonAlarmFps, 2}}).empty());
    EXPECT_EQ(Choose(r, m, {{kCodeNonAlarmResolution, 0}}), (std::map<size_t, uint8_t>{{5128, 0}}));
    EXPECT_EQ(m.Show().value[size_t(RecordRow::kNonAlarmFps)].text, Lit("0"));
  }
  {  // Sixteen class-1 NTSC cameras at 4CIF: 240 / 64 gives 3, not 5 (320 against 240).
    std::vector<uint8_t> b = BlankBytes(3, 8);
    ConfigRecord r = Loaded(b);
    RecordSetupModel m(test::Context(r, 1, 16));
    m.Open(r);
    std::map<size_t, uint8_t> want;
    Expect(want, 2552, 16, 3);
    Expect(want, 720, 16, 3);
    Expect(want, 688, 16, 3);
    want[4459] = 1;
    EXPECT_EQ(Choose(r, m, {{kCodeAlarmMode, 1}}), want);
  }
  {  // Cameras not in use keep their rates.
    ConfigRecord r = FixtureRecord("record-3-14-idle");
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    m.ListChosen(r, kCodeAlarmMode, 0);
    const std::map<size_t, uint8_t> changed = Choose(r, m, {{kCodeAlarmMode, 1}});
    // Page 167's codes are 0 x4, 1 x4, 2 x4 and 3 x4 (weighing 4): the
    // fifteen in use (camera 4 is at 4CIF) weigh 12 + 8 + 4 + 16 = 40, which
    // leaves 12 each: the low step 5 holds.
    EXPECT_EQ(changed.count(2552 + 3), 0u);
    EXPECT_EQ(changed.count(720 + 3), 0u);
    EXPECT_EQ(changed.count(688 + 3), 0u);
    EXPECT_EQ(changed.at(2552), 5);
    // 688 already held 5, so the diff does not list it.
    EXPECT_EQ(changed.count(688), 0u);  // already 5
    EXPECT_EQ(changed.at(720), 5);
    EXPECT_EQ(r.Get(FieldId::kRate4, 3), 10u);
  }
  {  // Class 1, 16 cameras, version 2.x, NTSC: 4CIF gives 3, and the list then offers 0, 1, 3.
    ConfigRecord r = Loaded(BlankBytes(2, 5));
    RecordSetupModel m(test::Context(r, 1, 16));
    m.Open(r);
    // Choosing resolution 0 writes only the rate byte: 3 for class 1 with 16 NTSC cameras.
    EXPECT_EQ(Choose(r, m, {{kCodePreAlarmResolution, 0}}), (std::map<size_t, uint8_t>{{647, 3}}));
    m.ListChosen(r, kCodePreAlarmResolution, 1);
    m.ListChosen(r, kCodePreAlarmResolution, 0);
    // After switching away from resolution 0 and back, the rate list stops at 3, the rate just
    // computed.
    EXPECT_EQ(m.OpenRow(r, kCodePreAlarmFps).list.entries, (std::vector<PageText>{Lit("0"), Lit("1"), Lit("3")}));
  }
  {  // Version 1.x: a new pre-alarm resolution copies its rate into the five rate arrays.
    ConfigRecord r = FixtureRecord("record-1x-pal");  // byte 644 = 2, rate 12
    RecordSetupModel m(test::Context(r, 1, 4));
    m.Open(r);
    // The stored resolution again: only its default rate, 200 / (1 x 4) = 50, so 25.
    EXPECT_EQ(Choose(r, m, {{kCodePreAlarmResolution, 2}}), (std::map<size_t, uint8_t>{{647, 25}}));
    std::map<size_t, uint8_t> want = {{644, 1}};  // 2CIF: 200 / 8 = 25 again
    for (size_t at : {656, 688, 720, 2352, 2552}) Expect(want, at, 4, 25);
    want.erase(657);  // already 25
    EXPECT_EQ(Choose(r, m, {{kCodePreAlarmResolution, 1}}), want);
  }
  {  // Model class 2 below 3.1: rate 0 and an empty value, which opens nothing.
    ConfigRecord r = Loaded(BlankBytes(2, 5));
    r.Set(FieldId::kPreAlarmFps, 0, 5);
    RecordSetupModel m(test::Context(r, 2, 16));
    m.Open(r);
    // The model keeps an empty shown value with no popup, while a fresh model opened on the same
    // bytes shows "0". The empty text therefore belongs to the model after the choice, not to the
    // stored byte.
    EXPECT_EQ(Choose(r, m, {{kCodePreAlarmResolution, 1}}), (std::map<size_t, uint8_t>{{644, 1}, {647, 0}}));
    EXPECT_TRUE(m.Show().value[size_t(RecordRow::kPreAlarmFps)].text.format.empty());
    EXPECT_EQ(m.OpenRow(r, kCodePreAlarmFps).kind, RecordPopup::kNone);
    RecordSetupModel again(test::Context(r, 2, 16));
    again.Open(r);
    EXPECT_EQ(again.Show().value[size_t(RecordRow::kPreAlarmFps)].text, Lit("0"));
  }
}

TEST(RecordSetup, PostAlarmDurationAndButtons) {
  struct Case {
    RecordVersion v;
    int lo, hi;
  };
  // Below 3.1 the slider spans 10 to 240, from 3.1 on it spans 1 to 99. The stored 5 is passed to
  // the popup unchanged even where it is under the lower bound.
  for (const Case& c : {Case{{3, 0}, 10, 240}, Case{{3, 1}, 1, 99}}) {
    std::vector<uint8_t> b = BlankBytes(c.v.major, c.v.minor);
    b[651] = 5;  // outside 10-240 below 3.1
    ConfigRecord r = Loaded(b);
    RecordSetupModel m(test::Context(r, 0, 16));
    m.Open(r);
    const RecordPopup p = m.OpenRow(r, kCodePostAlarmDuration);
    EXPECT_EQ(p.kind, RecordPopup::kSlider);
    EXPECT_EQ(p.value, 5);
    EXPECT_EQ(p.lo, c.lo);
    EXPECT_EQ(p.hi, c.hi);
    EXPECT_EQ(p.width, 328);
    // The box delivers what it opened with when never moved: the stored value stays.
    EXPECT_TRUE(m.NumberChosen(r, kCodePostAlarmDuration, 5).written.empty());
    // A value one above the top writes nothing, and the top itself is stored and shown.
    EXPECT_TRUE(m.NumberChosen(r, kCodePostAlarmDuration, c.hi + 1).written.empty());
    m.NumberChosen(r, kCodePostAlarmDuration, c.hi);
    EXPECT_EQ(r.Get(FieldId::kPostAlarmDuration), uint32_t(c.hi));
    EXPECT_EQ(m.Show().value[size_t(RecordRow::kPostAlarmDuration)].text, Lit(std::to_string(c.hi)));
    const std::vector<uint8_t> before = r.Store();
    m.SetOnOff(r, 0, true);
    m.SetOnOff(r, 1, true);
    m.SetOnOff(r, 1, false);
    // Button 1 is set and then cleared, so only button 0's byte differs overall; the watermark
    // shows as on.
    EXPECT_EQ(ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{645, 1}}));
    EXPECT_EQ(m.Show().watermark, (OnOffLooks{1, 0}));
  }
}

TEST(RecordSetup, ConversionsOfListPositions) {
  ConfigRecord ntsc = Loaded(BlankBytes(3, 8));
  ConfigRecord pal = Loaded(BlankBytes(3, 8, true));
  const PageContext c = test::Context(ntsc, 0, 16);
  EXPECT_EQ(IndexToValue(ntsc, c, kCodePreAlarmFps, 6), 30);
  EXPECT_EQ(IndexToValue(pal, c, kCodePreAlarmFps, 3), 6);
  // PAL index 6 gives 0, while NTSC index 6 gives 30.
  EXPECT_EQ(IndexToValue(pal, c, kCodePreAlarmFps, 6), 0);
  EXPECT_EQ(IndexToValue(ntsc, c, kCodeNonAlarmFps, 4), 0);
  EXPECT_EQ(IndexToValue(ntsc, c, kCodePreAlarmDuration, 4), 20);
  // A negative index gives 0 rather than reading before the list.
  EXPECT_EQ(IndexToValue(ntsc, c, kCodePreAlarmDuration, -1), 0);
  EXPECT_EQ(ValueToIndex(ntsc, kCodePreAlarmFps, 6), 3);
  EXPECT_EQ(ValueToIndex(pal, kCodePreAlarmFps, 12), 4);
  // A rate not in the PAL list maps to index 0, the same index as the first entry.
  EXPECT_EQ(ValueToIndex(pal, kCodePreAlarmFps, 10), 0);
  EXPECT_EQ(ValueToIndex(ntsc, kCodeNonAlarmFps, 10), 0);
  EXPECT_EQ(ValueToIndex(ntsc, kCodePreAlarmDuration, 15), 3);
}

}  // namespace
}  // namespace vidarc
