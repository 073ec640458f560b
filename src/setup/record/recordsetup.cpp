/*
 * Holds the general record settings page's data and rules: a table of row definitions, three
 * version-dependent row orders with their pixel places, and the value lists behind each pick-list
 * row. RecordSetupModel::Open fills m_show from the record, and OpenRow builds a row's popup from
 * Offered, whose lists shrink with resolution, model class and version. ListChosen, NumberChosen
 * and SetOnOff write the record through WriteChanged, refresh m_show and return the written fields
 * and the page rows to redraw. Choosing a resolution resets the matching frame rate to a default
 * from GetDefaultRate. Switching alarm mode from 0 to 1 lowers the alarm grid pages' camera rates.
 */
#include "setup/record/recordsetup.h"

#include <algorithm>
#include <string>

#include "setup/record/recgrid.h"
#include "setup/record/recordwrite.h"

namespace vidarc {
namespace {

using R = RecordRow;
using F = FieldId;
using C = RecordChooser;

constexpr int kRateUnit = 5643;

// RecordRowOf indexes this table by the RecordRow value, so entries must stay in the enum's order.
// RowOfCode searches it by code.
constexpr RecordRowDef kRows[] = {
    {R::kWatermark, 790, 550, 0, 0, -1, 5461, 5461, F::kWatermark, C::kButtons, 0},
    {R::kHdd, 791, 551, 0, 0, -1, 5462, 5462, F::kHdd, C::kButtons, 0},
    {R::kQuality, 792, 797, 0, 0, kCodeQuality, 5466, 5466, F::kQuality, C::kPickList, 140},
    {R::kAlarmMode, 793, 798, 0, 0, kCodeAlarmMode, 5691, 5920, F::kAlarmMode, C::kPickList, 160},
    {R::kNonAlarmResolution, 794, 799, 0, 0, kCodeNonAlarmResolution, 5921, 5921, F::kNonAlarmResolution,
     C::kPickList, 140},
    {R::kNonAlarmFps, 795, 800, 802, kRateUnit, kCodeNonAlarmFps, 5923, 5923, F::kNonAlarmFps, C::kPickList, 70},
    {R::kPostAlarmDuration, 796, 801, 803, kTextSeconds, kCodePostAlarmDuration, 5465, 5924, F::kPostAlarmDuration,
     C::kSlider, 328},
    {R::kPreAlarmResolution, 805, 806, 0, 0, kCodePreAlarmResolution, 5460, 5925, F::kPreAlarmResolution,
     C::kPickList, 140},
    {R::kPreAlarmFps, 807, 808, 811, kRateUnit, kCodePreAlarmFps, 5463, 5926, F::kPreAlarmFps, C::kPickList, 70},
    {R::kPreAlarmDuration, 809, 810, 804, kTextSeconds, kCodePreAlarmDuration, 5464, 5927, F::kPreAlarmDuration,
     C::kPickList, 70},
};

// Before 2.3 the page has seven rows, 2.3 adds alarm mode, and 3.1 reorders them and adds the two
// non-alarm rows.
constexpr R kLayoutOld[] = {R::kWatermark,  R::kHdd, R::kPreAlarmResolution, R::kPreAlarmFps, R::kPreAlarmDuration,
                            R::kPostAlarmDuration, R::kQuality};
constexpr R kLayout23[] = {R::kWatermark,         R::kHdd,     R::kPreAlarmResolution, R::kPreAlarmFps,
                           R::kPreAlarmDuration,  R::kPostAlarmDuration, R::kQuality, R::kAlarmMode};
constexpr R kLayout31[] = {R::kWatermark,         R::kHdd,         R::kQuality,           R::kAlarmMode,
                           R::kNonAlarmResolution, R::kNonAlarmFps, R::kPostAlarmDuration, R::kPreAlarmResolution,
                           R::kPreAlarmFps,        R::kPreAlarmDuration};

constexpr int kNtscRates[] = {0, 1, 3, 5, 10, 15, 30};
constexpr int kDurations[] = {0, 5, 10, 15, 20};

bool Ver31(const PageContext& c) { return AtLeast(c.facts.Version(), 3, 1); }
// Any nonzero video standard counts as PAL.
bool Pal(const ConfigRecord& r) { return r.Get(F::kVideoStandard) != 0; }

// The rate list's values: NTSC 0 1 3 5 10 15 30, PAL 0 1 3 L 12 25.
std::vector<int> RateValues(bool pal, int lowRateStep) {
  // The PAL list has one entry fewer, with the low step at index 3 where NTSC has 5, so index 3
  // means the low step in both.
  if (pal) return {0, 1, 3, lowRateStep, 12, 25};
  return {std::begin(kNtscRates), std::end(kNtscRates)};
}

const RecordRowDef* RowOfCode(int code) {
  // Returns the first row with that code. An unknown code gives nullptr, which every caller turns
  // into an empty result.
  for (const RecordRowDef& d : kRows)
    if (d.code == code) return &d;
  return nullptr;
}

RowMask Bit(int row) { return RowMask(1u << row); }

}  // namespace

std::span<const RecordRowDef> RecordRows() { return kRows; }
const RecordRowDef& RecordRowOf(RecordRow row) { return kRows[size_t(row)]; }

std::vector<RecordRowPlace> RecordLayout(RecordVersion v) {
  // Picks the newest order the version reaches: 3.1 and up, then 2.3 and up, else the old order.
  std::span<const R> order = AtLeast(v, 3, 1) ? std::span<const R>(kLayout31)
                             : AtLeast(v, 2, 3) ? std::span<const R>(kLayout23)
                                                : std::span<const R>(kLayoutOld);
  std::vector<RecordRowPlace> places;
  int p = 0;
  for (R row : order) {
    const RecordRowDef& d = RecordRowOf(row);
    RecordRowPlace place{};
    place.row = row;
    place.position = p;
    // Rows are 23 pixels apart. For example, position 2 puts its label at y 55 and a list value at
    // y 54.
    place.labelX = 6, place.labelY = 23 * p + 9, place.labelWidth = 174, place.labelHeight = 14;
    if (d.chooser == C::kButtons) {
      place.valueX = 182, place.valueY = 23 * p + 6, place.valueWidth = 100, place.valueHeight = 17;
      place.offX = 283;
    } else {
      place.valueX = 210, place.valueY = 23 * p + 8, place.valueHeight = 14;
      // Rows with a unit get a narrower value (70) so the unit fits at x 310.
      place.valueWidth = d.unitId ? 70 : 130;
    }
    if (d.unitId) place.unitX = 310, place.unitY = 23 * p + 8, place.unitWidth = 40, place.unitHeight = 14;
    // From 3.1 on, rows use their alternate label text.
    place.labelText = AtLeast(v, 3, 1) ? d.labelText31 : d.labelText;
    places.push_back(place);
    ++p;
  }
  return places;
}

// Backgrounds follow the same version thresholds as the layouts.
int RecordBackground(RecordVersion v) { return AtLeast(v, 3, 1) ? 1668 : AtLeast(v, 2, 3) ? 1667 : 1666; }

std::vector<PageText> RecordChoices(RecordList list, bool pal, int lowRateStep) {
  std::vector<PageText> out;
  switch (list) {
    case RecordList::kResolution:
      // Entry order matches the stored resolution value 0-2, which Offered and GetDefaultRate also
      // treat as list positions.
      return {Lit("D1"), Res(5689), Res(5690)};
    case RecordList::kRate:
      for (int v : RateValues(pal, lowRateStep)) out.push_back(Lit(std::to_string(v)));
      return out;
    case RecordList::kPreAlarmDuration:
      for (int v : kDurations) out.push_back(Lit(std::to_string(v)));
      return out;
    case RecordList::kQuality:
      return {Res(5932), Res(5874), Res(5933)};
    case RecordList::kAlarmMode:
      return {Res(5692), Res(5693)};
  }
  return out;
}

DefaultRate GetDefaultRate(const ConfigRecord& record, const PageContext& ctx, int code, int index) {
  const bool pal = Pal(record);
  // NTSC always uses 5 as the low step, and PAL takes the device's step.
  const int lowStep = pal ? ctx.facts.m_nLowRateStep : 5;
  auto rate = [](int r) { return DefaultRate{r, Lit(std::to_string(r))}; };
  // From 3.1 on the default depends only on the resolution index: 0 gives 1, 1 gives 3, 2 gives
  // the low step, and anything else gives an empty default. The non-alarm row gives 0 when alarm
  // mode is 1.
  if (Ver31(ctx)) {
    if (code != kCodeNonAlarmResolution && code != kCodePreAlarmResolution) return {};
    if (code == kCodeNonAlarmResolution && record.Get(F::kAlarmMode) == 1) return rate(0);
    switch (index) {
      case 0:
        return rate(1);
      case 1:
        return rate(3);
      case 2:
        return rate(lowStep);
      default:
        return {};
    }
  }
  // Before 3.1, only the pre-alarm resolution of model classes 0 and 1 gets a default. Every other
  // case returns an empty DefaultRate.
  if (code != kCodePreAlarmResolution || index < 0 || index > 2) return {};
  const int modelClass = ctx.facts.m_nModelClass;
  if (modelClass != 0 && modelClass != 1) return {};
  BudgetContext budget;
  budget.pal = pal;
  budget.modelClass = modelClass;
  budget.lowRateStep = ctx.facts.m_nLowRateStep;
  // The camera count is rounded up to 4, 8 or 16. For example, 6 rows share the total as if among
  // 8 cameras, each weighing the resolution's weight, and the share is lowered to a rate step.
  const int n = ctx.rows <= 4 ? 4 : ctx.rows <= 8 ? 8 : 16;
  const int w = ResolutionWeight(uint32_t(index));
  return rate(RateStepAtMost(budget, TotalRate(budget) / (w * n)));
}

int IndexToValue(const ConfigRecord& record, const PageContext& ctx, int code, int index) {
  std::vector<int> values;
  switch (code) {
    case kCodePreAlarmFps:
      values = RateValues(Pal(record), ctx.facts.m_nLowRateStep);
      break;
    case kCodeNonAlarmFps:
      values = RateValues(Pal(record), ctx.facts.m_nLowRateStep);
      // The non-alarm rate list stops after its first four values (0 1 3 and 5 or the low step).
      values.resize(4);
      break;
    case kCodePreAlarmDuration:
      values.assign(std::begin(kDurations), std::end(kDurations));
      break;
    default:
      break;
  }
  // Unknown codes or indexes outside the list store 0.
  return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : 0;
}

int ValueToIndex(const ConfigRecord& record, int code, uint32_t value) {
  const bool pal = Pal(record);
  switch (code) {
    case kCodePreAlarmFps:
    case kCodeNonAlarmFps: {
      // 5 and 6 both stand at the low step's place.
      const std::vector<uint32_t> ntsc = {0, 1, 3, 5, 10, 15, 30};
      const std::vector<uint32_t> palValues = {0, 1, 3, 5, 12, 25};
      // For the non-alarm rate a stored 6 lands at index 3 too, where its list holds 5.
      if (value == 6) return 3;
      const std::vector<uint32_t>& list = code == kCodeNonAlarmFps
                                              ? std::vector<uint32_t>{0, 1, 3, 5}
                                              : (pal ? palValues : ntsc);
      const auto it = std::find(list.begin(), list.end(), value);
      // A value not in the list falls back to index 0.
      return it == list.end() ? 0 : int(it - list.begin());
    }
    case kCodePreAlarmDuration: {
      const auto it = std::find(std::begin(kDurations), std::end(kDurations), int(value));
      return it == std::end(kDurations) ? 0 : int(it - std::begin(kDurations));
    }
    default:
      return 0;
  }
}

PageText RecordSetupModel::RateText(const ConfigRecord& record, uint32_t value, int code) const {
  // The index comes from the row's own list, which for the non-alarm rate is a prefix of the full
  // rate list, so it indexes this list within range.
  const std::vector<PageText> list = RecordChoices(RecordList::kRate, Pal(record), m_ctx.facts.m_nLowRateStep);
  return list[size_t(ValueToIndex(record, code, value))];
}

void RecordSetupModel::Open(const ConfigRecord& record) {
  const bool pal = Pal(record);
  const int low = m_ctx.facts.m_nLowRateStep;
  // List rows whose stored value is the list position go through ShowListValue. The rate and
  // duration rows map their stored value to a position first.
  auto entry = [&](RecordList list, uint32_t v) { return ShowListValue(v, RecordChoices(list, pal, low)); };
  auto shown = [](PageText text) { return ValueShown{std::move(text), false}; };
  const std::vector<PageText> durations = RecordChoices(RecordList::kPreAlarmDuration, pal, low);
  m_show.value[size_t(R::kQuality)] = entry(RecordList::kQuality, record.Get(F::kQuality));
  m_show.value[size_t(R::kAlarmMode)] = entry(RecordList::kAlarmMode, record.Get(F::kAlarmMode));
  m_show.value[size_t(R::kNonAlarmResolution)] = entry(RecordList::kResolution, record.Get(F::kNonAlarmResolution));
  m_show.value[size_t(R::kNonAlarmFps)] = shown(RateText(record, record.Get(F::kNonAlarmFps), kCodeNonAlarmFps));
  // The post-alarm duration is shown as its plain number.
  m_show.value[size_t(R::kPostAlarmDuration)] = shown(Lit(std::to_string(record.Get(F::kPostAlarmDuration))));
  m_show.value[size_t(R::kPreAlarmResolution)] = entry(RecordList::kResolution, record.Get(F::kPreAlarmResolution));
  m_show.value[size_t(R::kPreAlarmFps)] = shown(RateText(record, record.Get(F::kPreAlarmFps), kCodePreAlarmFps));
  m_show.value[size_t(R::kPreAlarmDuration)] =
      shown(durations[size_t(ValueToIndex(record, kCodePreAlarmDuration, record.Get(F::kPreAlarmDuration)))]);
  // Button looks come straight from the stored 0 or 1 of each field.
  m_show.watermark = LooksFor(record.Get(F::kWatermark));
  m_show.hdd = LooksFor(record.Get(F::kHdd));
}

// Returns the entries a row's list offers. ListChosen also uses its size to reject an index, so
// any trimming here limits what can be chosen.
std::vector<PageText> RecordSetupModel::Offered(const ConfigRecord& record, int code) const {
  const bool pal = Pal(record);
  const int low = m_ctx.facts.m_nLowRateStep;
  std::vector<PageText> rates = RecordChoices(RecordList::kRate, pal, low);
  switch (code) {
    case kCodeQuality:
      return RecordChoices(RecordList::kQuality, pal, low);
    case kCodeAlarmMode:
      return RecordChoices(RecordList::kAlarmMode, pal, low);
    case kCodeNonAlarmResolution:
    case kCodePreAlarmResolution:
      return RecordChoices(RecordList::kResolution, pal, low);
    case kCodePreAlarmDuration:
      return RecordChoices(RecordList::kPreAlarmDuration, pal, low);
    case kCodeNonAlarmFps: {
      // With 3.1 and alarm mode 1 the non-alarm rate offers nothing, so OpenRow opens no list.
      if (Ver31(m_ctx) && record.Get(F::kAlarmMode) == 1) return {};
      const uint32_t res = record.Get(F::kNonAlarmResolution);
      // The number of rates grows with resolution: 0 offers 2 entries (0 and 1), 2 offers 4, and
      // any stored value above 2 offers 2.
      rates.resize(res <= 2 ? size_t(res) + 2 : 2);
      return rates;
    }
    case kCodePreAlarmFps: {
      const uint32_t res = record.Get(F::kPreAlarmResolution);
      size_t n = 0;
      const int modelClass = m_ctx.facts.m_nModelClass;
      if (Ver31(m_ctx)) {
        // From 3.1 on the pre-alarm rate uses the same rule as the non-alarm rate.
        n = res <= 2 ? res + 2 : 2;
      } else if (res > 2) {
        // Before 3.1 a resolution above 2 offers 4 rates for class 0 and 3 for class 1. Other
        // classes get an empty list.
        n = modelClass == 0 ? 4 : modelClass == 1 ? 3 : 0;
      } else if (modelClass == 0 || modelClass == 1) {
        // Up to the default rate of the stored resolution.
        const DefaultRate d = GetDefaultRate(record, m_ctx, kCodePreAlarmResolution, int(res));
        // The list reaches up to and including the position of that default rate.
        n = size_t(ValueToIndex(record, kCodePreAlarmFps, uint32_t(d.rate))) + 1;
      }
      // The cap keeps n within the PAL list, which is one entry shorter than NTSC.
      rates.resize(std::min(n, rates.size()));
      return rates;
    }
    default:
      return {};
  }
}

namespace {

// The list position the stored value of a row names (past the list when it
// names none).
uint32_t StoredIndex(const ConfigRecord& record, int code) {
  switch (code) {
    case kCodeQuality:
      return record.Get(F::kQuality);
    case kCodeAlarmMode:
      return record.Get(F::kAlarmMode);
    case kCodeNonAlarmResolution:
      return record.Get(F::kNonAlarmResolution);
    case kCodePreAlarmResolution:
      return record.Get(F::kPreAlarmResolution);
    case kCodeNonAlarmFps:
      return uint32_t(ValueToIndex(record, code, record.Get(F::kNonAlarmFps)));
    case kCodePreAlarmFps:
      return uint32_t(ValueToIndex(record, code, record.Get(F::kPreAlarmFps)));
    case kCodePreAlarmDuration:
      return uint32_t(ValueToIndex(record, code, record.Get(F::kPreAlarmDuration)));
    default:
      return ~0u;
  }
}

}  // namespace

RecordPopup RecordSetupModel::OpenRow(const ConfigRecord& record, int code) const {
  RecordPopup popup;
  const RecordRowDef* d = RowOfCode(code);
  // Unknown codes and rows whose shown text has an empty format open nothing.
  if (!d || m_show.value[size_t(d->row)].text.format.empty()) return popup;
  if (d->chooser == C::kSlider) {
    popup.kind = RecordPopup::kSlider;
    popup.width = d->listWidth;
    popup.value = int(record.Get(F::kPostAlarmDuration));
    // These bounds must stay equal to the ones NumberChosen checks, or the box could offer values
    // that are then dropped.
    popup.lo = Ver31(m_ctx) ? 1 : 10;
    popup.hi = Ver31(m_ctx) ? 99 : 240;
    return popup;
  }
  std::vector<PageText> entries = Offered(record, code);
  // An empty offer gives a default popup rather than a list with no entries.
  if (entries.empty()) return {};
  popup.kind = RecordPopup::kPickList;
  popup.width = d->listWidth;
  popup.list = OfferList(code, std::move(entries), d->listWidth, StoredIndex(record, code));
  return popup;
}

PageChange RecordSetupModel::ResetForAlarmMode(ConfigRecord& record) {
  // Alarm mode 0 to 1: the alarm pages' cameras drop to the low step, or to
  // less where the budget cannot give that much to all of them.
  PageChange change;
  const BudgetContext budget = MakeBudgetContext(record, m_ctx.facts, LimitRule::kAlways);
  const int low = budget.pal ? m_ctx.facts.m_nLowRateStep : 5;
  for (int kind : {4, 2, 1}) {
    const GridKind& k = GridKindOf(kind);
    std::vector<int> cameras;
    int weight = 0;
    // When the device reports camera capability flags, cameras whose state is present and 0 are
    // left out of both the weight and the writes.
    for (int c = 0; c < m_ctx.rows; ++c) {
      if (m_ctx.facts.m_bCamCapFlags && record.Present(F::kCameraState, c) && record.Get(F::kCameraState, c) == 0)
        continue;
      cameras.push_back(c);
      weight += ResolutionWeight(record.Get(k.resolution, c));
    }
    // Each page's rate is the low step, or the budget limit for the summed weight when that is
    // lower. A rate of 0 also turns the cameras' audio off.
    const int rate = std::min(low, CalcRateLimit(budget, weight, 0));
    for (int c : cameras) {
      WriteChanged(record, change, k.rate, c, uint32_t(rate));
      if (rate == 0) WriteChanged(record, change, k.audio, c, 0);
    }
  }
  return change;
}

PageChange RecordSetupModel::ListChosen(ConfigRecord& record, int code, int index) {
  PageChange change;
  const RecordRowDef* d = RowOfCode(code);
  // The index is checked against the offered list, which may be shorter than the full value list.
  if (!d || d->chooser != C::kPickList || index < 0 || size_t(index) >= Offered(record, code).size()) return change;
  const bool pal = Pal(record);
  const int low = m_ctx.facts.m_nLowRateStep;
  const std::vector<PageText> rates = RecordChoices(RecordList::kRate, pal, low);
  const uint32_t ix = uint32_t(index);
  auto show = [&](R row, PageText text) {
    m_show.value[size_t(row)] = {std::move(text), false};
    // Each shown row is added to the rows mask, so the caller redraws every row whose text
    // changed.
    change.rows = RowMask(change.rows | Bit(int(row)));
  };

  // The pre-alarm rate is reset to the resolution's default even when the chosen resolution equals
  // the stored one. The later step reads that new rate before 2.0.
  if (code == kCodePreAlarmResolution) {
    const DefaultRate def = GetDefaultRate(record, m_ctx, code, index);
    WriteChanged(record, change, F::kPreAlarmFps, 0, uint32_t(def.rate));
    show(R::kPreAlarmFps, def.text);
  }
  // The non-alarm rate gets the same reset only from 3.1 on.
  if (code == kCodeNonAlarmResolution && Ver31(m_ctx)) {
    const DefaultRate def = GetDefaultRate(record, m_ctx, code, index);
    WriteChanged(record, change, F::kNonAlarmFps, 0, uint32_t(def.rate));
    show(R::kNonAlarmFps, def.text);
  }

  switch (code) {
    case kCodeQuality:
      WriteChanged(record, change, F::kQuality, 0, ix);
      show(R::kQuality, RecordChoices(RecordList::kQuality, pal, low)[ix]);
      break;
    case kCodeAlarmMode: {
      // The reset runs only on a change from 0 to 1, not when 1 is chosen again.
      if (record.Get(F::kAlarmMode) == 0 && ix == 1) {
        PageChange reset = ResetForAlarmMode(record);
        // Only the reset's written fields are merged, so no rows from its mask are added.
        change.written.insert(change.written.end(), reset.written.begin(), reset.written.end());
        if (Ver31(m_ctx)) {
          WriteChanged(record, change, F::kNonAlarmFps, 0, 0);
          // rates[0] is the text of 0.
          show(R::kNonAlarmFps, rates[0]);
        }
      }
      WriteChanged(record, change, F::kAlarmMode, 0, ix);
      show(R::kAlarmMode, RecordChoices(RecordList::kAlarmMode, pal, low)[ix]);
      break;
    }
    case kCodeNonAlarmResolution:
      // The resolution itself is written only when it differs from the stored value.
      if (ix != record.Get(F::kNonAlarmResolution)) {
        WriteChanged(record, change, F::kNonAlarmResolution, 0, ix);
        show(R::kNonAlarmResolution, RecordChoices(RecordList::kResolution, pal, low)[ix]);
      }
      break;
    case kCodeNonAlarmFps:
      WriteChanged(record, change, F::kNonAlarmFps, 0, uint32_t(IndexToValue(record, m_ctx, code, index)));
      show(R::kNonAlarmFps, rates[ix]);
      break;
    case kCodePreAlarmResolution:
      if (ix != record.Get(F::kPreAlarmResolution)) {
        WriteChanged(record, change, F::kPreAlarmResolution, 0, ix);
        show(R::kPreAlarmResolution, RecordChoices(RecordList::kResolution, pal, low)[ix]);
        if (!AtLeast(m_ctx.facts.Version(), 2, 0)) {
          // Before 2.0 every camera of the five rate pages records at the
          // pre-alarm rate.
          const uint32_t rate = record.Get(F::kPreAlarmFps);
          // Kinds 0-4 are the five rate pages, and each camera row gets the new pre-alarm rate,
          // with audio off when it is 0.
          for (int kind = 0; kind < 5; ++kind) {
            const GridKind& k = GridKindOf(kind);
            for (int c = 0; c < m_ctx.rows; ++c) {
              WriteChanged(record, change, k.rate, c, rate);
              if (rate == 0) WriteChanged(record, change, k.audio, c, 0);
            }
          }
        }
      }
      break;
    case kCodePreAlarmFps:
      WriteChanged(record, change, F::kPreAlarmFps, 0, uint32_t(IndexToValue(record, m_ctx, code, index)));
      show(R::kPreAlarmFps, rates[ix]);
      break;
    case kCodePreAlarmDuration:
      WriteChanged(record, change, F::kPreAlarmDuration, 0, uint32_t(IndexToValue(record, m_ctx, code, index)));
      show(R::kPreAlarmDuration, RecordChoices(RecordList::kPreAlarmDuration, pal, low)[ix]);
      break;
    default:
      break;
  }
  return change;
}

PageChange RecordSetupModel::NumberChosen(ConfigRecord& record, int code, int value) {
  PageChange change;
  // Only the post-alarm duration takes a number.
  if (code != kCodePostAlarmDuration) return change;
  const int lo = Ver31(m_ctx) ? 1 : 10;
  const int hi = Ver31(m_ctx) ? 99 : 240;
  if (value < lo || value > hi) return change;  // a box never moved delivers the stored value: kept
  WriteChanged(record, change, F::kPostAlarmDuration, 0, uint32_t(value));
  m_show.value[size_t(R::kPostAlarmDuration)] = {Lit(std::to_string(value)), false};
  // The mask is replaced rather than merged, since only this row changed.
  change.rows = Bit(int(R::kPostAlarmDuration));
  return change;
}

PageChange RecordSetupModel::SetOnOff(ConfigRecord& record, int n, bool on) {
  PageChange change;
  // 0 stands for the watermark and 1 for the HDD. Any other value changes nothing.
  if (n != 0 && n != 1) return change;
  const FieldId field = n == 0 ? F::kWatermark : F::kHdd;
  WriteChanged(record, change, field, 0, on ? 1 : 0);
  (n == 0 ? m_show.watermark : m_show.hdd) = on ? OnOffLooks{1, 0} : OnOffLooks{0, 1};
  change.rows = Bit(n == 0 ? int(R::kWatermark) : int(R::kHdd));
  return change;
}

}  // namespace vidarc
