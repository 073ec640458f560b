/*
 * Copies one camera's recording settings (resolution, rate, audio, sometimes sensitivity and a
 * More block) to the ticked target cameras. CopyCamModel holds the kind, the source and a target
 * bitmask. Save loads working arrays from the record and overlays the source onto each target.
 * CheckCopy vets the result, and only then are changed entries written. The outcome tells the
 * frame which rows changed and which grid page to reopen. Cancel reopens that page without
 * writing. A refusal carries code 1 or 2, which CopyErrorLines turns into message lines.
 */
#include "setup/record/copycam.h"

#include "setup/record/ratebudget.h"
#include "setup/record/recmore.h"
#include "setup/record/recordwrite.h"

namespace vidarc {
namespace {

using F = FieldId;
using S = SetupSlot;

// Per kind: its index, the resolution, rate and audio fields, an optional sensitivity field,
// whether the More block is copied, and the slot to reopen. Kind 5 puts its on/off field in the
// rate place.
constexpr CopyKindDef kKinds[] = {
    {0, F::kResolution0, F::kRate0, F::kAudio0, std::nullopt, false, S::kRecGrid0},
    {1, F::kResolution1, F::kRate1, F::kAudio1, std::nullopt, true, S::kRecGrid1},
    {2, F::kResolution2, F::kRate2, F::kAudio2, F::kSensitivity2, false, S::kRecGrid2},
    {3, F::kResolution3, F::kRate3, F::kAudio3, std::nullopt, false, S::kRecGrid3},
    {4, F::kResolution4, F::kRate4, F::kAudio4, F::kSensitivity4, false, S::kRecGrid4},
    {5, F::kResolution5, F::kOnOff5, F::kAudio5, std::nullopt, false, S::kRecGrid5},
};

// Each camera owns kMoreRows consecutive entries of each of these fields.
constexpr F kMoreFields[] = {F::kMoreCamera, F::kMoreTwoWay, F::kMoreNumber};

}  // namespace

std::span<const CopyKindDef> CopyKinds() { return kKinds; }

int CheckCopy(const ConfigRecord& record, const PageContext& ctx, int kind, const CameraBytes& resolutions,
              const CameraBytes& rates, const CameraBytes& audio) {
  int sum = 0;
  for (int i = 0; i < ctx.rows && i < kMaxPageRows; ++i) {
    // An idle camera is one whose state is present and zero while the capability flag is set. Any
    // rate or audio on it refuses at once with code 1.
    const bool idle =
        ctx.facts.m_bCamCapFlags && record.Present(F::kCameraState, i) && record.Get(F::kCameraState, i) == 0;
    if (idle && (rates[size_t(i)] > 0 || audio[size_t(i)] != 0)) return 1;
    sum += ResolutionWeight(resolutions[size_t(i)]) * int(rates[size_t(i)]);
  }
  // With alarm mode 0, kinds 1, 2 and 4 skip the rate budget.
  if (record.Get(F::kAlarmMode) == 0 && (kind == 1 || kind == 2 || kind == 4)) return 0;
  BudgetContext budget;
  budget.pal = record.Get(F::kVideoStandard) != 0;
  budget.modelClass = ctx.facts.m_nModelClass;
  // Code 2 means the resolution-weighted rates exceed the total rate.
  return sum > TotalRate(budget) ? 2 : 0;
}

std::vector<CopyErrorLine> CopyErrorLines(int code) {
  // Code 1 gives two lines; any other code gives three, the last flagged true.
  if (code == 1) return {{6126, false}, {6127, false}};
  return {{6126, false}, {6128, false}, {6129, true}};
}

CopyCamModel::CopyCamModel(int kind, int profile, const PageContext& context)
    : m_nKind(kind >= 0 && kind < 6 ? kind : 0), m_nProfile(profile), m_ctx(context) {
  m_ctx.rows = TickRows(context.rows).Rows();
}

const CopyKindDef& CopyCamModel::Def() const { return kKinds[size_t(m_nKind)]; }

void CopyCamModel::SetSource(int camera) {
  // A source outside the page's rows is ignored and the previous source stays.
  if (camera >= 0 && camera < m_ctx.rows) m_nSource = camera;
}

void CopyCamModel::SetTarget(int camera, bool ticked) {
  if (camera < 0 || camera >= m_ctx.rows) return;
  const RowMask bit = RowMask(1u << camera);
  m_targets = ticked ? RowMask(m_targets | bit) : RowMask(m_targets & ~bit);
}

CopyOutcome CopyCamModel::Cancel() const {
  CopyOutcome out;
  out.kind = CopyOutcome::kReopen;
  out.reopen = Def().reopens;
  out.profile = 0;  // as every caller passes
  return out;
}

CopyOutcome CopyCamModel::Save(ConfigRecord& record) const {
  CopyOutcome out;
  const CopyKindDef& d = Def();
  std::vector<F> arrays = {d.resolution, d.rate, d.audio};
  if (d.sensitivity) arrays.push_back(*d.sensitivity);

  // Working arrays: the record's, with the source's entries copied to every
  // target. A source entry the field does not allow is not copied.
  std::vector<CameraBytes> work(arrays.size());
  // Every camera's entry is loaded, so CheckCopy also counts the cameras the copy leaves alone.
  for (size_t a = 0; a < arrays.size(); ++a)
    for (int c = 0; c < kMaxPageRows; ++c) work[a][size_t(c)] = record.Get(arrays[a], c);
  const int s = m_nSource;
  int targets = 0;
  for (int t = 0; t < m_ctx.rows; ++t) {
    // The source itself and unticked cameras are skipped.
    if (t == s || !((m_targets >> t) & 1)) continue;
    ++targets;
    for (size_t a = 0; a < arrays.size(); ++a)
      if (IsLegal(arrays[a], work[a][size_t(s)])) work[a][size_t(t)] = work[a][size_t(s)];
  }
  // Without any target, the default outcome returns with nothing checked or written.
  if (targets == 0) return out;

  // work[0], work[1] and work[2] are resolution, rate and audio, in the order they were pushed.
  const int code = CheckCopy(record, m_ctx, m_nKind, work[0], work[1], work[2]);
  if (code != 0) {
    out.kind = CopyOutcome::kRefused;
    out.errorCode = code;
    return out;
  }
  // Writing happens only after the check passes, so a refused copy leaves the record as it was.
  for (int t = 0; t < m_ctx.rows; ++t) {
    if (t == s || !((m_targets >> t) & 1)) continue;
    for (size_t a = 0; a < arrays.size(); ++a) WriteChanged(record, out.change, arrays[a], t, work[a][size_t(t)]);
    // The More block exists from 3.2 on; its field gate keeps it unwritten before.
    if (d.moreBlock) {
      for (F f : kMoreFields) {
        for (int r = 0; r < kMoreRows; ++r) {
          // Source camera s's entries start at index kMoreRows*s; only entries that are present
          // and legal are copied.
          const uint32_t v = record.Get(f, kMoreRows * s + r);
          if (record.Present(f, kMoreRows * s + r) && IsLegal(f, v))
            WriteChanged(record, out.change, f, kMoreRows * t + r, v);
        }
      }
    }
    // Each target is marked changed, even when every value already matched.
    out.change.rows = RowMask(out.change.rows | (1u << t));
  }
  out.kind = CopyOutcome::kReopen;
  out.reopen = d.reopens;
  // Only kind 0 reopens with the stored profile; the other kinds pass 0.
  out.profile = m_nKind == 0 ? m_nProfile : 0;
  return out;
}

}  // namespace vidarc
