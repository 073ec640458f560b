#pragma once
// Models of the Display menu's per-camera pages: camera covert, camera
// colour, camera names and camera status. Each page shows one row per camera
// below the page's row count (PageContext::rows) and never reads or writes a
// camera at or above it.
//
// The functions follow the page-model contract (pagemodel.h): they take the
// record, the page's small state and the operator's action, write through
// the record's checked setters, and return what changed.
#include <array>
#include <string>
#include <string_view>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

// A page whose rows carry check boxes: the ticks, cleared when it opens.
struct TickedPageState {
  TickRows ticks;
  explicit TickedPageState(const PageContext& context) : ticks(context.rows) {}
};

// ---- Camera covert ------------------------------------------------------------
// One On/Off pair per camera over bytes 72-87, with the group rule.

using CovertPageState = TickedPageState;
OnOffLooks CovertLooks(const ConfigRecord& record, int row);
PageChange CovertSetOnOff(ConfigRecord& record, CovertPageState& state, int row, bool on);

// ---- Camera colour ------------------------------------------------------------
// Four tabs (hue, saturation, contrast, brightness), one slider 0-100 per
// camera. Rows that are ticked move together; Reset puts the ticked rows of
// the tab at 50. A tab change re-reads the sliders and clears the ticks.

constexpr int kColorTabs = 4;
constexpr int kColorMax = 100;
constexpr uint32_t kColorReset = 50;
constexpr std::array<int, kColorTabs> kColorTabTexts = {5664, 5665, 5666, 5667};
constexpr int kTextReset = 5642;

struct ColorPageState : TickedPageState {
  int tab = 0;
  using TickedPageState::TickedPageState;
};

FieldId ColorField(int tab);
// The slider's position (and the figure shown): the stored value, at most
// 100; the byte itself stays until the row is moved or reset.
int ColorPosition(const ConfigRecord& record, int tab, int row);
// Shows tab `tab` (0-3): every shown row re-reads its value, no row ticked.
PageChange ColorSelectTab(ColorPageState& state, int tab);
// Row `row`'s slider moved to `position`.
PageChange ColorSliderMove(ConfigRecord& record, ColorPageState& state, int row, int position);
// Reset: the ticked rows of the current tab to 50.
PageChange ColorReset(ConfigRecord& record, ColorPageState& state);

// ---- Camera names -------------------------------------------------------------
// One edit per camera over the titles at 88 + 32c. Opening writes nothing;
// only the operator's edit of a row writes that row's title, at most 31
// characters and a zero inside its own 32 bytes (the bytes after the zero
// keep what they held). Typing follows kCameraTitleRules (nameedit.h).

// What row `row`'s edit shows: the title up to its zero, at most 31
// characters (a 32-byte title without a zero shows its first 31).
std::string TitleShown(const ConfigRecord& record, int row);
// The operator edited row `row` and its edit now holds `text`.
PageChange TitleEdited(ConfigRecord& record, const PageContext& context, int row, std::string_view text);

// ---- Camera status ------------------------------------------------------------
// A state per camera (bytes 10172-10187) chosen from a pick list of "not in
// use" (0) and "in use" (1), with the group rule. State 0 clears the
// camera's rates and audio switches of the record grids (twelve bytes), which
// the record grid pages and the recorder take as rate 0.

constexpr int kTextInUse = 6040;
constexpr int kTextNotInUse = 6041;
constexpr int kStateListWidth = 180;
// The question asked before clearing a camera whose rates or audio are set
// (two lines of a skinned OK/Cancel box).
constexpr std::array<int, 2> kStateClearQuestion = {6190, 6191};

using CameraStatusState = TickedPageState;

// The twelve per-camera arrays that state 0 clears, in record order.
std::span<const FieldId> ClearedByStateZero();

// Any stored state other than 0 shows "in use".
PageText StateText(const ConfigRecord& record, int row);
// The pick list of row `row` (its row code is the row).
ListOffer StateOffer(const ConfigRecord& record, int row);

// What choosing entry `index` on row `row` would do: the rows it reaches and
// whether it must ask first (state 0 for a camera whose rates or audio are
// not all 0). The view shows kStateClearQuestion when asked to, and applies
// the choice only on OK; Cancel changes nothing.
struct StatePlan {
  RowMask rows = 0;
  bool askFirst = false;
  bool operator==(const StatePlan&) const = default;
};
StatePlan PlanStateChoice(const ConfigRecord& record, const CameraStatusState& state, int row, int index);
// Writes the choice: each reached camera's state, and for state 0 its
// twelve grid bytes.
PageChange ApplyStateChoice(ConfigRecord& record, const CameraStatusState& state, int row, int index);

}  // namespace vidarc
