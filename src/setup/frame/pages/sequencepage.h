#pragma once
// Model of the sequence page (how the recorder's monitor output cycles
// through the cameras) and of its ETC sub-page.
//
// Sequence mode (byte 600): 0 one pane, 1 four, 2 nine, 3 sixteen, 4 alarm,
// 5 motion, 6 audio. The page has a Mode tab and a second tab that follows
// the mode: Duration (dwell seconds per camera at 604 + c) below mode 4,
// On/Off (event sequence per camera at 620 + c) from mode 4 and for a stored
// mode above 6. In four-pane mode a group of four cameras shares one dwell,
// in nine-pane mode a group of eight.
#include <array>
#include <optional>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

constexpr int kSequenceModes = 7;
constexpr int kDwellMax = 240;

enum class SequenceTab { kMode, kDuration, kEvent };

// Backgrounds by tab: the Mode tab, the Duration tab in modes 0, 1 and 2,
// and the On/Off tab.
constexpr int kSequenceModeBackground = 1724;
constexpr int kSequenceEventBackground = 1720;
constexpr std::array<int, 3> kSequenceDurationBackgrounds = {1720, 1727, 1728};
constexpr int kSequenceModeTabText = 5668;
constexpr int kSequenceDurationTabText = 5669;
constexpr int kSequenceEtcText = 5834;

struct SequencePageState : TickedPageState {
  SequenceTab tab = SequenceTab::kMode;
  using TickedPageState::TickedPageState;
};

uint32_t SequenceMode(const ConfigRecord& record);
// The second tab the page offers for the stored mode.
SequenceTab SecondTab(const ConfigRecord& record);
// Mode row k (0-6): On lit for the stored mode; a mode above 6 lights none.
OnOffLooks ModeLooks(const ConfigRecord& record, int k);
// Mode k can be chosen: the sixteen-pane mode needs more than 8 cameras,
// the nine-pane mode more than 4.
bool ModeEnabled(const PageContext& context, int k);
// The ETC button: recorders of model class 0 from version 3.23.
bool EtcShown(const SetupFacts& facts);

// The On of mode k (0-6): stores the mode; four panes copy each group's
// first dwell to the other cameras of its group of four, nine panes of its
// group of eight (only cameras shown, and only a dwell the field takes).
// A disabled mode or k above 6 (the Off buttons) changes nothing.
PageChange SelectMode(ConfigRecord& record, SequencePageState& state, const PageContext& context, int k);

// The Duration tab's rows: one per camera in mode 0, one per group of four
// in mode 1 with more than 4 cameras, one per group of eight in mode 2 with
// more than 8; none (the tab does not open) in every other case.
struct DurationRow {
  int leader;         // the camera whose check box, slider and dwell lead the row
  RowMask members;    // the cameras the row's dwell belongs to
  int boxY, sliderY;  // check box (x 6) and slider (x 103)
  int labelId, labelY;  // dwell label (x 315)
  bool operator==(const DurationRow&) const = default;
};
struct DurationLayout {
  int background;
  std::vector<DurationRow> rows;
};
std::optional<DurationLayout> PlanDurationTab(const ConfigRecord& record, const PageContext& context);

// Opens a tab: the Mode tab always; the second tab when it is the one the
// stored mode offers and, for Duration, when it has rows. Every tab change
// clears the ticks. False (nothing changes) when the tab cannot open.
bool OpenSequenceTab(SequencePageState& state, const ConfigRecord& record, const PageContext& context,
                     SequenceTab tab);

// A dwell slider's position: the stored seconds, at most 240.
int DwellPosition(const ConfigRecord& record, int camera);
// The dwell a slider position stores: above 5 the next multiple of 5 below.
uint32_t SnapDwell(int position);
// "%d%s" of the seconds and text 5341.
PageText DwellText(uint32_t seconds);

// A check box ticked or cleared on the Duration or On/Off tab. The leader of
// a group (four panes: rows 0, 4, 8, 12; nine panes: rows 0 and 8) takes its
// group's hidden boxes along.
void SetSequenceTick(SequencePageState& state, const ConfigRecord& record, int row, bool ticked);

// The Duration tab's slider of row `row` dropped at `position`. The value
// stored is the snapped dwell, and the slider moves to it (`value`). It goes
// to the row's camera (mode 0) or group (modes 1 and 2) and, when the row is
// ticked, to every ticked camera.
struct DwellAnswer {
  PageChange change;
  uint32_t value = 0;
};
DwellAnswer MoveDwell(ConfigRecord& record, SequencePageState& state, const PageContext& context, int row,
                      int position);

// The On/Off tab's On or Off of row `row`, with the group rule.
OnOffLooks EventSequenceLooks(const ConfigRecord& record, int row);
PageChange SetEventSequence(ConfigRecord& record, SequencePageState& state, int row, bool on);

// ---- ETC sub-page --------------------------------------------------------------
// Two display options, each a list: row 0 at 10232 (Off, On), row 1 at
// 10233 (four entries). Value labels of bytes outside their lists show the
// placeholder and still open their lists.

constexpr int kEtcListWidth = 160;
constexpr std::array<int, 2> kEtcNameTexts = {6120, 6121};

// The record element of ETC row `row` (0 or 1).
FieldId EtcField(int row);
ValueShown EtcValue(const ConfigRecord& record, int row);
ListOffer EtcOffer(const ConfigRecord& record, int row);
PageChange EtcChosen(ConfigRecord& record, int row, int index);

}  // namespace vidarc
