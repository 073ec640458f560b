/*
 * Checks that one record-page action kept its page's rules, returning a sentence naming the first
 * rule broken or an empty string. Each checker first walks the PageChange's written field
 * references, rejecting fields the page does not own and indices outside its shown rows or camera
 * block. It then checks the resulting ConfigRecord against the page's own rules. For area pages it
 * also compares the model's drawn cells with the bytes, and for grids the shown row state.
 * GridProblem recomputes the rate budget, split between rows the action wrote and rows it left,
 * and MoreProblem also compares against the raw bytes from before the action.
 */
#include "recordinvariants.h"

#include <algorithm>

#include "propertyrun.h"

namespace vidarc::test {
namespace {

// True when the change lists exactly this field and element.
bool Written(const PageChange& c, FieldId f, int index) {
  return std::find(c.written.begin(), c.written.end(), FieldRef{f, index}) != c.written.end();
}

// A camera counts as idle only when the capability flag is set and the record holds its state
// element as 0; an absent element makes the idle rules skip that camera.
bool Idle(const PageContext& ctx, const ConfigRecord& r, int camera) {
  return ctx.facts.m_bCamCapFlags && r.Present(FieldId::kCameraState, camera) &&
         r.Get(FieldId::kCameraState, camera) == 0;
}

// Formats a written element as "name[index]" for the messages.
std::string Name(const FieldRef& w) { return std::string(Field(w.field).name) + "[" + std::to_string(w.index) + "]"; }

// A one-byte element as it stood before the action (0 past the bytes).
uint32_t Before(const std::vector<uint8_t>& before, FieldId f, int index) {
  const size_t at = ElementOffset(Field(f), index);
  // Reads only the byte at the element's offset, so a row past the old record's end never counts
  // as having held a value before.
  return at < before.size() ? before[at] : 0;
}

}  // namespace

std::string GridProblem(const RecGridModel& model, const PageContext& ctx, const ConfigRecord& after,
                        const PageChange& change, const GridShow& show) {
  const GridKind& k = model.Kind();
  for (const FieldRef& w : change.written) {
    // The fourth array counts as the page's own only for kinds that have one.
    const bool own = w.field == k.resolution || w.field == k.rate || w.field == k.audio ||
                     (k.fourth && w.field == *k.fourth);
    if (!own) return "grid wrote another page's field " + Name(w);
    // Only the fourth array of an on/off page may be written past model.Rows(); every other write
    // must land on a shown row.
    if (!(k.fourth && w.field == *k.fourth && k.onOffPage) && w.index >= model.Rows())
      return "grid wrote a hidden row " + Name(w);
    const bool rateOrAudio = w.field == k.rate || w.field == k.audio;
    if (rateOrAudio && after.Get(w.field, w.index) != 0 && Idle(ctx, after, w.index))
      return "a camera not in use was given " + Name(w);
    // Applies only where the audio element exists: a rate written 0 beside a non-zero audio byte
    // fails.
    if (w.field == k.rate && after.Get(k.rate, w.index) == 0 && after.Present(k.audio, w.index) &&
        after.Get(k.audio, w.index) != 0)
      return "rate 0 or off written with the audio left on: " + Name(w);
  }
  // The budget, where the page holds rates within it.
  if (!k.onOffPage) {
    const BudgetContext budget = MakeBudgetContext(after, ctx.facts, k.limit);
    const bool from20 = AtLeast(ctx.facts.Version(), 2, 0);
    // Before 2.0 the budget always holds; from 2.0 only for kAlways, or for kAlarmMode1 while the
    // record's alarm mode is 1.
    const bool held = !from20 || k.limit == LimitRule::kAlways || (k.limit == LimitRule::kAlarmMode1 && budget.alarmMode == 1);
    int mine = 0, others = 0;
    bool rates = false;
    for (int r = 0; r < model.Rows(); ++r) {
      // From 2.0 each fps is weighted by resolution, before it counts 1; a row of weight 2 at 15
      // fps loads 30.
      const int w = from20 ? ResolutionWeight(after.Get(k.resolution, r)) : 1;
      const int load = w * int(after.Get(k.rate, r));
      if (Written(change, k.rate, r)) {
        mine += load;
        rates = true;
      } else {
        others += load;
      }
    }
    const int total = from20 ? TotalRate(budget) : OldTotalRate(budget);
    // The written rows must fit in what the others leave: total 480 with others 420 allows mine up
    // to 60. When others already exceed the total, the clamp to 0 still lets zero-load writes
    // pass.
    if (held && rates && mine > std::max(0, total - others))
      return "page " + std::to_string(k.templateId) + " wrote rates past the budget: " + std::to_string(mine) +
             " beside " + std::to_string(others) + " of " + std::to_string(total) + " (version " +
             std::to_string(ctx.facts.m_byVerMajor) + "." + std::to_string(ctx.facts.m_byVerMinor) + ", alarm mode " +
             std::to_string(budget.alarmMode) + ", class " + std::to_string(ctx.facts.m_nModelClass) + ")";
  }
  // All kMaxPageRows slots are checked, including hidden ones.
  for (int r = 0; r < kMaxPageRows; ++r) {
    if (show.rows[size_t(r)].ticked && !show.rows[size_t(r)].tickEnabled) return "a disabled row is ticked";
    if (r >= model.Rows() && show.rows[size_t(r)].shown) return "a row past the channels is shown";
  }
  return {};
}

std::string OptionProblem(const ConfigRecord& after, const PageChange& change, int row, int index) {
  for (const FieldRef& w : change.written)
    if (w.field != FieldId::kRecordOption) return "the option page wrote " + Name(w);
  // An action that wrote nothing passes without comparing the row to the choice.
  if (change.written.empty()) return {};
  const uint32_t v = after.Get(FieldId::kRecordOption, row);
  // The value must equal entry `index` of the row's own option list; `index` must lie within that
  // list.
  if (v != uint32_t(RecOptionList(row)[size_t(index)])) return "the chosen row does not hold the choice";
  // Only real types must be unique; any number of rows may hold none.
  if (v == kRecordTypeNone) return {};
  for (int i = 0; i < kRecOptionRows; ++i)
    if (i != row && after.Get(FieldId::kRecordOption, i) == v) return "a chosen type stands in two rows";
  return {};
}

std::string MotionProblem(const MotionRegionModel& model, const ConfigRecord& after, const PageChange& change) {
  for (const FieldRef& w : change.written) {
    if (w.field != FieldId::kMotionRegion) return "the motion page wrote " + Name(w);
    // Integer division by kMotionCellsPerCamera gives the camera a byte belongs to.
    if (w.index / kMotionCellsPerCamera != model.Camera()) return "the motion page wrote another camera's byte";
  }
  for (const AreaCell& c : model.Grid().Cells()) {
    const int at = model.Grid().ByteOf(c.rect);
    if (at < 0 || at / kMotionCellsPerCamera != model.Camera()) return "a motion cell outside the camera's block";
    // A cell must show 1 exactly when its byte is 1; any other byte value must show 0.
    if (c.state != (after.Get(FieldId::kMotionRegion, at) == 1 ? 1 : 0)) return "a motion cell shows another value";
  }
  return {};
}

std::string ScheduleProblem(const RecScheduleModel& model, const ConfigRecord& after, const PageChange& change) {
  for (const FieldRef& w : change.written)
    if (w.field != FieldId::kSchedule) return "the schedule page wrote " + Name(w);
  for (const AreaCell& c : model.Grid().Cells()) {
    const int at = model.Grid().ByteOf(c.rect);
    // A negative ByteOf means the cell maps to no byte.
    if (at < 0 || at >= kScheduleBytes) return "a schedule cell outside the week";
    // Unlike the motion page, the whole byte value must match the cell state.
    if (uint32_t(c.state) != after.Get(FieldId::kSchedule, at)) return "a schedule cell shows another value";
  }
  return {};
}

std::string RecordSetupProblem(const PageContext& ctx, const ConfigRecord& after, const PageChange& change) {
  for (const FieldRef& w : change.written) {
    // Fields of the settings slot itself pass; any other must be a rate or audio array of one of
    // the five grid kinds.
    if (Field(w.field).owner == SetupSlot::kRecordSetup) continue;
    bool rateArray = false, audioArray = false;
    for (int kind = 0; kind < 5; ++kind) {
      rateArray = rateArray || w.field == GridKindOf(kind).rate;
      audioArray = audioArray || w.field == GridKindOf(kind).audio;
    }
    if (!rateArray && !audioArray) return "record settings wrote " + Name(w);
    if (w.index >= ctx.rows) return "record settings wrote a hidden camera's " + Name(w);
    // Settings may only switch audio off, never write it non-zero.
    if (audioArray && after.Get(w.field, w.index) != 0) return "record settings switched audio on: " + Name(w);
    if (rateArray && after.Get(w.field, w.index) != 0 && Idle(ctx, after, w.index))
      return "record settings gave a camera not in use a rate: " + Name(w);
  }
  return {};
}

std::string CopyProblem(const CopyCamModel& model, const PageContext& ctx, const ConfigRecord& after,
                        const CopyOutcome& outcome) {
  // Only a reopening outcome may carry writes.
  if (outcome.kind != CopyOutcome::kReopen && !outcome.change.written.empty()) return "a copy not made wrote";
  const CopyKindDef& d = CopyKinds()[size_t(model.Kind())];
  for (const FieldRef& w : outcome.change.written) {
    const bool grid = w.field == d.resolution || w.field == d.rate || w.field == d.audio ||
                      (d.sensitivity && w.field == *d.sensitivity);
    const bool more = d.moreBlock && (w.field == FieldId::kMoreCamera || w.field == FieldId::kMoreTwoWay ||
                                      w.field == FieldId::kMoreNumber);
    if (!grid && !more) return "a copy wrote " + Name(w);
    // More-block fields hold kMoreRows elements per camera; grid fields are indexed by camera
    // directly.
    const int camera = more ? w.index / kMoreRows : w.index;
    // Targets is a bit per camera; the source and cameras past the shown rows are never valid
    // targets.
    if (camera == model.Source() || !((model.Targets() >> camera) & 1) || camera >= model.Rows())
      return "a copy wrote a camera that is no target: " + Name(w);
  }
  if (!outcome.change.written.empty()) {
    // Gathers every camera's bytes of the kind so CheckCopy judges the whole result, not just the
    // targets.
    CameraBytes res{}, rates{}, audio{};
    for (int c = 0; c < kMaxPageRows; ++c) {
      res[size_t(c)] = after.Get(d.resolution, c);
      rates[size_t(c)] = after.Get(d.rate, c);
      audio[size_t(c)] = after.Get(d.audio, c);
    }
    if (CheckCopy(after, ctx, model.Kind(), res, rates, audio) != 0) return "a copy written fails its own check";
  }
  return {};
}

std::string MoreProblem(const RecMoreModel& model, const std::vector<uint8_t>& before, const ConfigRecord& after,
                        const PageChange& change) {
  for (const FieldRef& w : change.written) {
    if (w.field != FieldId::kMoreCamera && w.field != FieldId::kMoreTwoWay && w.field != FieldId::kMoreNumber)
      return "the More page wrote " + Name(w);
  }
  // A camera written into a row stands in no other row of that camera.
  for (const FieldRef& w : change.written) {
    if (w.field != FieldId::kMoreCamera) continue;
    const uint32_t v = after.Get(w.field, w.index);
    // Rounds down to the first row of the written camera's block: with blocks of 4, index 9 checks
    // rows 8 to 11.
    const int base = w.index / kMoreRows * kMoreRows;
    // A repeat fails only when the other row held the same non-zero camera before as well, so
    // clashes already present before the action are not blamed on it.
    for (int r = base; r < base + kMoreRows; ++r)
      if (v != 0 && r != w.index && after.Get(FieldId::kMoreCamera, r) == v && Before(before, FieldId::kMoreCamera, r) == v)
        return "a camera chosen twice for one camera";
  }
  (void)model;
  return {};
}

}  // namespace vidarc::test
