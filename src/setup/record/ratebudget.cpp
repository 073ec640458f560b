/*
 * Computes the record pages' frame-rate limits as stateless functions. A BudgetContext is read
 * from the record and setup facts, and a BudgetRows is a snapshot of the page's rows. BudgetGroup,
 * GroupWeight and UsedLoad split the rows into the group being changed and the load of the rest.
 * LimitDraggedRate and ResolutionRate combine these with the total and the rate steps. Callers
 * rebuild both inputs before each use, so a stale snapshot gives stale limits.
 */
#include "setup/record/ratebudget.h"

#include <algorithm>

namespace vidarc {

BudgetContext MakeBudgetContext(const ConfigRecord& record, const SetupFacts& facts, LimitRule rule) {
  BudgetContext c;
  c.pal = record.Get(FieldId::kVideoStandard) != 0;
  c.modelClass = facts.m_nModelClass;
  c.version = facts.Version();
  c.lowRateStep = facts.m_nLowRateStep;
  c.alarmMode = record.Get(FieldId::kAlarmMode);
  c.preAlarmResolution = record.Get(FieldId::kPreAlarmResolution);
  c.rule = rule;
  return c;
}

// Model class 1 halves the total: NTSC 480 becomes 240, and PAL 400 becomes 200.
int TotalRate(const BudgetContext& c) {
  const int t = c.pal ? 400 : 480;
  return c.modelClass == 1 ? t / 2 : t;
}

// Model classes other than 0 and 1 get a total of 0. Pre-alarm resolution 1 doubles the base and 2
// quadruples it, so PAL at code 2 gives 400, which class 1 halves to 200.
int OldTotalRate(const BudgetContext& c) {
  if (c.modelClass != 0 && c.modelClass != 1) return 0;
  int t = c.pal ? 100 : 120;
  if (c.preAlarmResolution == 1) t *= 2;
  if (c.preAlarmResolution == 2) t *= 4;
  return c.modelClass == 1 ? t / 2 : t;
}

int MaxRate(const BudgetContext& c) { return c.pal ? 25 : 30; }

std::vector<int> RateSteps(const BudgetContext& c) {
  if (c.pal) return {0, 1, 3, c.lowRateStep, 12, 25};
  return {0, 1, 3, 5, 10, 15, 30};
}

int ResolutionWeight(uint32_t code) {
  switch (code) {
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return 4;
  }
}

// best starts at 0, so a negative d yields 0. On NTSC a d of 11 gives 10.
int RateStepAtMost(const BudgetContext& c, int d) {
  int best = 0;
  for (int step : RateSteps(c))
    if (step <= d) best = std::max(best, step);
  return best;
}

// Example: NTSC class 0, a group of two code-1 rows (weight 4), and 200 used elsewhere: (480 -
// 200) / 4 = 70, brought down to step 30. A used load above T gives a negative d, and so a limit
// of 0.
int CalcRateLimit(const BudgetContext& c, int groupWeight, int used) {
  const int d = (TotalRate(c) - used) / std::max(groupWeight, 1);
  return RateStepAtMost(c, d);
}

bool LimitsDraggedRate(const BudgetContext& c) {
  switch (c.rule) {
    case LimitRule::kAlways:
      return true;
    case LimitRule::kAlarmMode1:
      return c.alarmMode == 1;
    case LimitRule::kNone:
      return false;
  }
  return false;
}

int SnapRateToStep(const BudgetContext& c, int rate) {
  if (c.modelClass != 0 && c.modelClass != 1) return rate;
  return RateStepAtMost(c, rate);
}

namespace {

RowMask ShownRows(const BudgetRows& b) { return RowMask((1u << std::clamp(b.rows, 0, kMaxPageRows)) - 1); }

bool Has(RowMask m, int row) { return (m >> row) & 1; }

}  // namespace

RowMask BudgetGroup(const BudgetRows& b, int row) {
  const RowMask shown = ShownRows(b);
  if (row < 0 || row >= kMaxPageRows || !Has(shown, row) || Has(b.idle, row)) return 0;
  RowMask group = RowMask(1u << row);
  if (Has(b.ticked, row)) group = RowMask(group | (b.ticked & shown));
  return RowMask(group & ~b.idle);
}

int GroupWeight(const BudgetRows& b, RowMask group) {
  int w = 0;
  for (int r = 0; r < kMaxPageRows; ++r)
    if (Has(group, r)) w += ResolutionWeight(b.code[size_t(r)]);
  return w;
}

int UsedLoad(const BudgetRows& b, RowMask group) {
  const RowMask shown = ShownRows(b);
  int used = 0;
  for (int r = 0; r < kMaxPageRows; ++r)
    if (Has(shown, r) && !Has(group, r)) used += ResolutionWeight(b.code[size_t(r)]) * int(b.rate[size_t(r)]);
  return used;
}

int LimitDraggedRate(const BudgetContext& c, const BudgetRows& b, int row, int position) {
  int p = std::clamp(position, 0, MaxRate(c));
  const RowMask group = BudgetGroup(b, row);
  if (group == 0) return 0;
  if (AtLeast(c.version, 2, 0)) {
    const int limit = CalcRateLimit(c, GroupWeight(b, group), UsedLoad(b, group));
    if (LimitsDraggedRate(c)) p = std::min(p, limit);
    return p;
  }
  // Before 2.0: unweighted, against T_old.
  const int tOld = OldTotalRate(c);
  int k = 0;
  for (int r = 0; r < kMaxPageRows; ++r) k += Has(group, r) ? 1 : 0;
  int s = 0;
  const RowMask shown = ShownRows(b);
  for (int r = 0; r < kMaxPageRows; ++r)
    if (Has(shown, r) && !Has(group, r)) s += int(b.rate[size_t(r)]);
  // Each group row counts once: with T_old 120, k = 2 and s = 80, a drag to 30 would need 140, so
  // p becomes (120 - 80) / 2 = 20. An s above T_old makes p negative, which the max turns into 0.
  if (k * p + s > tOld) p = (tOld - s) / k;
  return std::max(p, 0);
}

int ResolutionRate(const BudgetContext& c, int groupWeight, int used) {
  if (c.rule == LimitRule::kAlarmMode1 && c.alarmMode == 0) return MaxRate(c);
  return CalcRateLimit(c, groupWeight, used);
}

}  // namespace vidarc
