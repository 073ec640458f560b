/*
 * Tests the display option page through free functions that take a ConfigRecord and return plain
 * values: a layout planned from the record version, pick lists with their entries and widths, the
 * value a row shows, and the bytes a choice or an On/Off press writes. Row enum names match field
 * byte offsets, so ChangedBytes, a map of offset to new byte, reads as rows. On/Off presses go
 * through a DisplayOptionState whose ticks link rows, and ticking checks the record version first.
 */
#include "setup/frame/pages/displayoptionpage.h"

#include <gtest/gtest.h>

#include "configfixtures.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;
using Bytes = std::map<size_t, uint8_t>;
using R = DisplayRow;

// Versions compare major first, so 2.30 still gets the old layout; 3.1 to 3.20 get seven rows and
// background 1860 + 1, and 3.21 on get thirteen and 1863.
TEST(DisplayOptionPage, RowsYAndBackgroundByVersion) {
  struct Case {
    RecordVersion v;
    int background;
    std::vector<DisplayRowPlace> rows;
  };
  // Rows stand 23 apart from y 9, so the thirteenth row of the newest layout sits at 9 + 12 * 23 =
  // 285.
  const std::vector<DisplayRowPlace> kOld = {{R::k636, 9}, {R::k637, 32}, {R::k638, 55}, {R::k639, 78}};
  const std::vector<DisplayRowPlace> kMid = {{R::k636, 9},    {R::k637, 32},   {R::k638, 55}, {R::k5124, 78},
                                             {R::k5125, 101}, {R::k5126, 124}, {R::k639, 147}};
  const std::vector<DisplayRowPlace> kNew = {
      {R::k636, 9},     {R::k10228, 32}, {R::k10229, 55}, {R::k10230, 78}, {R::k637, 101},
      {R::k638, 124},   {R::k5124, 147}, {R::k5421, 170}, {R::k5422, 193}, {R::k5125, 216},
      {R::k5126, 239},  {R::k639, 262},  {R::k10224, 285}};
  const Case cases[] = {
      {{0, 0}, 1860, kOld},   {{3, 0}, 1860, kOld},  {{2, 30}, 1860, kOld}, {{3, 1}, 1861, kMid},
      {{3, 20}, 1861, kMid},  {{3, 21}, 1863, kNew}, {{3, 23}, 1863, kNew}, {{4, 0}, 1863, kNew},
  };
  for (const Case& c : cases) {
    const DisplayOptionLayout l = PlanDisplayOption(c.v);
    EXPECT_EQ(l.background, c.background) << int(c.v.major) << "." << int(c.v.minor);
    EXPECT_EQ(l.rows, c.rows) << int(c.v.major) << "." << int(c.v.minor);
  }
  // Every row a version shows is a field that version has.
  for (const Case& c : cases) {
    // Each row shown must also pass its field's gate at that version, so the layout and the field
    // table agree.
    for (const DisplayRowPlace& p : c.rows)
      EXPECT_TRUE(GatePasses(Field(DisplayDef(p.row).field).gate, c.v)) << int(p.row);
  }
}

TEST(DisplayOptionPage, PickListRowsWidthsAndEntries) {
  struct Case {
    int pickRow;
    size_t offset;
    int valueLabel;
    size_t entries;
    int width;
  };
  // Pick rows number the list rows across versions, and their value labels run in steps of two
  // from 795 on, skipping 809.
  const Case cases[] = {{0, 636, 791, 4, 160},   {1, 639, 795, 7, 60},    {2, 5124, 797, 4, 160},
                        {3, 5125, 799, 2, 100},  {4, 5126, 801, 2, 100},  {5, 5421, 803, 5, 100},
                        {6, 5422, 805, 4, 150},  {7, 10228, 807, 4, 160}, {8, 10224, 811, 3, 220}};
  const ConfigRecord r = FixtureRecord("display-3-21");
  for (const Case& c : cases) {
    const DisplayRowDef* d = DisplayListRow(c.pickRow);
    ASSERT_NE(d, nullptr) << c.pickRow;
    EXPECT_EQ(Field(d->field).offset, c.offset);
    EXPECT_EQ(d->valueLabel, c.valueLabel);
    const ListOffer offer = DisplayOffer(r, d->row);
    EXPECT_EQ(offer.row, c.pickRow);
    EXPECT_EQ(offer.entries.size(), c.entries) << c.offset;
    EXPECT_EQ(offer.width, c.width) << c.offset;
    // The entries are the values the field takes.
    EXPECT_TRUE(IsLegal(d->field, uint32_t(c.entries - 1))) << c.offset;
    EXPECT_FALSE(IsLegal(d->field, uint32_t(c.entries))) << c.offset;
  }
  // Nine pick rows, 0 to 8, so 9 has no row.
  EXPECT_EQ(DisplayListRow(9), nullptr);
  // List A, resolved.
  const auto text = [](int id) -> std::string {
    switch (id) {
      case kTextOff: return "Off";
      case kTextSeconds: return " sec";
      case 5343: return "Always";
      default: return "?";
    }
  };
  std::vector<std::string> listA;
  // Entries that carry a number are formatted as the number followed by the seconds text, giving
  // "5 sec".
  for (const PageText& t : DisplayEntries(R::k636)) listA.push_back(FormatPageText(t, text));
  EXPECT_EQ(listA, (std::vector<std::string>{"Off", "5 sec", "10 sec", "Always"}));
}

