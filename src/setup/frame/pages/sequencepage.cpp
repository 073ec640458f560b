/*
 * Implements the sequence page as free functions over a ConfigRecord, a SequencePageState and a
 * PageContext, with no drawing of its own. The stored sequence mode picks the second tab and,
 * through GroupSize and GroupMembers, the groups that share one dwell; SelectMode, PlanDurationTab
 * and MoveDwell all work from those groups. Each write lists only the elements the record accepted
 * in the returned PageChange. SetSequenceTick's group rule, MoveDwell and SetEventSequence act
 * only after OpenSequenceTab has set state.tab to their tab.
 */
#include "setup/frame/pages/sequencepage.h"

#include <algorithm>
#include <cstdio>

namespace vidarc {

namespace {

constexpr int kFourPanes = 1;
constexpr int kNinePanes = 2;
constexpr int kFirstEventMode = 4;

// Mask of the shown rows, with rows clamped to 0..16: 3 rows gives binary 111 (7), and 0 rows
// gives 0.
RowMask ShownRows(const PageContext& context) { return RowMask((1u << std::clamp(context.rows, 0, 16)) - 1); }

// The group size that shares one dwell in a mode: 4 in four-pane mode, 8 in
// nine-pane mode, else every camera alone.
int GroupSize(uint32_t mode) { return mode == kFourPanes ? 4 : mode == kNinePanes ? 8 : 1; }

// Mask of the size-wide group holding camera. It is not clipped to the shown rows: camera 6 with
// size 4 starts at 4 and gives bits 4-7 (0xF0).
RowMask GroupMembers(int camera, int size) {
  const int first = camera / size * size;
  return RowMask(((1u << size) - 1) << first);
}

}  // namespace

uint32_t SequenceMode(const ConfigRecord& record) { return record.Get(FieldId::kSequenceMode); }

SequenceTab SecondTab(const ConfigRecord& record) {
  // Modes 0-3 offer Duration; 4 and any larger stored value, including one above 6, offer Event.
  return SequenceMode(record) < kFirstEventMode ? SequenceTab::kDuration : SequenceTab::kEvent;
}

OnOffLooks ModeLooks(const ConfigRecord& record, int k) { return LooksFor(SequenceMode(record), {uint32_t(k), 0}); }

bool ModeEnabled(const PageContext& context, int k) {
  // Values outside 0..6, such as the Off buttons' k, are refused.
  if (k < 0 || k >= kSequenceModes) return false;
  if (k == 3) return context.rows > 8;
  if (k == 2) return context.rows > 4;
  return true;
}

bool EtcShown(const SetupFacts& facts) { return facts.m_nModelClass == 0 && AtLeast(facts.Version(), 3, 23); }

PageChange SelectMode(ConfigRecord& record, SequencePageState& state, const PageContext& context, int k) {
  (void)state;
  PageChange change;
  // A refused mode or a rejected write returns an empty change, so no dwell is copied.
  if (!ModeEnabled(context, k)) return change;
  if (!record.Set(FieldId::kSequenceMode, 0, uint32_t(k))) return change;
  change.written.push_back({FieldId::kSequenceMode, 0});
  const int size = GroupSize(uint32_t(k));
  // Only four-pane and nine-pane modes group cameras; every other mode stores just the mode.
  if (size == 1) return change;
  // Each leader's dwell is copied to the rest of its group, stopping at the last shown row. With 6
  // rows in four-pane mode, camera 0's dwell goes to 1-3 and camera 4's goes only to 5.
  for (int leader = 0; leader < context.rows; leader += size) {
    const uint32_t dwell = record.Get(FieldId::kDwell, leader);
    for (int camera = leader + 1; camera < std::min(leader + size, context.rows); ++camera) {
      if (record.Set(FieldId::kDwell, camera, dwell)) {
        change.written.push_back({FieldId::kDwell, camera});
        change.rows = RowMask(change.rows | (1u << camera));
      }
    }
  }
  return change;
}

std::optional<DurationLayout> PlanDurationTab(const ConfigRecord& record, const PageContext& context) {
  const uint32_t mode = SequenceMode(record);
  // The clamp keeps the masks and loops within 16 cameras.
  const int rows = std::clamp(context.rows, 0, 16);
  DurationLayout layout;
  if (mode == 0) {
    layout.background = kSequenceDurationBackgrounds[0];
    for (int i = 0; i < rows; ++i)
      layout.rows.push_back({i, RowMask(1u << i), 30 + 23 * i, 33 + 23 * i, 809 + i, 31 + 23 * i});
  } else if (mode == kFourPanes && rows > 4) {
    layout.background = kSequenceDurationBackgrounds[1];
    for (int i = 0; i < rows; i += 4)
      layout.rows.push_back(
          {i, RowMask(GroupMembers(i, 4) & ShownRows(context)), 65 + 23 * i, 67 + 23 * i, 825 + i / 4, 65 + 23 * i});
  } else if (mode == kNinePanes && rows > 8) {
    layout.background = kSequenceDurationBackgrounds[2];
    for (int i = 0; i < rows; i += 8)
      layout.rows.push_back({i, RowMask(GroupMembers(i, 8) & ShownRows(context)), 111 + 23 * i, 113 + 23 * i,
                             829 + i / 8, 111 + 23 * i});
  } else {
    // OpenSequenceTab and MoveDwell treat a mode without a layout as a closed Duration tab.
    return std::nullopt;
  }
  return layout;
}

bool OpenSequenceTab(SequencePageState& state, const ConfigRecord& record, const PageContext& context,
                     SequenceTab tab) {
  if (tab != SequenceTab::kMode) {
    if (tab != SecondTab(record)) return false;
    if (tab == SequenceTab::kDuration && !PlanDurationTab(record, context)) return false;
  }
  state.tab = tab;
  // Runs on every successful open, including reopening the tab already shown.
  state.ticks.ReturnAll();
  return true;
}

int DwellPosition(const ConfigRecord& record, int camera) {
  // Stored values above 240 sit at the slider's end.
  return int(std::min<uint32_t>(record.Get(FieldId::kDwell, camera), kDwellMax));
}

uint32_t SnapDwell(int position) {
  const int v = std::clamp(position, 0, kDwellMax);
  // 37 stores 35, 5 or less stores as is, and 300 is clamped to 240.
  return uint32_t(v > 5 ? v - v % 5 : v);
}

PageText DwellText(uint32_t seconds) { return Fmt(std::to_string(seconds) + "%s", kTextSeconds); }

void SetSequenceTick(SequencePageState& state, const ConfigRecord& record, int row, bool ticked) {
  // The row's own box is set on any tab; the group rule applies only on Duration.
  state.ticks.SetTick(row, ticked);
  if (state.tab != SequenceTab::kDuration) return;
  const int size = GroupSize(SequenceMode(record));
  // Only a leader takes its hidden members along: four-pane row 4 ticks rows 5-7, while row 5
  // ticks only itself.
  if (size == 1 || row < 0 || row % size != 0) return;
  for (int member = row + 1; member < row + size; ++member) state.ticks.SetTick(member, ticked);
}

DwellAnswer MoveDwell(ConfigRecord& record, SequencePageState& state, const PageContext& context, int row,
                      int position) {
  DwellAnswer answer;
  // The snapped value is returned even when nothing is stored, so the slider still moves to it.
  answer.value = SnapDwell(position);
  if (state.tab != SequenceTab::kDuration) return answer;
  const std::optional<DurationLayout> layout = PlanDurationTab(record, context);
  if (!layout) return answer;
  // A row that is not a leader in the current layout stores nothing.
  const auto led = std::find_if(layout->rows.begin(), layout->rows.end(),
                                [&](const DurationRow& r) { return r.leader == row; });
  if (led == layout->rows.end()) return answer;
  RowMask reach = led->members;
  // A ticked leader also reaches every ticked row, and the union is then limited to the shown
  // rows.
  if (state.ticks.Ticked(row)) reach = RowMask(reach | state.ticks.Mask());
  reach = RowMask(reach & ShownRows(context));
  for (int camera : RowsOf(reach)) {
    if (!record.Set(FieldId::kDwell, camera, answer.value)) continue;
    answer.change.written.push_back({FieldId::kDwell, camera});
    answer.change.rows = RowMask(answer.change.rows | (1u << camera));
  }
  return answer;
}

OnOffLooks EventSequenceLooks(const ConfigRecord& record, int row) {
  return LooksFor(record.Get(FieldId::kEventSequence, row));
}

PageChange SetEventSequence(ConfigRecord& record, SequencePageState& state, int row, bool on) {
  // On any other tab an empty change is returned.
  if (state.tab != SequenceTab::kEvent) return {};
  return SetOnOffRows(record, FieldId::kEventSequence, 0, state.ticks, row, on);
}

// ---- ETC sub-page --------------------------------------------------------------

namespace {

const std::vector<PageText>& EtcEntries(int row) {
  static const std::vector<PageText> kFirst = {Res(kTextOff), Res(kTextOn)};
  static const std::vector<PageText> kSecond = {Res(5013), Res(6122), Res(5600), Res(5243)};
  // Any row other than 0 gets the four-entry list.
  return row == 0 ? kFirst : kSecond;
}

}  // namespace

FieldId EtcField(int row) { return row == 0 ? FieldId::kEtcFirst : FieldId::kEtcSecond; }

ValueShown EtcValue(const ConfigRecord& record, int row) {
  return ShowListValue(record.Get(EtcField(row)), EtcEntries(row));
}

ListOffer EtcOffer(const ConfigRecord& record, int row) {
  return OfferList(row, EtcEntries(row), kEtcListWidth, record.Get(EtcField(row)));
}

PageChange EtcChosen(ConfigRecord& record, int row, int index) {
  PageChange change;
  // Rows other than 0 and 1, and indexes outside the row's list, store nothing.
  if (row != 0 && row != 1) return change;
  if (index < 0 || size_t(index) >= EtcEntries(row).size()) return change;
  if (record.Set(EtcField(row), 0, uint32_t(index))) change.written.push_back({EtcField(row), 0});
  return change;
}

}  // namespace vidarc
