#include "setup/record/recgrid.h"

#include <gtest/gtest.h>

#include <functional>

#include "configfixtures.h"
#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::BlankBytes;
using test::ChangedBytes;
using test::Expect;
using test::Loaded;

constexpr uint8_t kProductClass0 = 0, kProductClass1 = 1;

struct GridCase {
  const char* what;
  int kind;
  std::vector<uint8_t> bytes;
  uint8_t product;
  int rows;
  std::function<void(RecGridModel&, ConfigRecord&)> act;
  std::map<size_t, uint8_t> want;  // every byte the actions change
};

void Set(std::vector<uint8_t>& b, size_t first, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) b[first + i] = value;
}

std::vector<GridCase> Cases() {
  std::vector<GridCase> cases;

  {  // Dragging a ticked row to 0 with three rows ticked.
    GridCase c{"drag to 0 with three rows ticked", 4, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    Set(c.bytes, 2552, 3, 10);  // rates
    Set(c.bytes, 2568, 3, 1);   // audio
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 1);
      for (int row : {0, 1, 2}) m.SetTick(r, row, true);
      m.SliderMoved(r, 1, 0);
    };
    Expect(c.want, 2552, 3, 0);
    Expect(c.want, 2568, 3, 0);
    cases.push_back(c);
  }
  {  // A click on a ticked group of five: only the unticked rows count in the used load.
    GridCase c{"click on a ticked group of five", 0, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    Set(c.bytes, 4044, 16, 2);   // every camera at CIF
    Set(c.bytes, 656, 16, 30);   // at 30: the eleven unticked ones use 330
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      for (int row = 0; row < 5; ++row) m.SetTick(r, row, true);
      m.ResolutionClicked(r, 2, 1);  // 2CIF: (480 - 330) / (2 x 5) = 15
    };
    Expect(c.want, 4044, 5, 1);
    Expect(c.want, 656, 5, 15);
    cases.push_back(c);
  }
  {  // A click that leaves no budget takes the audio away in the same action.
    GridCase c{"click leaving no budget", 0, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    Set(c.bytes, 656, 16, 30);  // fifteen others at 4CIF and 30: 1,800 used
    c.bytes[672] = 1;
    c.act = [](RecGridModel& m, ConfigRecord& r) { m.ResolutionClicked(r, 0, 0); };
    c.want = {{656, 0}, {672, 0}};
    cases.push_back(c);
  }
  {  // Camera 3 not in use: the Rate tab takes its rate and audio; a click gives it none.
    GridCase c{"camera 3 in state 0", 0, BlankBytes(3, 14), kProductClass0, 16, nullptr, {}};
    Set(c.bytes, 10172, 16, 1);
    c.bytes[10175] = 0;
    c.bytes[659] = 10;
    c.bytes[675] = 1;
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 1);
      m.AllCheck(r);
      EXPECT_EQ(m.Ticked(), RowMask(0xFFFF & ~(1u << 3)));
      m.SelectTab(r, 0);
      m.AllCheck(r);  // the Resolution tab ticks every row
      m.ResolutionClicked(r, 0, 0);  // fifteen rows at 4CIF: 480 / 60 = 8, so 5
    };
    c.want = {{659, 0}, {675, 0}};
    Expect(c.want, 656, 3, 5);
    Expect(c.want, 660, 12, 5);
    cases.push_back(c);
  }
  {  // A camera in use at state 2 is ticked like one at state 1.
    GridCase c{"state 2 is in use", 0, BlankBytes(3, 14), kProductClass0, 8, nullptr, {}};
    Set(c.bytes, 10172, 8, 2);
    c.bytes[10173] = 0;
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 1);
      m.AllCheck(r);
      EXPECT_EQ(m.Ticked(), RowMask(0xFF & ~(1u << 1)));
      m.SliderMoved(r, 0, 30);  // seven rows at 4CIF: 480 / 28 = 17, so 15
    };
    Expect(c.want, 656, 1, 15);
    Expect(c.want, 658, 6, 15);
    cases.push_back(c);
  }
  {  // Sensitivity: the far left stores 2, the far right 0.
    GridCase c{"sensitivity far left and far right", 2, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 3);
      GridUpdate left = m.SliderMoved(r, 4, 0);
      EXPECT_EQ(left.show.rows[4].slider.position, 1);
      EXPECT_EQ(left.show.rows[4].value, Res(5206));
      GridUpdate right = m.SliderMoved(r, 5, 3);
      EXPECT_EQ(right.show.rows[5].slider.position, 3);
      EXPECT_EQ(right.show.rows[5].value, Res(5204));
    };
    c.want = {{756, 2}};  // row 5 stores 0, which it held
    cases.push_back(c);
  }
  for (auto [pos, days] : std::vector<std::pair<int, uint8_t>>{{0, 5}, {9, 5}, {47, 45}, {88, 85}, {90, 90}}) {
    GridCase c{"Days", 5, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    c.act = [pos](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 3);
      m.SliderMoved(r, 0, pos);
    };
    c.want = {{2648, days}};
    cases.push_back(c);
  }
  {  // Page 168: On writes the byte of the open tab; Off on the On/Off tab takes the audio too.
    GridCase c{"page 168 by tab", 5, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    c.bytes[2618] = 1;  // camera 2 on, with audio
    c.bytes[2634] = 1;
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 1);
      m.OnOffClicked(r, 5, true);   // 2621
      m.OnOffClicked(r, 2, false);  // 2618 and 2634
      m.SelectTab(r, 2);
      m.OnOffClicked(r, 5, true);  // 2637
      m.OnOffClicked(r, 2, true);  // switched off: refused
      m.ResolutionClicked(r, 2, 1);  // not on this tab
      m.SelectTab(r, 0);
      m.ResolutionClicked(r, 2, 1);  // 4126 only
    };
    c.want = {{2621, 1}, {2618, 0}, {2634, 0}, {2637, 1}, {4126, 1}};
    cases.push_back(c);
  }
  {  // A four-channel recorder: rows 4-15 are never touched.
    GridCase c{"four channels", 4, BlankBytes(3, 8), kProductClass0, 4, nullptr, {}};
    Set(c.bytes, 2552, 16, 10);
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 2);
      m.AllCheck(r);
      m.OnOffClicked(r, 0, true);
      m.SelectTab(r, 1);
      m.AllCheck(r);
      m.SliderMoved(r, 0, 30);  // not held under alarm mode 0
      m.SetTick(r, 9, true);
      m.SliderMoved(r, 9, 0);
    };
    Expect(c.want, 2568, 4, 1);
    Expect(c.want, 2552, 4, 30);
    cases.push_back(c);
  }
  {  // Model class 1: the Audio tab shows four rows; All Check ticks only those.
    GridCase c{"class 1 audio rows", 0, BlankBytes(3, 8), kProductClass1, 8, nullptr, {}};
    Set(c.bytes, 656, 8, 5);
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 2);
      m.AllCheck(r);
      EXPECT_EQ(m.Ticked(), RowMask(0x0F));
      m.OnOffClicked(r, 1, true);
    };
    Expect(c.want, 672, 4, 1);
    cases.push_back(c);
  }
  {  // Showing the Audio tab takes the audio of every camera at rate 0.
    GridCase c{"audio tab at rate 0", 3, BlankBytes(3, 8), kProductClass0, 16, nullptr, {}};
    Set(c.bytes, 2368, 16, 1);
    Set(c.bytes, 2352, 8, 5);
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      const GridUpdate u = m.SelectTab(r, 2);
      EXPECT_FALSE(u.show.rows[9].onOffEnabled);
      EXPECT_FALSE(u.show.rows[9].tickEnabled);
      EXPECT_TRUE(u.show.rows[3].onOffEnabled);
      m.AllCheck(r);
      EXPECT_EQ(m.Ticked(), RowMask(0xFF));
    };
    Expect(c.want, 2376, 8, 0);
    cases.push_back(c);
  }
  {  // Page 168 with the capability bytes: a camera not in use is switched off, audio too.
    GridCase c{"page 168 camera not in use", 5, BlankBytes(3, 14), kProductClass0, 8, nullptr, {}};
    Set(c.bytes, 10172, 16, 1);
    c.bytes[10176] = 0;
    Set(c.bytes, 2616, 8, 1);
    Set(c.bytes, 2632, 8, 1);
    c.act = [](RecGridModel& m, ConfigRecord& r) {
      m.SelectTab(r, 1);
      m.AllCheck(r);
      EXPECT_EQ(m.Ticked(), RowMask(0xFF & ~(1u << 4)));
      m.OnOffClicked(r, 0, false);  // the seven others off, audio off
    };
    Expect(c.want, 2616, 8, 0);
    Expect(c.want, 2632, 8, 0);
    cases.push_back(c);
  }
  return cases;
}

