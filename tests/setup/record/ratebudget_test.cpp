#include "setup/record/ratebudget.h"

#include <gtest/gtest.h>

namespace vidarc {
namespace {

BudgetContext Ctx(bool pal, int modelClass, RecordVersion v, LimitRule rule = LimitRule::kAlways,
                  uint32_t alarmMode = 0, uint32_t byte644 = 0) {
  BudgetContext c;
  c.pal = pal;
  c.modelClass = modelClass;
  c.version = v;
  c.lowRateStep = LowRateStepOf(v);
  c.alarmMode = alarmMode;
  c.preAlarmResolution = byte644;
  c.rule = rule;
  return c;
}

// `rows` rows at one code and rate, `ticked` of them (from row 0) ticked.
BudgetRows Uniform(int rows, uint32_t code, uint32_t rate, int ticked) {
  BudgetRows b;
  b.rows = rows;
  for (int r = 0; r < kMaxPageRows; ++r) {
    b.code[size_t(r)] = code;
    b.rate[size_t(r)] = rate;
  }
  b.ticked = RowMask((1u << ticked) - 1);
  return b;
}

constexpr RecordVersion k38{3, 8}, k37{3, 7}, k314{3, 14}, k15{1, 5};

TEST(RateBudget, DraggedRateOfAGroup) {
  // The dragged row's group gets the new rate; snapped on model classes 0 and 1.
  struct Case {
    const char* what;
    BudgetContext ctx;
    BudgetRows rows;
    int row;
    int position;
    int want;
  };
  BudgetRows sevenAt220 = Uniform(8, 0, 0, 0);
  for (int r = 1; r < 8; ++r) sevenAt220.rate[size_t(r)] = r < 7 ? 30 : 40;  // 6 x 30 + 40
  BudgetRows mixed = Uniform(16, 0, 0, 16);
  mixed.code[0] = 2;  // the dragged row at CIF, fifteen at 4CIF
  BudgetRows codeThree = Uniform(16, 0, 0, 0);
  codeThree.code[0] = 3;
  for (int r = 1; r <= 3; ++r) codeThree.rate[size_t(r)] = 30;  // 3 x 120
  codeThree.rate[4] = 15;                                        // + 60 = 420 used
  const Case cases[] = {
      {"NTSC 4CIF x16", Ctx(false, 0, k38), Uniform(16, 0, 0, 16), 3, 30, 5},
      {"NTSC 2CIF x16", Ctx(false, 0, k38), Uniform(16, 1, 0, 16), 3, 30, 15},
      {"NTSC CIF x16", Ctx(false, 0, k38), Uniform(16, 2, 0, 16), 3, 30, 30},
      {"PAL 4CIF x16 from 3.8", Ctx(true, 0, k38), Uniform(16, 0, 0, 16), 0, 25, 6},
      {"PAL 4CIF x16 before 3.8", Ctx(true, 0, k37), Uniform(16, 0, 0, 16), 0, 25, 5},
      {"PAL 2CIF x16", Ctx(true, 0, k38), Uniform(16, 1, 0, 16), 0, 25, 12},
      {"class 1 NTSC 4CIF x4", Ctx(false, 1, k38), Uniform(4, 0, 0, 4), 0, 30, 15},
      {"class 1 PAL 4CIF x4", Ctx(true, 1, k38), Uniform(4, 0, 0, 4), 0, 25, 12},
      {"page 167 alarm mode 0: 30 stays", Ctx(false, 0, k38, LimitRule::kAlarmMode1), Uniform(16, 0, 30, 0), 2, 30,
       30},
      {"page 167 alarm mode 0: 29 snaps to 15", Ctx(false, 0, k38, LimitRule::kAlarmMode1), Uniform(16, 0, 30, 0), 2,
       29, 15},
      {"page 167 alarm mode 1: held", Ctx(false, 0, k38, LimitRule::kAlarmMode1, 1), Uniform(16, 0, 0, 16), 2, 30, 5},
      {"page 166 alarm mode 0: still held", Ctx(false, 0, k38, LimitRule::kAlways), Uniform(16, 0, 0, 16), 2, 30, 5},
      {"class 2 keeps any rate", Ctx(false, 2, k38), Uniform(16, 2, 0, 0), 2, 29, 29},
      {"1.x T_old 240, seven others 220", Ctx(false, 0, k15, LimitRule::kAlways, 0, 1), sevenAt220, 0, 30, 15},
      {"1.x class 2: always 0", Ctx(false, 2, k15), Uniform(16, 0, 0, 0), 5, 30, 0},
      // Four ticked rows, twelve unticked at 12: (240 - 144) / 4 = 24, snapped to 15.
      {"1.x ticked group over T_old", Ctx(false, 0, k15, LimitRule::kAlways, 0, 1), Uniform(16, 0, 12, 4), 0, 30, 15},
      // The group is weighed by all its rows: 480 / (1 + 15 x 4) = 7, so 5,
      // not 480 / 16 = 30 each (1,830 against 480).
      {"mixed group", Ctx(false, 0, k38), mixed, 0, 30, 5},
      // A code 3 weighs 4 as the dragged row's own code: (480 - 420) / 4 = 15.
      {"code 3 dragged", Ctx(false, 0, k38), codeThree, 0, 30, 15},
  };
  for (const Case& c : cases) {
    int p = LimitDraggedRate(c.ctx, c.rows, c.row, c.position);
    if (c.ctx.modelClass <= 1) p = SnapRateToStep(c.ctx, p);
    EXPECT_EQ(p, c.want) << c.what;
  }
}

TEST(RateBudget, LimitIsTheLargestStepNotAboveWhatIsLeft) {
  struct Case {
    BudgetContext ctx;
    int groupWeight;
    int used;
    int want;
  };
  const Case cases[] = {
      {Ctx(true, 0, k38), 80, 0, 3},      // PAL, L 6: d 5 gives 3
      {Ctx(true, 0, k37), 80, 0, 5},      // PAL, L 5: d 5 gives 5
      {Ctx(false, 0, k38), 4, 481, 0},    // T - used = -1: d 0 (toward zero)
      {Ctx(false, 0, k38), 4, 900, 0},    // far over the total
      {Ctx(false, 0, k38), 1, 0, 30},     // d 480
      {Ctx(false, 0, k38), 0, 0, 30},     // never a division by zero
      {Ctx(false, 1, k38), 16, 0, 15},    // class 1 halves the total
      {Ctx(false, 3, k38), 32, 0, 15},    // classes 2-4 have the full one
      {Ctx(false, 0, k38), 4, 470, 1},    // d 2.5 truncated to 2: 1
      {Ctx(false, 0, k38), 4, 440, 10},   // d 10
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalcRateLimit(c.ctx, c.groupWeight, c.used), c.want)
        << "weight " << c.groupWeight << " used " << c.used << (c.ctx.pal ? " PAL" : " NTSC");
}

TEST(RateBudget, SnapsToTheStandardsSteps) {
  const BudgetContext ntsc = Ctx(false, 0, k38), pal6 = Ctx(true, 1, k38), pal5 = Ctx(true, 0, k37);
  const int ntscWant[31] = {0, 1, 1, 3, 3, 5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15,
                            15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 30};
  for (int p = 0; p <= 30; ++p) EXPECT_EQ(SnapRateToStep(ntsc, p), ntscWant[p]) << p;
  const int palWant6[26] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 6, 6, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 25};
  const int palWant5[26] = {0, 1, 1, 3, 3, 5, 5, 5, 5, 5, 5, 5, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 25};
  for (int p = 0; p <= 25; ++p) {
    EXPECT_EQ(SnapRateToStep(pal6, p), palWant6[p]) << p;
    EXPECT_EQ(SnapRateToStep(pal5, p), palWant5[p]) << p;
  }
  EXPECT_EQ(SnapRateToStep(Ctx(false, 4, k38), 29), 29);
}

TEST(RateBudget, ResolutionClickRate) {
  struct Case {
    BudgetContext ctx;
    uint32_t code;
    int n;
    int used;
    int want;
  };
  const Case cases[] = {
      {Ctx(false, 0, k38, LimitRule::kAlarmMode1, 0), 0, 16, 0, 30},  // page 167, alarm mode 0: the maximum
      {Ctx(true, 0, k38, LimitRule::kAlarmMode1, 0), 0, 16, 0, 25},
      {Ctx(false, 0, k38, LimitRule::kAlarmMode1, 1), 0, 16, 0, 5},   // alarm mode 1: the limit
      {Ctx(false, 0, k38, LimitRule::kAlarmMode1, 7), 0, 16, 0, 5},   // any other word: the limit
      {Ctx(false, 0, k38, LimitRule::kAlways, 0), 0, 16, 0, 5},       // page 166: always the limit
      {Ctx(false, 0, k38, LimitRule::kAlways), 2, 5, 330, 30},        // (480 - 330) / 5 = 30
      {Ctx(false, 0, k38, LimitRule::kAlways), 0, 1, 480, 0},         // nothing left
      {Ctx(false, 0, k38, LimitRule::kAlways), 3, 1, 400, 15},        // code 3 weighs 4: 80 / 4 = 20
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolutionRate(c.ctx, ResolutionWeight(c.code) * c.n, c.used), c.want) << c.code << " " << c.n;
}

TEST(RateBudget, GroupsLeaveOutCamerasNotInUse) {
  BudgetRows b = Uniform(8, 0, 10, 4);  // rows 0-3 ticked, rate 10 at 4CIF
  b.idle = RowMask(1u << 2);
  b.code[6] = 3;  // a code 3 counts 4 in a load
  EXPECT_EQ(BudgetGroup(b, 0), RowMask(0b1011));
  EXPECT_EQ(BudgetGroup(b, 5), RowMask(1u << 5));
  EXPECT_EQ(BudgetGroup(b, 2), 0);  // an idle row has no group
  EXPECT_EQ(BudgetGroup(b, 8), 0);  // a row the page does not show
  EXPECT_EQ(GroupWeight(b, BudgetGroup(b, 0)), 12);
  EXPECT_EQ(UsedLoad(b, BudgetGroup(b, 0)), 5 * 40);  // rows 2, 4-7; row 8 on is not shown
  EXPECT_EQ(LimitDraggedRate(Ctx(false, 0, k314), b, 2, 30), 0);
}

TEST(RateBudget, Totals) {
  EXPECT_EQ(TotalRate(Ctx(false, 0, k38)), 480);
  EXPECT_EQ(TotalRate(Ctx(true, 0, k38)), 400);
  EXPECT_EQ(TotalRate(Ctx(false, 1, k38)), 240);
  EXPECT_EQ(TotalRate(Ctx(true, 1, k38)), 200);
  EXPECT_EQ(TotalRate(Ctx(true, 4, k38)), 400);
  const int old[3][2][4] = {{{120, 240, 480, 120}, {100, 200, 400, 100}}, {{60, 120, 240, 60}, {50, 100, 200, 50}},
                            {{0, 0, 0, 0}, {0, 0, 0, 0}}};
  for (int cls = 0; cls < 3; ++cls)
    for (int pal = 0; pal < 2; ++pal)
      for (uint32_t b644 = 0; b644 < 4; ++b644)
        EXPECT_EQ(OldTotalRate(Ctx(pal, cls, k15, LimitRule::kAlways, 0, b644 == 3 ? 77 : b644)),
                  old[cls][pal][b644])
            << cls << " " << pal << " " << b644;
  const int weights[] = {4, 2, 1, 4, 4};
  for (uint32_t code = 0; code < 5; ++code) EXPECT_EQ(ResolutionWeight(code), weights[code]);
}

}  // namespace
}  // namespace vidarc
