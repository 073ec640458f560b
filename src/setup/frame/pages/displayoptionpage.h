#pragma once
// Model of the display option page: single display settings of the recorder,
// some chosen from a list (the value label opens the pick list), four as
// On/Off pairs with check boxes that link them. Which rows exist, where they
// stand and the page's background all follow the record's version: four rows
// before 3.1, seven from 3.1, thirteen from 3.21.
#include <array>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

// The page's rows, one per record byte, in the order of the field table.
enum class DisplayRow : int {
  k636,    // list A
  k637,    // On/Off row 0
  k638,    // On/Off row 1
  k639,    // list 0-6
  k5124,   // list A
  k5125,
  k5126,
  k5421,
  k5422,
  k10228,  // list A
  k10229,  // On/Off row 2
  k10230,  // On/Off row 3
  k10224,
};
constexpr int kDisplayRows = 13;
constexpr int kDisplayListRows = 9;   // pick-list rows 0-8
constexpr int kDisplayOnOffRows = 4;  // On/Off rows 0-3

struct DisplayRowDef {
  DisplayRow row;
  FieldId field;
  PageText name;
  int nameLabel;  // control id
  int pickRow;    // the pick list's row code, -1 for an On/Off row
  int valueLabel; // control id of a list row's value, 0 for an On/Off row
  int listWidth;
  int onOffRow;   // 0-3 (check box 490 + r, On 550 + r, Off 570 + r), -1 for a list row
};
std::span<const DisplayRowDef> DisplayRowDefs();
const DisplayRowDef& DisplayDef(DisplayRow row);
// The list row of pick-list row code `pickRow` (0-8), or null.
const DisplayRowDef* DisplayListRow(int pickRow);
// The On/Off row `onOffRow` (0-3), or null.
const DisplayRowDef* DisplayOnOffRow(int onOffRow);
// The entries of a list row's pick list.
const std::vector<PageText>& DisplayEntries(DisplayRow row);

// Where the rows of a version stand: the background, and each shown row
// with the y of its name label (value label at y - 1, On/Off at y - 3,
// check box at y - 2). Rows not listed are hidden.
struct DisplayRowPlace {
  DisplayRow row;
  int y;
  bool operator==(const DisplayRowPlace&) const = default;
};
struct DisplayOptionLayout {
  int background;
  std::vector<DisplayRowPlace> rows;
};
DisplayOptionLayout PlanDisplayOption(RecordVersion version);
bool DisplayRowShown(RecordVersion version, DisplayRow row);

ValueShown DisplayValue(const ConfigRecord& record, DisplayRow row);
ListOffer DisplayOffer(const ConfigRecord& record, DisplayRow row);
// The pick list's choice `index` for pick-list row code `pickRow`.
PageChange DisplayChosen(ConfigRecord& record, int pickRow, int index);

// The four On/Off rows: check boxes link them (a press on a ticked row goes
// to every ticked row). All Check ticks only the rows the version shows.
struct DisplayOptionState {
  TickRows ticks{kDisplayOnOffRows};
};
OnOffLooks DisplayOnOffLooks(const ConfigRecord& record, int onOffRow);
void DisplaySetTick(DisplayOptionState& state, RecordVersion version, int onOffRow, bool ticked);
void DisplayAllCheck(DisplayOptionState& state, RecordVersion version);
PageChange DisplaySetOnOff(ConfigRecord& record, DisplayOptionState& state, int onOffRow, bool on);

}  // namespace vidarc