TEST(RecGrid, ActionsWriteExactlyTheirBytes) {
  for (const GridCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    ConfigRecord r = Loaded(c.bytes);
    const PageContext ctx = test::Context(r, c.product, c.rows);
    RecGridModel m(GridKindOf(c.kind), ctx);
    m.Open(r);
    const std::vector<uint8_t> opened = r.Store();
    c.act(m, r);
    EXPECT_EQ(ChangedBytes(opened, r.Store()), c.want);
  }
}

TEST(RecGrid, OpensByVersion) {
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    ConfigRecord old = Loaded(BlankBytes(1, 9));
    RecGridModel m(GridKindOf(kind), test::Context(old, 0, 16));
    const GridUpdate u = m.Open(old);
    EXPECT_EQ(u.show.tab, 1);
    EXPECT_FALSE(u.show.resolutionTabEnabled);
    EXPECT_EQ(u.show.tabLooks[0], 3);
    EXPECT_EQ(m.SelectTab(old, 0).show.tab, 1);

    ConfigRecord v2 = Loaded(BlankBytes(2, 0));
    RecGridModel n(GridKindOf(kind), test::Context(v2, 0, 16));
    EXPECT_EQ(n.Open(v2).show.tab, 0);
  }
}

TEST(RecGrid, ExtraButtonByKindAndVersion) {
  struct Case {
    int kind;
    RecordVersion v;
    bool shown;
  };
  const Case cases[] = {{1, {3, 1}, false}, {1, {3, 2}, true}, {1, {3, 14}, true}, {2, {1, 0}, true},
                        {3, {2, 0}, true},  {0, {3, 8}, false}, {4, {3, 8}, false}, {5, {3, 8}, false}};
  for (const Case& c : cases) {
    ConfigRecord r = Loaded(BlankBytes(c.v.major, c.v.minor));
    RecGridModel m(GridKindOf(c.kind), test::Context(r, 0, 16));
    EXPECT_EQ(m.Open(r).show.extraShown, c.shown) << c.kind;
  }
}

