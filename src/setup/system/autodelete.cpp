/*
 * Maps the auto delete and Smart record fields to slider positions, value labels and On/Off looks,
 * and writes slider moves and On/Off choices back. Every write goes through Store, which lists the
 * field in the returned change only when the record's Set returns true, so an unchanged or refused
 * value gives an empty change. Positions are clamped to 0-99 before storing. Reads cap a larger
 * stored value at 99 without rewriting it.
 */
#include "setup/system/autodelete.h"

#include <algorithm>
#include <cstdio>

namespace vidarc {

namespace {

PageChange Store(ConfigRecord& record, FieldId field, uint32_t value) {
  PageChange change;
  if (record.Set(field, 0, value)) change.written.push_back({field, 0});
  return change;
}

}  // namespace

int AutoDeletePosition(const ConfigRecord& record) {
  return int(std::min<uint32_t>(record.Get(FieldId::kAutoDelete), kSliderMax99));
}

PageText AutoDeleteText(int position) {
  if (position <= 0) return Res(kTextNone);
  return Fmt(std::to_string(position) + " %s", kTextDays);
}

PageChange AutoDeleteMoved(ConfigRecord& record, int position) {
  return Store(record, FieldId::kAutoDelete, uint32_t(std::clamp(position, 0, kSliderMax99)));
}

int SmartPosition(const ConfigRecord& record) {
  return int(std::min<uint32_t>(record.Get(FieldId::kSmartNumber), kSliderMax99));
}

PageText SmartText(uint32_t value) {
  if (value == 0) return Res(kTextNone);
  char digits[16];
  // The output is at least two digits wide: 7 shows as "07" and 123 as "123".
  std::snprintf(digits, sizeof digits, "%02u", value);
  return Fmt(std::string(digits) + " %s", kTextSmartUnit);
}

PageText SmartShown(const ConfigRecord& record) { return SmartText(record.Get(FieldId::kSmartNumber)); }

PageChange SmartMoved(ConfigRecord& record, int position) {
  return Store(record, FieldId::kSmartNumber, uint32_t(std::clamp(position, 0, kSliderMax99)));
}

OnOffLooks SmartLooks(const ConfigRecord& record, int index) {
  // Any index other than 0 reads the third field. SmartSetOnOff, by contrast, ignores indices
  // outside 0 and 1.
  return LooksFor(record.Get(index == 0 ? FieldId::kSmartFirst : FieldId::kSmartThird));
}

PageChange SmartSetOnOff(ConfigRecord& record, int index, bool on) {
  if (index != 0 && index != 1) return {};
  return Store(record, index == 0 ? FieldId::kSmartFirst : FieldId::kSmartThird, on ? 1 : 0);
}

}  // namespace vidarc
