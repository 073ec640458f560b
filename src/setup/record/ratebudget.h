#pragma once
// The frame-rate budget of the record pages: the recorder records all its
// cameras out of one total of frames per second, and a camera at a larger
// picture size uses more of it. The total, the weight of each resolution
// code, the rate steps and the rules that keep the per-camera rates inside
// the total, as plain functions over what they read.
//
// Every page that gives a camera a rate (the record grids, the general record
// settings, the copy of camera settings, the video-standard change) goes
// through these; there is no second copy of the arithmetic.
//
// A group's share of what is left is divided by the sum of the group's own
// weights, so a group of mixed resolutions is never weighed by one of its
// rows alone, and a resolution code above 2 (the recorder may send one) weighs
// 4 wherever it stands, as the Resolution tab lights it as 4CIF.
#include <array>
#include <cstdint>
#include <vector>

#include "config/configrecord.h"
#include "setup/frame/pagerows.h"
#include "setup/frame/setupfacts.h"

namespace vidarc {

// How a grid page holds its rates within the budget.
enum class LimitRule : uint8_t {
  kAlways,      // dragged rates and resolution clicks always within the limit
  kAlarmMode1,  // only while the alarm mode is 1; a click gives the maximum under alarm mode 0
  kNone,        // a page without rates
};

// What the rules read besides the page's rows.
struct BudgetContext {
  bool pal = false;  // record byte 2: 0 NTSC, anything else PAL
  int modelClass = 0;
  RecordVersion version;
  int lowRateStep = 5;             // L: 6 from 3.8, else 5
  uint32_t alarmMode = 0;          // record word 4456
  uint32_t preAlarmResolution = 0; // record byte 644, read by records before 2.0
  LimitRule rule = LimitRule::kAlways;
};
BudgetContext MakeBudgetContext(const ConfigRecord& record, const SetupFacts& facts, LimitRule rule);

// T: the recorder's total in frames per second.
int TotalRate(const BudgetContext& c);
// T_old: the unweighted total of records before 2.0.
int OldTotalRate(const BudgetContext& c);
// The standard's highest rate: 30 NTSC, 25 PAL.
int MaxRate(const BudgetContext& c);
// The rates the budget gives: NTSC 0 1 3 5 10 15 30, PAL 0 1 3 L 12 25.
std::vector<int> RateSteps(const BudgetContext& c);
// A camera's load is its weight times its rate: 4, 2, 1 for codes 0, 1, 2,
// and 4 for any other code.
int ResolutionWeight(uint32_t code);
// The largest step not above d; 0 when d is below 1.
int RateStepAtMost(const BudgetContext& c, int d);

// The highest step a group may take: (T - used) / groupWeight, brought down
// to a step. groupWeight is the sum of the group's weights (weight x rows
// for a group of one code) and is taken as at least 1.
int CalcRateLimit(const BudgetContext& c, int groupWeight, int used);
// Whether a dragged rate is held within the limit (records from 2.0).
bool LimitsDraggedRate(const BudgetContext& c);
// The rate brought down to a step on model classes 0 and 1; on the others
// every whole rate stays.
int SnapRateToStep(const BudgetContext& c, int rate);

// The page's rows as the budget sees them.
struct BudgetRows {
  int rows = kMaxPageRows;  // m_nChannels: only these take part in any sum
  std::array<uint32_t, kMaxPageRows> code{};
  std::array<uint32_t, kMaxPageRows> rate{};
  RowMask ticked = 0;
  // Cameras not in use (state 0 while the record has the capability bytes):
  // they get no rate and are never part of a group.
  RowMask idle = 0;
};

// The rows a change on `row` gives a rate: the row, and every ticked row
// when it is ticked, less the idle ones; none for an idle row.
RowMask BudgetGroup(const BudgetRows& b, int row);
// The sum of the group's weights by each row's own code.
int GroupWeight(const BudgetRows& b, RowMask group);
// The load of every shown row outside the group.
int UsedLoad(const BudgetRows& b, RowMask group);

// The new rate of row's group after its rate slider was dragged to
// `position` (held to 0..MaxRate first). From 2.0 it is held within
// CalcRateLimit when the page's rule says so; before 2.0 within T_old,
// unweighted. Not yet snapped. 0 for a row that has no group (idle).
int LimitDraggedRate(const BudgetContext& c, const BudgetRows& b, int row, int position);
// The rate every row of a group takes after a click on a resolution code:
// the limit, or the maximum on pages limited only under alarm mode 1 while
// the alarm mode is 0. groupWeight is the group's weight with the codes as
// the click left them (the code's weight x n when the record holds them all).
int ResolutionRate(const BudgetContext& c, int groupWeight, int used);

}  // namespace vidarc