TEST(DisplayOptionPage, ChoicesAndPlaceholders) {
  ConfigRecord r = FixtureRecord("display-3-21");
  // A stored 9 at 5421 and 5 at 10224 show the placeholder and still open.
  EXPECT_EQ(DisplayValue(r, R::k5421), (ValueShown{Lit("-"), true}));
  EXPECT_EQ(DisplayValue(r, R::k10224), (ValueShown{Lit("-"), true}));
  // No entry matches, so the list opens with nothing selected.
  EXPECT_EQ(DisplayOffer(r, R::k5421).current, -1);
  EXPECT_EQ(DisplayValue(r, R::k5422), (ValueShown{Res(5603), false}));
  EXPECT_EQ(DisplayValue(r, R::k639), (ValueShown{Lit("4"), false}));
  std::vector<uint8_t> before = r.Store();
  // The fourth entry of 636 stores 3 and shows text 5343.
  DisplayChosen(r, 0, 3);
  // Pick row 0 is 636 and pick row 5 is 5421, and a choice stores the entry's index as the byte.
  DisplayChosen(r, 5, 2);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{5421, 2}}));  // 636 held 3 already
  EXPECT_EQ(DisplayValue(r, R::k636).text, Res(5343));
  before = r.Store();
  // Entry 5 is past the five entries of row 5, row 9 does not exist and -1 is below range; each is
  // refused with nothing written.
  EXPECT_TRUE(DisplayChosen(r, 5, 5).Empty());
  EXPECT_TRUE(DisplayChosen(r, 9, 0).Empty());
  EXPECT_TRUE(DisplayChosen(r, 1, -1).Empty());
  EXPECT_EQ(r.Store(), before);
  // A row the version does not show takes no choice, whatever the bytes hold.
  ConfigRecord mid = FixtureRecord("display-3-1");
  // 5126 is shown at 3.1 but holds a value outside its two entries.
  EXPECT_EQ(DisplayValue(mid, R::k5126), (ValueShown{Lit("-"), true}));
  before = mid.Store();
  // 5421 and 10224, pick rows 5 and 8, are not in the 3.1 layout.
  EXPECT_TRUE(DisplayChosen(mid, 5, 1).Empty());
  EXPECT_TRUE(DisplayChosen(mid, 8, 1).Empty());
  DisplayChosen(mid, 4, 0);
  EXPECT_EQ(ChangedBytes(before, mid.Store()), (Bytes{{5126, 0}}));
}

TEST(DisplayOptionPage, OnOffRowsLinkedByTicks) {
  ConfigRecord r = FixtureRecord("display-3-21");
  DisplayOptionState s;
  // The On/Off rows are 637, 638, 10229 and 10230 in that order; a stored 2 looks the same as Off.
  EXPECT_EQ(DisplayOnOffLooks(r, 2), (OnOffLooks{0, 1}));  // 10229 holds 2
  DisplaySetTick(s, r.Version(), 0, true);
  DisplaySetTick(s, r.Version(), 2, true);
  std::vector<uint8_t> before = r.Store();
  // Row 0 is ticked, so the press writes every ticked row: 637 and 10229.
  DisplaySetOnOff(r, s, 0, true);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10229, 1}}));  // 637 held 1 already
  before = r.Store();
  DisplaySetOnOff(r, s, 1, true);  // unticked: itself
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{638, 1}}));
  before = r.Store();
  // Off on a ticked row clears both ticked rows at once.
  DisplaySetOnOff(r, s, 2, false);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{637, 0}, {10229, 0}}));
}

TEST(DisplayOptionPage, AllCheckTicksOnlyShownRows) {
  // On a 3.0 record All Check and On of 637 write 637 and 638 only: the
  // rows of 10229 and 10230 are not shown, so their boxes stay clear.
  ConfigRecord r = FixtureRecord("display-3-0");
  DisplayOptionState s;
  DisplayAllCheck(s, r.Version());
  EXPECT_EQ(s.ticks.Mask(), 0b0011);
  // Row 3 is 10230, not shown at 3.0, so the tick is refused and the mask stays 0b0011.
  DisplaySetTick(s, r.Version(), 3, true);
  EXPECT_EQ(s.ticks.Mask(), 0b0011);
  const std::vector<uint8_t> before = r.Store();
  DisplaySetOnOff(r, s, 0, true);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{637, 1}}));  // 638 held 1 already
  EXPECT_TRUE(DisplaySetOnOff(r, s, 2, true).Empty());
  EXPECT_EQ(r.Store()[10229], 2);
  EXPECT_EQ(r.Store()[10230], 1);
  // At 3.21 all four rows are shown, so All Check sets every bit.
  DisplayAllCheck(s, {3, 21});
  EXPECT_EQ(s.ticks.Mask(), 0b1111);
}

}  // namespace
}  // namespace vidarc