TEST(RecGrid, ShowsStoredValuesClampedAndKeepsThem) {
  std::vector<uint8_t> b = BlankBytes(3, 8, true);
  b[2552] = 30;   // above PAL's 25
  b[2584] = 3;    // sensitivity above 2
  b[2585] = 1;
  b[4108] = 7;    // a code above 2 lights 4CIF
  b[4109] = 2;
  b[2648] = 93;
  ConfigRecord r = Loaded(b);
  RecGridModel m(GridKindOf(4), test::Context(r, 0, 16));
  GridShow s = m.Open(r).show;
  EXPECT_EQ(s.rows[0].litResolution, 0);
  EXPECT_EQ(s.rows[1].litResolution, 2);
  s = m.SelectTab(r, 1).show;
  EXPECT_EQ(s.rows[0].slider.position, 25);
  EXPECT_EQ(s.rows[0].slider.hi, 25);
  EXPECT_EQ(s.rows[0].value, Fmt("25 %s", 5643));
  s = m.SelectTab(r, 3).show;
  EXPECT_EQ(s.rows[0].slider.position, 0);
  EXPECT_TRUE(s.rows[0].value.format.empty());
  EXPECT_EQ(s.rows[1].slider.position, 2);
  EXPECT_EQ(s.rows[1].value, Res(5205));
  EXPECT_EQ(r.Store(), b);

  // A drag on page 167 reads "%d fps" until the tab is shown again.
  s = m.SelectTab(r, 1).show;
  s = m.SliderMoved(r, 3, 12).show;
  EXPECT_EQ(s.rows[3].value, Lit("12 fps"));
  EXPECT_EQ(s.rows[4].value, Fmt("0 %s", 5643));
  EXPECT_EQ(m.SelectTab(r, 1).show.rows[3].value, Fmt("12 %s", 5643));

  ConfigRecord days = Loaded(b);
  RecGridModel d(GridKindOf(5), test::Context(days, 0, 16));
  d.Open(days);
  s = d.SelectTab(days, 3).show;
  EXPECT_EQ(s.days.position, 90);
  EXPECT_EQ(s.daysValue, Fmt("90 %s", 5342));
  EXPECT_FALSE(s.allCheckShown);
  EXPECT_EQ(s.background, kGridDaysBackground);
  EXPECT_EQ(days.Store(), b);
}

