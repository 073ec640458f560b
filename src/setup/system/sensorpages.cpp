/*
 * Holds the rules behind the sensor pages, which the views call before they refresh. On the sensor
 * page each row either has three buttons, for records older than AtLeast(version, 3, 24), or two
 * pick lists, for records at or past it. Every change goes to the ticked group through
 * SetValueRows. The etc page shows either the alarm timer or the key switch; its second row exists
 * only while the first row's value is 1. The time and input found at opening are written back
 * whenever that first value leaves 1.
 */
#include "setup/system/sensorpages.h"

#include <cstdio>
#include <span>

namespace vidarc {

namespace {

using F = FieldId;

constexpr std::array<int, 3> kAlarmModeTexts = {6131, 6052, 6132};
constexpr int kTextAlarmTimer = 5492;
constexpr int kTextAlarmTime = 6052;
constexpr int kTextKeySwitch = 6168;

// Resolves each text ID in order, so a list index equals its position in ids.
std::vector<PageText> Texts(std::span<const int> ids) {
  std::vector<PageText> t;
  for (int id : ids) t.push_back(Res(id));
  return t;
}

PageChange SetGroup(ConfigRecord& record, const TickRows& ticks, F field, int row, uint32_t value) {
  return SetValueRows(record, field, 0, ticks, row, value);
}

// The field is recorded in the change only when record.Set reports a write.
void Write(ConfigRecord& record, PageChange& c, F field, uint32_t value) {
  if (record.Set(field, 0, value)) c.written.push_back({field, 0});
}

// The value the page found when it opened goes back as it was, even one
// outside what a page may choose.
void Restore(ConfigRecord& record, PageChange& c, F field, uint32_t value) {
  if (record.Restore(field, 0, value)) c.written.push_back({field, 0});
}

}  // namespace

// ---- Sensor page ---------------------------------------------------------------------

bool SensorListLayout(RecordVersion version) { return AtLeast(version, 3, 24); }

// kTextSensor followed by a two-digit row number: row 0 gives "01", row 11 gives "12".
PageText SensorRowName(int row) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", row + 1);
  return Fmt(std::string("%s") + number, kTextSensor);
}

// For types 0-2 exactly one flag is 1 (none, off, on); any other stored type lights no button.
SensorButtonLooks SensorLooks(const ConfigRecord& record, int row) {
  const uint32_t type = record.Get(F::kSensorType, row);
  return {type == 0 ? 1 : 0, type == 1 ? 1 : 0, type == 2 ? 1 : 0};
}

PageChange SensorSetType(ConfigRecord& record, const SensorPageState& ticks, int row, int value) {
  // Applies only to the button layout and to types 0-2.
  if (value < 0 || value > 2 || SensorListLayout(record.Version())) return {};
  return SetGroup(record, ticks, F::kSensorType, row, uint32_t(value));
}

ValueShown SensorValue(const ConfigRecord& record, int k) {
  // k 0-15 is row k's type, k 16-31 row k - 16's second field; anything else shows the
  // placeholder.
  if (k < 0 || k >= 32) return {Lit(kPlaceholderText), true};
  if (k < 16) return ShowListValue(record.Get(F::kSensorType, k), Texts(kSensorTypeTexts));
  return ShowListValue(record.Get(F::kSensorSecond, k - 16), Texts(kSensorSecondTexts));
}

std::optional<ListOffer> SensorOffer(const ConfigRecord& record, const SensorPageState& ticks, int k) {
  // k % 16 at or past the page's row count is a row the page does not show, so no list is offered
  // for it.
  if (!SensorListLayout(record.Version()) || k < 0 || k >= 32 || k % 16 >= ticks.Rows()) return std::nullopt;
  if (k < 16) return OfferList(k, Texts(kSensorTypeTexts), 130, record.Get(F::kSensorType, k));
  return OfferList(k, Texts(kSensorSecondTexts), 160, record.Get(F::kSensorSecond, k - 16));
}

PageChange SensorListChosen(ConfigRecord& record, const SensorPageState& ticks, int k, int index) {
  // Only list positions 0-2 are stored; others change nothing.
  if (!SensorListLayout(record.Version()) || k < 0 || k >= 32 || index < 0 || index > 2) return {};
  return SetGroup(record, ticks, k < 16 ? F::kSensorType : F::kSensorSecond, k % 16, uint32_t(index));
}

// ---- Etc page -------------------------------------------------------------------------

SensorEtcState OpenSensorEtc(const ConfigRecord& record, const Session& session) {
  SensorEtcState s;
  s.savedAlarmTime = record.Get(F::kAlarmTimerTime);
  s.savedKeyInput = record.Get(F::kKeySwitchInput);
  // Without a session there are 0 inputs, so the key switch input list is never offered.
  s.inputs = session ? PageRowCount(session->channelNum) : 0;
  return s;
}

