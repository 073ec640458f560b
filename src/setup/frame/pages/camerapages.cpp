/*
 * Models of the covert, colour, names and status pages. Each turns an operator action into checked
 * writes on the ConfigRecord and a PageChange naming the elements written and the rows to redraw.
 * Covert and colour go through the shared group-rule writes, and names writes one title. Status
 * first plans a choice (which cameras it reaches and whether to ask) and then applies it, clearing
 * twelve grid fields per camera on state 0.
 */
#include "setup/frame/pages/camerapages.h"

#include <algorithm>

namespace vidarc {

namespace {

// Bits for rows 0 to Rows() - 1; 16 rows give 0xFFFF.
RowMask ShownRows(const TickRows& ticks) { return RowMask((1u << ticks.Rows()) - 1); }

void AddWrite(PageChange& change, FieldId field, int index, int row) {
  change.written.push_back({field, index});
  change.rows = RowMask(change.rows | (1u << row));
}

}  // namespace

// ---- Camera covert ------------------------------------------------------------

OnOffLooks CovertLooks(const ConfigRecord& record, int row) { return LooksFor(record.Get(FieldId::kCovert, row)); }

PageChange CovertSetOnOff(ConfigRecord& record, CovertPageState& state, int row, bool on) {
  // Base 0 makes row r write element r of the covert field.
  return SetOnOffRows(record, FieldId::kCovert, 0, state.ticks, row, on);
}

// ---- Camera colour ------------------------------------------------------------

FieldId ColorField(int tab) {
  constexpr FieldId kFields[kColorTabs] = {FieldId::kHue, FieldId::kSaturation, FieldId::kContrast,
                                           FieldId::kBrightness};
  // An out-of-range tab is clamped, so tab 7 reads brightness and tab -1 reads hue.
  return kFields[std::clamp(tab, 0, kColorTabs - 1)];
}

int ColorPosition(const ConfigRecord& record, int tab, int row) {
  // A stored 150 shows at 100, and the byte keeps 150 until the row is written.
  return int(std::min<uint32_t>(record.Get(ColorField(tab), row), kColorMax));
}

PageChange ColorSelectTab(ColorPageState& state, int tab) {
  state.tab = std::clamp(tab, 0, kColorTabs - 1);
  // Nothing is written, but every shown row is named so its slider re-reads the new tab's field.
  state.ticks.ReturnAll();
  PageChange change;
  change.rows = ShownRows(state.ticks);
  return change;
}

PageChange ColorSliderMove(ConfigRecord& record, ColorPageState& state, int row, int position) {
  // Clamps to 0..100, so -5 writes 0 and 130 writes 100.
  const uint32_t value = uint32_t(std::clamp(position, 0, kColorMax));
  return SetValueRows(record, ColorField(state.tab), 0, state.ticks, row, value);
}

PageChange ColorReset(ConfigRecord& record, ColorPageState& state) {
  PageChange change;
  const FieldId field = ColorField(state.tab);
  // Reset acts on every ticked row inside the page, not through the group rule of a single row,
  // and does nothing when no row is ticked.
  for (int row : RowsOf(state.ticks.Mask() & ShownRows(state.ticks))) {
    if (record.Set(field, row, kColorReset)) AddWrite(change, field, row, row);
  }
  return change;
}

// ---- Camera names -------------------------------------------------------------

std::string TitleShown(const ConfigRecord& record, int row) { return ShownText(record, FieldId::kCameraTitle, row); }

PageChange TitleEdited(ConfigRecord& record, const PageContext& context, int row, std::string_view text) {
  PageChange change;
  // Rows at or above the page's row count are refused without a write.
  if (row < 0 || row >= context.rows) return change;
  if (record.SetText(FieldId::kCameraTitle, row, text)) AddWrite(change, FieldId::kCameraTitle, row, row);
  return change;
}

// ---- Camera status ------------------------------------------------------------

namespace {

// The twelve grid fields that state 0 sets to 0 for a camera, which are also the fields
// GridBytesSet inspects before asking.
constexpr FieldId kCleared[] = {FieldId::kRate0, FieldId::kAudio0, FieldId::kRate1, FieldId::kAudio1,
                                FieldId::kRate2, FieldId::kAudio2, FieldId::kRate3, FieldId::kAudio3,
                                FieldId::kRate4, FieldId::kAudio4, FieldId::kOnOff5, FieldId::kAudio5};

const std::vector<PageText>& StateEntries() {
  static const std::vector<PageText> kEntries = {Res(kTextNotInUse), Res(kTextInUse)};
  return kEntries;
}

// Any nonzero field among the twelve is enough to ask before clearing.
bool GridBytesSet(const ConfigRecord& record, int camera) {
  return std::any_of(std::begin(kCleared), std::end(kCleared),
                     [&](FieldId f) { return record.Get(f, camera) != 0; });
}

}  // namespace

std::span<const FieldId> ClearedByStateZero() { return kCleared; }

PageText StateText(const ConfigRecord& record, int row) {
  return Res(record.Get(FieldId::kCameraState, row) != 0 ? kTextInUse : kTextNotInUse);
}

ListOffer StateOffer(const ConfigRecord& record, int row) {
  return OfferList(row, StateEntries(), kStateListWidth, record.Get(FieldId::kCameraState, row));
}

StatePlan PlanStateChoice(const ConfigRecord& record, const CameraStatusState& state, int row, int index) {
  StatePlan plan;
  // An index outside the two entries gives an empty plan, so nothing is asked or written.
  if (index < 0 || size_t(index) >= StateEntries().size()) return plan;
  for (int camera : RowsOf(state.ticks.GroupOf(row))) {
    // A camera without a state element is left out of rows and never causes a question.
    if (!record.Present(FieldId::kCameraState, camera)) continue;
    plan.rows = RowMask(plan.rows | (1u << camera));
    if (index == 0 && GridBytesSet(record, camera)) plan.askFirst = true;
  }
  return plan;
}

PageChange ApplyStateChoice(ConfigRecord& record, const CameraStatusState& state, int row, int index) {
  PageChange change;
  const StatePlan plan = PlanStateChoice(record, state, row, index);
  for (int camera : RowsOf(plan.rows)) {
    // The plan is recomputed here from the same ticks, so the view passes only the row and index.
    // A refused state write also skips that camera's clearing.
    if (!record.Set(FieldId::kCameraState, camera, uint32_t(index))) continue;
    AddWrite(change, FieldId::kCameraState, camera, camera);
    if (index != 0) continue;
    for (FieldId f : kCleared) {
      // Cleared fields are listed as written, and the camera's row was already marked by its state
      // write.
      if (record.Set(f, camera, 0)) change.written.push_back({f, camera});
    }
  }
  return change;
}

}  // namespace vidarc
