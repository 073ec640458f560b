/*
 * Drives one record-grid page of a given kind. The kind table fixes which record fields the tabs
 * edit, which tabs exist and how rates are limited. Each action method of RecGridModel builds a
 * PageChange through Write, which marks a row only when its value changes, and ends in Done, which
 * pairs that change with Show's view of the record. Open and SelectTab reset ticks and fps rows,
 * then run ShowTabWrites to clear rates or audio that the chosen tab says a row may not hold. Rate
 * changes rebuild BudgetRows from the record and ticks on each call.
 */
#include "setup/record/recgrid.h"

#include <algorithm>

#include "setup/record/recordwrite.h"

namespace vidarc {
namespace {

using F = FieldId;
using T = GridTab;

// Every kind has four tab slots; a three-tab kind leaves the last one default-built, and every
// loop over tabs stops at tabCount.
constexpr std::array<GridTabDef, 4> kThreeTabs = {{
    {T::kResolution, 2, 133, 2252, 5682},
    {T::kRate, 135, 133, 2253, 5683},
    {T::kAudio, 268, 133, 2254, 5030},
    {},
}};
constexpr std::array<GridTabDef, 4> kSensitivityTabs = {{
    {T::kResolution, 2, 100, 2255, 5682},
    {T::kRate, 102, 100, 2256, 5683},
    {T::kAudio, 202, 100, 2256, 5030},
    {T::kSensitivity, 302, 100, 2257, 5684},
}};
constexpr std::array<GridTabDef, 4> kOnOffTabs = {{
    {T::kResolution, 2, 100, 2255, 5682},
    {T::kOnOff, 102, 100, 2256, 5687},
    {T::kAudio, 202, 100, 2256, 5030},
    {T::kDays, 302, 100, 2257, 5342},
}};

constexpr RecordVersion kAlwaysShown{0, 0};

// Each entry's first value equals its position in the array, which GridKindOf indexes by copy
// kind. Kind 5 is the on/off page: its rate field holds On, its fourth field holds days, and it
// has no rate limit.
const GridKind kKinds[] = {
    {0, SetupSlot::kRecGrid0, 163, 451, F::kResolution0, F::kRate0, false, F::kAudio0, std::nullopt, 3, kThreeTabs,
     GridExtra::kNone, 0, kAlwaysShown, LimitRule::kAlways, false, 103, 28},
    {1, SetupSlot::kRecGrid1, 164, 452, F::kResolution1, F::kRate1, false, F::kAudio1, std::nullopt, 3, kThreeTabs,
     GridExtra::kMore, 5760, {3, 2}, LimitRule::kAlarmMode1, false, 103, 28},
    {2, SetupSlot::kRecGrid2, 165, 453, F::kResolution2, F::kRate2, false, F::kAudio2, F::kSensitivity2, 4,
     kSensitivityTabs, GridExtra::kRegion, 5685, kAlwaysShown, LimitRule::kAlarmMode1, false, 103, 28},
    {3, SetupSlot::kRecGrid3, 166, 454, F::kResolution3, F::kRate3, false, F::kAudio3, std::nullopt, 3, kThreeTabs,
     GridExtra::kSet, 5686, kAlwaysShown, LimitRule::kAlways, false, 103, 26},
    {4, SetupSlot::kRecGrid4, 167, 455, F::kResolution4, F::kRate4, false, F::kAudio4, F::kSensitivity4, 4,
     kSensitivityTabs, GridExtra::kNone, 0, kAlwaysShown, LimitRule::kAlarmMode1, true, 93, 26},
    {5, SetupSlot::kRecGrid5, 168, 456, F::kResolution5, F::kOnOff5, true, F::kAudio5, F::kDays5, 4, kOnOffTabs,
     GridExtra::kNone, 0, kAlwaysShown, LimitRule::kNone, false, 103, 28},
};

// Rows outside 0..kMaxPageRows-1 report false instead of shifting out of range.
bool Has(RowMask m, int row) { return row >= 0 && row < kMaxPageRows && ((m >> row) & 1); }
RowMask Bit(int row) { return RowMask(1u << row); }

constexpr int kDaysMax = 90;
constexpr int kSensitivityMax = 3;

}  // namespace

std::span<const GridKind> GridKinds() { return kKinds; }

// A copy kind outside 0..5 falls back to the first kind.
const GridKind& GridKindOf(int copyKind) { return kKinds[copyKind >= 0 && copyKind < 6 ? copyKind : 0]; }

// The row count is replaced by the one the tick model accepted, so every later loop uses that
// count.
RecGridModel::RecGridModel(const GridKind& kind, const PageContext& context, int profile)
    : m_kind(kind), m_ctx(context), m_nProfile(profile), m_ticks(context.rows) {
  m_ctx.rows = m_ticks.Rows();
}

// Model class 1 offers audio on at most the first four rows.
int RecGridModel::AudioRows() const { return m_ctx.facts.m_nModelClass == 1 ? std::min(m_ctx.rows, 4) : m_ctx.rows; }

BudgetContext RecGridModel::Budget(const ConfigRecord& record) const {
  return MakeBudgetContext(record, m_ctx.facts, m_kind.limit);
}

bool RecGridModel::Idle(const ConfigRecord& record, int row) const {
  // A capability byte the recorder did not send counts as in use.
  return m_ctx.facts.m_bCamCapFlags && record.Present(F::kCameraState, row) && record.Get(F::kCameraState, row) == 0;
}

// On the on/off page only 1 means on; on the other pages any nonzero rate counts as recording.
bool RecGridModel::RowOn(const ConfigRecord& record, int row) const {
  const uint32_t v = record.Get(m_kind.rate, row);
  return m_kind.onOffPage ? v == 1 : v != 0;
}

// Rows at or beyond m_ctx.rows stay zero, and ticks come from the page rather than the record.
BudgetRows RecGridModel::RowsForBudget(const ConfigRecord& record) const {
  BudgetRows b;
  b.rows = m_ctx.rows;
  for (int r = 0; r < m_ctx.rows; ++r) {
    b.code[size_t(r)] = record.Get(m_kind.resolution, r);
    b.rate[size_t(r)] = record.Get(m_kind.rate, r);
    if (Idle(record, r)) b.idle = RowMask(b.idle | Bit(r));
  }
  b.ticked = m_ticks.Mask();
  return b;
}

RowMask RecGridModel::ShownRows() const { return RowMask((1u << m_ctx.rows) - 1); }

// A row is enabled only if its tab allows it and the record holds the field that tab edits; the
// Days tab enables no row. Rate and On/off need a camera in use, and audio also needs an audio row
// that is recording.
RowMask RecGridModel::EnabledRows(const ConfigRecord& record) const {
  RowMask m = 0;
  for (int r = 0; r < m_ctx.rows; ++r) {
    bool enabled = false;
    switch (TabKind()) {
      case T::kResolution:
      case T::kSensitivity:
        enabled = true;
        break;
      case T::kRate:
      case T::kOnOff:
        enabled = !Idle(record, r);
        break;
      case T::kAudio:
        enabled = r < AudioRows() && RowOn(record, r) && !Idle(record, r);
        break;
      case T::kDays:
        break;
    }
    if (enabled && Held(record, r)) m = RowMask(m | Bit(r));
  }
  return m;
}

bool RecGridModel::Held(const ConfigRecord& record, int row) const {
  switch (TabKind()) {
    case T::kResolution: return record.Present(m_kind.resolution, row);
    case T::kRate:
    case T::kOnOff: return record.Present(m_kind.rate, row);
    case T::kSensitivity: return m_kind.fourth && record.Present(*m_kind.fourth, row);
    case T::kAudio: return record.Present(m_kind.audio, row);
    case T::kDays: return true;
  }
  return true;
}

// Writes outside the shown rows are dropped, and a row is marked only when WriteChanged reports a
// change.
void RecGridModel::Write(ConfigRecord& record, PageChange& change, FieldId field, int row, uint32_t value) const {
  if (row < 0 || row >= m_ctx.rows) return;
  if (WriteChanged(record, change, field, row, value)) change.rows = RowMask(change.rows | Bit(row));
}

GridUpdate RecGridModel::Done(const ConfigRecord& record, PageChange change) const {
  return {std::move(change), Show(record)};
}

// Marks every row for redraw, then writes what the new tab's rules require. On the Audio tab, a
// row that is not recording loses its audio.
PageChange RecGridModel::ShowTabWrites(ConfigRecord& record) {
  PageChange change;
  change.rows = ShownRows();  // every row is shown afresh
  for (int r = 0; r < m_ctx.rows; ++r) {
    switch (TabKind()) {
      case T::kRate:
      case T::kOnOff:
        // A camera not in use records nothing: no rate (no On), no audio.
        if (Idle(record, r)) {
          Write(record, change, m_kind.rate, r, 0);
          Write(record, change, m_kind.audio, r, 0);
        }
        break;
      case T::kAudio:
        if (!RowOn(record, r)) Write(record, change, m_kind.audio, r, 0);
        break;
      default:
        break;
    }
  }
  return change;
}

GridUpdate RecGridModel::Open(ConfigRecord& record) {
  // Before 2.0 there is no Resolution tab, so the page opens on tab 1.
  const bool resolutionTab = AtLeast(m_ctx.facts.Version(), 2, 0);
  m_nTab = resolutionTab ? 0 : 1;
  m_ticks.ReturnAll();
  m_fpsRows = 0;
  return Done(record, ShowTabWrites(record));
}

GridUpdate RecGridModel::SelectTab(ConfigRecord& record, int tab) {
  if (tab < 0 || tab >= m_kind.tabCount) return Done(record, {});
  // An out-of-range tab, or Resolution before 2.0, changes nothing but still returns a fresh show.
  if (m_kind.tabs[size_t(tab)].tab == T::kResolution && !AtLeast(m_ctx.facts.Version(), 2, 0)) return Done(record, {});
  m_nTab = tab;
  // Entering Days keeps the ticks, since that tab has no rows to tick.
  if (TabKind() != T::kDays) m_ticks.ReturnAll();
  m_fpsRows = 0;
  return Done(record, ShowTabWrites(record));
}

GridUpdate RecGridModel::SetTick(ConfigRecord& record, int row, bool ticked) {
  if (row < 0 || row >= m_ctx.rows || TabKind() == T::kDays) return Done(record, {});
  // Unticking is always allowed, but ticking needs an enabled row, so a row that has become
  // disabled can still be cleared.
  if (ticked && !Has(EnabledRows(record), row)) return Done(record, {});
  m_ticks.SetTick(row, ticked);
  PageChange change;
  change.rows = Bit(row);
  return Done(record, std::move(change));
}

GridUpdate RecGridModel::SliderMoved(ConfigRecord& record, int row, int position) {
  PageChange change;
  switch (TabKind()) {
    case T::kRate: {
      // The on/off page, idle rows and rows the record lacks ignore a drag.
      if (m_kind.onOffPage || row < 0 || row >= m_ctx.rows || Idle(record, row) || !Held(record, row)) break;
      const BudgetContext budget = Budget(record);
      const BudgetRows rows = RowsForBudget(record);
      int p = LimitDraggedRate(budget, rows, row, position);
      if (m_ctx.facts.m_nModelClass == 0 || m_ctx.facts.m_nModelClass == 1) p = SnapRateToStep(budget, p);
      const RowMask group = BudgetGroup(rows, row);
      for (int j : RowsOf(group)) {
        // Every row of the group gets the same rate, even rows whose codes differ.
        Write(record, change, m_kind.rate, j, uint32_t(p));
        // A rate of 0 also turns audio off, keeping the rule that audio needs a recording row.
        if (p == 0) Write(record, change, m_kind.audio, j, 0);
      }
      // Every row of the group shows the new rate, written or not.
      change.rows = RowMask(change.rows | group);
      // These rows show "N fps" until the next Open or SelectTab clears m_fpsRows.
      if (m_kind.fpsWhileDragging) m_fpsRows = RowMask(m_fpsRows | group);
      break;
    }
    case T::kSensitivity: {
      if (!m_kind.fourth || row < 0 || row >= m_ctx.rows || !Held(record, row)) break;
      // Slider and stored value run opposite. Positions 0, 1, 2 and 3 give v = 1, 2, 3, 3 and
      // store 2, 1, 0, 0, so a drag to 0 reads back as position 1.
      const int v = std::min(std::clamp(position, 0, kSensitivityMax) + 1, kSensitivityMax);
      const RowMask group = m_ticks.GroupOf(row);
      for (int j : RowsOf(group)) Write(record, change, *m_kind.fourth, j, uint32_t(kSensitivityMax - v));
      change.rows = RowMask(change.rows | group);
      break;
    }
    case T::kDays: {
      if (!m_kind.fourth) break;
      // Brought down to a multiple of 5 with a floor of 5: 47 gives 45, and 3 gives 5.
      int d = std::clamp(position, 0, kDaysMax) / 5 * 5;
      if (d > 85) d = kDaysMax;
      if (d < 5) d = 5;
      // A single field at row 0, written without marking any row.
      WriteChanged(record, change, *m_kind.fourth, 0, uint32_t(d));
      break;
    }
    default:
      break;
  }
  return Done(record, std::move(change));
}

GridUpdate RecGridModel::ResolutionClicked(ConfigRecord& record, int row, int code) {
  PageChange change;
  if (TabKind() != T::kResolution || code < 0 || code > 2 || row < 0 || row >= m_ctx.rows || !Held(record, row))
    return Done(record, std::move(change));
  // The code goes to the whole tick group, idle rows included.
  const RowMask group = m_ticks.GroupOf(row);
  for (int j : RowsOf(group)) Write(record, change, m_kind.resolution, j, uint32_t(code));
  change.rows = RowMask(change.rows | group);
  if (m_kind.onOffPage) return Done(record, std::move(change));

  // Built after the code writes, so the group's weight uses the codes just clicked.
  const BudgetRows rows = RowsForBudget(record);
  // A camera not in use takes the code but no rate; what it still holds
  // counts with the others until the Rate tab clears it.
  const RowMask rated = RowMask(group & ~rows.idle);
  if (rated == 0) return Done(record, std::move(change));
  // The rate is taken from ResolutionRate, so on a page limited only under alarm mode 1 it is the
  // standard's maximum while the alarm mode is 0.
  const int rate = ResolutionRate(Budget(record), GroupWeight(rows, rated), UsedLoad(rows, rated));
  for (int j : RowsOf(rated)) {
    Write(record, change, m_kind.rate, j, uint32_t(rate));
    if (rate == 0) Write(record, change, m_kind.audio, j, 0);
  }
  return Done(record, std::move(change));
}

GridUpdate RecGridModel::OnOffClicked(ConfigRecord& record, int row, bool on) {
  PageChange change;
  if (row < 0 || row >= m_ctx.rows) return Done(record, std::move(change));
  const RowMask group = m_ticks.GroupOf(row);
  if (TabKind() == T::kAudio) {
    const RowMask enabled = EnabledRows(record);
    if (!Has(enabled, row)) return Done(record, std::move(change));
    // Audio is switched only on enabled rows of the group, and only when the clicked row is itself
    // enabled.
    for (int j : RowsOf(RowMask(group & enabled))) Write(record, change, m_kind.audio, j, on ? 1 : 0);
  } else if (TabKind() == T::kOnOff) {
    if (Idle(record, row)) return Done(record, std::move(change));
    for (int j : RowsOf(group)) {
      if (Idle(record, j)) continue;
      // The On flag lives in the rate field; switching a row off also clears its audio.
      Write(record, change, m_kind.rate, j, on ? 1 : 0);
      if (!on) Write(record, change, m_kind.audio, j, 0);
    }
  }
  return Done(record, std::move(change));
}

GridUpdate RecGridModel::AllCheck(ConfigRecord& record) {
  PageChange change;
  if (TabKind() == T::kDays) return Done(record, std::move(change));
  // Ticks only the rows enabled on the current tab.
  m_ticks.AllCheck(EnabledRows(record));
  change.rows = ShownRows();
  return Done(record, std::move(change));
}

GridUpdate RecGridModel::ReturnAll(ConfigRecord& record) {
  PageChange change;
  if (TabKind() == T::kDays) return Done(record, std::move(change));
  m_ticks.ReturnAll();
  change.rows = ShownRows();
  return Done(record, std::move(change));
}

GridShow RecGridModel::Show(const ConfigRecord& record) const {
  GridShow s;
  const bool resolutionTab = AtLeast(m_ctx.facts.Version(), 2, 0);
  const GridTab tab = TabKind();
  s.tab = m_nTab;
  for (int t = 0; t < m_kind.tabCount; ++t) s.tabLooks[size_t(t)] = t == m_nTab ? 1 : 0;
  s.resolutionTabEnabled = resolutionTab;
  // Before 2.0 the first tab always shows look 3, since Open and SelectTab never select it then.
  if (!resolutionTab) s.tabLooks[0] = 3;  // the disabled look
  s.allCheckShown = s.returnAllShown = tab != T::kDays;
  s.extraShown = m_kind.extra != GridExtra::kNone &&
                 AtLeast(m_ctx.facts.Version(), m_kind.extraFrom.major, m_kind.extraFrom.minor);
  s.background = tab == T::kDays ? kGridDaysBackground : kGridBackground;
  s.daysTexts = tab == T::kDays;
  if (tab == T::kDays && m_kind.fourth) {
    // Clamped to 90 only for display; the record keeps its value.
    const int pos = int(std::min<uint32_t>(record.Get(*m_kind.fourth), kDaysMax));
    s.days = {true, true, 0, kDaysMax, pos};
    s.daysValue = NumberAndText(pos, kGridDaysUnitText);
  }

  const RowMask enabled = EnabledRows(record);
  const int maxRate = MaxRate(Budget(record));
  for (int r = 0; r < m_ctx.rows; ++r) {
    GridRowShow& row = s.rows[size_t(r)];
    if (tab == T::kDays) continue;
    // On the Audio tab, rows beyond AudioRows are hidden.
    row.shown = tab != T::kAudio || r < AudioRows();
    row.held = Held(record, r);
    row.tickEnabled = Has(enabled, r);
    row.ticked = m_ticks.Ticked(r);
    switch (tab) {
      case T::kResolution: {
        const uint32_t code = record.Get(m_kind.resolution, r);
        // Any code other than 1 or 2 lights the first choice, matching the weight of 4 the budget
        // gives it.
        row.litResolution = code == 1 ? 1 : code == 2 ? 2 : 0;
        break;
      }
      case T::kRate: {
        // A rate above the standard's maximum shows as the maximum, and the record is left
        // unchanged.
        const int pos = int(std::min<uint32_t>(record.Get(m_kind.rate, r), uint32_t(maxRate)));
        row.slider = {true, !Idle(record, r) && row.held, 0, maxRate, pos};
        row.value = Has(m_fpsRows, r) ? Lit(std::to_string(pos) + " fps") : NumberAndText(pos, kGridRateUnitText);
        break;
      }
      case T::kSensitivity: {
        // Computed in 64 bits so that a stored value above 3 gives a negative raw, which clamps to
        // 0 instead of wrapping.
        const int64_t raw = kSensitivityMax - int64_t(record.Get(*m_kind.fourth, r));
        const int pos = int(std::clamp<int64_t>(raw, 0, kSensitivityMax));
        row.slider = {true, row.held, 0, kSensitivityMax, pos};
        // Position 0 shows no text.
        row.value = pos > 0 ? Res(kGridSensitivityTexts[pos]) : PageText{};
        break;
      }
      case T::kAudio:
        row.onOffShown = row.shown;
        row.onOffEnabled = Has(enabled, r);
        row.looks = LooksFor(record.Get(m_kind.audio, r));
        break;
      case T::kOnOff:
        row.onOffShown = true;
        row.onOffEnabled = Has(enabled, r);
        row.looks = LooksFor(record.Get(m_kind.rate, r));
        break;
      case T::kDays:
        break;
    }
  }
  return s;
}

}  // namespace vidarc