// A record that ends inside a tab's array: the rows past its end show
// disabled and take no tick, click or drag; the rows before it work.
TEST(RecGrid, RowsPastAShortRecordsEndTakeNothing) {
  std::vector<uint8_t> b = BlankBytes(3, 8);
  ConfigRecord r;
  r.Load(b.data(), 4044 + 8);  // resolutions of cameras 0-7 only
  RecGridModel m(GridKindOf(0), test::Context(r, 0, 16));
  GridShow s = m.Open(r).show;
  EXPECT_TRUE(s.rows[7].held);
  EXPECT_TRUE(s.rows[7].tickEnabled);
  EXPECT_FALSE(s.rows[8].held);
  EXPECT_FALSE(s.rows[8].tickEnabled);
  const std::vector<uint8_t> before = r.Store();
  EXPECT_FALSE(m.SetTick(r, 8, true).show.rows[8].ticked);
  m.ResolutionClicked(r, 8, 1);
  EXPECT_EQ(r.Store(), before) << "nothing written past the end, nor a rate for it";
  m.ResolutionClicked(r, 7, 1);
  EXPECT_EQ(r.Store()[4044 + 7], 1);
  // The rates (656-671) are held whole.
  s = m.SelectTab(r, 1).show;
  EXPECT_TRUE(s.rows[15].held);
  EXPECT_TRUE(s.rows[15].slider.enabled);
}

TEST(RecGrid, DaysTabKeepsTheTicksOtherTabsClearThem) {
  ConfigRecord r = Loaded(BlankBytes(3, 8));
  RecGridModel m(GridKindOf(5), test::Context(r, 0, 16));
  m.Open(r);
  m.SelectTab(r, 1);
  m.SetTick(r, 3, true);
  m.SelectTab(r, 3);
  EXPECT_EQ(m.Ticked(), RowMask(1u << 3));
  EXPECT_EQ(m.AllCheck(r).change.rows, 0);
  m.SelectTab(r, 2);
  EXPECT_EQ(m.Ticked(), 0);
}

TEST(RecGrid, TheOneXPalFixtureKeepsItsRatesWithinTheOldTotal) {
  ConfigRecord r = test::FixtureRecord("record-1x-pal");
  const std::vector<uint8_t> before = r.Store();
  RecGridModel m(GridKindOf(0), test::Context(r, 1, 4));  // class 1, four channels
  GridUpdate u = m.Open(r);
  EXPECT_EQ(u.show.tab, 1);
  // Byte 644 = 2: T_old 200 for class 1 PAL; the three others hold 25 + 12 + 12.
  u = m.SliderMoved(r, 0, 25);
  EXPECT_EQ(r.Get(FieldId::kRate0, 0), 25u);
  for (int row : {0, 1, 2, 3}) m.SetTick(r, row, true);
  u = m.SliderMoved(r, 0, 25);  // 4 x 25 = 100, within 200
  EXPECT_EQ(r.Get(FieldId::kRate0, 3), 25u);
  EXPECT_EQ(ChangedBytes(before, r.Store()).size(), 3u);  // 656 (was 12), 658 and 659
}

}  // namespace
}  // namespace vidarc
