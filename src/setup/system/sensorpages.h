#pragma once
// Models of the sensor page (per sensor a type 0-2 and, from record version
// 3.24, a second value 0-2) and its Etc page (the alarm timer and the key
// switch, from 3.24).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// ---- Sensor page ---------------------------------------------------------------------

constexpr int kSensorBackground = kRowsPageBackground;
constexpr int kTextSensor = 5489;  // row names "%s%02d"
constexpr std::array<int, 3> kSensorTypeTexts = {5243, 5709, 5710};
constexpr std::array<int, 3> kSensorSecondTexts = {5340, 5344, 5692};
constexpr int kSensorEtcButton = 482;

// From 3.24 two columns of value labels and Etc; before, three buttons
// (None 590 + n, Off 570 + n, On 550 + n) per row.
bool SensorListLayout(RecordVersion version);
PageText SensorRowName(int row);

using SensorPageState = TickRows;

// Button layout: the button of the stored type is lit (None 0, Off 1, On 2);
// a type above 2 lights none.
struct SensorButtonLooks {
  int none = 0, off = 0, on = 0;
  bool operator==(const SensorButtonLooks&) const = default;
};
SensorButtonLooks SensorLooks(const ConfigRecord& record, int row);
// None, Off or On of row `row` (value 0, 1 or 2), with the group rule.
PageChange SensorSetType(ConfigRecord& record, const SensorPageState& ticks, int row, int value);

// List layout: label 806 + k (k 0-15 the type of sensor k, 16-31 the second
// value of sensor k - 16). A value above 2 shows the placeholder.
ValueShown SensorValue(const ConfigRecord& record, int k);
std::optional<ListOffer> SensorOffer(const ConfigRecord& record, const SensorPageState& ticks, int k);
PageChange SensorListChosen(ConfigRecord& record, const SensorPageState& ticks, int k, int index);

// ---- Etc page -------------------------------------------------------------------------

enum class SensorEtcTab : int { kAlarmTimer, kKeySwitch };
constexpr int kSensorEtcBackground = kPlainPageBackground;
constexpr int kAlarmTimeMin = 1, kAlarmTimeMax = 999;

struct SensorEtcState {
  SensorEtcTab tab = SensorEtcTab::kAlarmTimer;
  // What the record held when the page was laid out: put back when the
  // alarm timer leaves mode 1 or the key switch goes off.
  uint32_t savedAlarmTime = 0;
  uint32_t savedKeyInput = 0;
  // The key switch's inputs: the recorder's channel count, none without a
  // session.
  int inputs = 0;
};
SensorEtcState OpenSensorEtc(const ConfigRecord& record, const Session& session);

// The two rows of the tab shown: row 1 (name and value) always, row 2 while
// the tab's switch is 1 (then its band is painted too). A switch byte out of
// its list shows the placeholder and no second row.
struct SensorEtcRows {
  PageText row1Name, row1Value;
  bool row2 = false;
  PageText row2Name, row2Value;
  bool operator==(const SensorEtcRows&) const = default;
};
SensorEtcRows SensorEtcShown(const ConfigRecord& record, const SensorEtcState& state);
void SensorEtcSelectTab(SensorEtcState& state, SensorEtcTab tab);
// Row 1's list (the mode list, or Off/On); row 2's list (the inputs) or,
// on the Alarm Timer tab, the number entry (1-999).
std::optional<ListOffer> SensorEtcRow1Offer(const ConfigRecord& record, const SensorEtcState& state);
std::optional<ListOffer> SensorEtcRow2Offer(const ConfigRecord& record, const SensorEtcState& state);
std::optional<NumberOffer> SensorEtcTimeOffer(const ConfigRecord& record, const SensorEtcState& state);
PageChange SensorEtcListChosen(ConfigRecord& record, const SensorEtcState& state, int row, int index);
PageChange SensorEtcValueChosen(ConfigRecord& record, const SensorEtcState& state, int row, int value);

}  // namespace vidarc