SensorEtcRows SensorEtcShown(const ConfigRecord& record, const SensorEtcState& state) {
  SensorEtcRows rows;
  if (state.tab == SensorEtcTab::kAlarmTimer) {
    const uint32_t mode = record.Get(F::kAlarmTimerMode);
    rows.row1Name = Res(kTextAlarmTimer);
    rows.row1Value = ShowListValue(mode, Texts(kAlarmModeTexts)).text;
    // Row 2 appears only in mode 1; an illegal stored time shows the placeholder.
    if (mode == 1) {
      const uint32_t time = record.Get(F::kAlarmTimerTime);
      rows.row2 = true;
      rows.row2Name = Res(kTextAlarmTime);
      rows.row2Value = IsLegal(F::kAlarmTimerTime, time) ? Fmt(std::to_string(time) + " %s", kTextSeconds)
                                                          : Lit(kPlaceholderText);
    }
    return rows;
  }
  const uint32_t on = record.Get(F::kKeySwitch);
  rows.row1Name = Res(kTextKeySwitch);
  const std::vector<PageText> switchTexts = {Res(kTextOff), Res(kTextOn)};
  rows.row1Value = ShowListValue(on, switchTexts).text;
  // The input is stored from 0 and shown from 1: a stored 0 reads "1".
  if (on == 1) {
    const uint32_t input = record.Get(F::kKeySwitchInput);
    rows.row2 = true;
    rows.row2Name = Res(kTextSensor);
    rows.row2Value = IsLegal(F::kKeySwitchInput, input) ? Lit(std::to_string(input + 1)) : Lit(kPlaceholderText);
  }
  return rows;
}

void SensorEtcSelectTab(SensorEtcState& state, SensorEtcTab tab) {
  // Any other tab value leaves the current tab as it is.
  if (tab == SensorEtcTab::kAlarmTimer || tab == SensorEtcTab::kKeySwitch) state.tab = tab;
}

std::optional<ListOffer> SensorEtcRow1Offer(const ConfigRecord& record, const SensorEtcState& state) {
  // On older records row 1 offers no list.
  if (!AtLeast(record.Version(), 3, 24)) return std::nullopt;
  if (state.tab == SensorEtcTab::kKeySwitch)
    return OfferList(0, {Res(kTextOff), Res(kTextOn)}, 120, record.Get(F::kKeySwitch));
  return OfferList(0, Texts(kAlarmModeTexts), 200, record.Get(F::kAlarmTimerMode));
}

std::optional<ListOffer> SensorEtcRow2Offer(const ConfigRecord& record, const SensorEtcState& state) {
  if (state.tab != SensorEtcTab::kKeySwitch || record.Get(F::kKeySwitch) != 1 || state.inputs <= 0)
    return std::nullopt;
  std::vector<PageText> entries;
  // Position i - 1 shows input i, so the chosen index is the stored zero-based input.
  for (int i = 1; i <= state.inputs; ++i) entries.push_back(Lit(std::to_string(i)));
  return OfferList(1, std::move(entries), 100, record.Get(F::kKeySwitchInput));
}

std::optional<NumberOffer> SensorEtcTimeOffer(const ConfigRecord& record, const SensorEtcState& state) {
  if (state.tab != SensorEtcTab::kAlarmTimer || record.Get(F::kAlarmTimerMode) != 1) return std::nullopt;
  // The current time goes in as text, bounded by kAlarmTimeMin and kAlarmTimeMax.
  return NumberOffer{0, std::to_string(record.Get(F::kAlarmTimerTime)), kAlarmTimeMin, kAlarmTimeMax, 100};
}

PageChange SensorEtcListChosen(ConfigRecord& record, const SensorEtcState& state, int row, int index) {
  PageChange c;
  if (index < 0) return c;
  if (state.tab == SensorEtcTab::kKeySwitch) {
    if (row == 1) {
      // Taken only while the switch is on and the index names an existing input.
      if (record.Get(F::kKeySwitch) == 1 && index < state.inputs) Write(record, c, F::kKeySwitchInput, uint32_t(index));
    } else if (row == 0 && index <= 1) {
      Write(record, c, F::kKeySwitch, uint32_t(index));
      // Turning the switch off puts back the input saved at opening, undoing any input chosen
      // while it was on.
      if (index != 1) Restore(record, c, F::kKeySwitchInput, state.savedKeyInput);
    }
    return c;
  }
  if (row == 0 && index <= 2) {
    Write(record, c, F::kAlarmTimerMode, uint32_t(index));
    // Any mode but 1 puts back the time saved at opening.
    if (index != 1) Restore(record, c, F::kAlarmTimerTime, state.savedAlarmTime);
  }
  return c;
}

PageChange SensorEtcValueChosen(ConfigRecord& record, const SensorEtcState& state, int row, int value) {
  PageChange c;
  if (state.tab != SensorEtcTab::kAlarmTimer || row != 0 || record.Get(F::kAlarmTimerMode) != 1) return c;
  // Times outside the allowed range are dropped without a write.
  if (value < kAlarmTimeMin || value > kAlarmTimeMax) return c;
  Write(record, c, F::kAlarmTimerTime, uint32_t(value));
  return c;
}

}  // namespace vidarc
