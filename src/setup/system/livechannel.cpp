/*
 * Gates the live channel page's reads and writes: each change and tick action first asks the
 * account rule through LiveChannelMay, and each camera's flag sits at index 16 × user + row of the
 * live channel field.
 */
#include "setup/system/livechannel.h"

namespace vidarc {

bool LiveChannelMay(const LiveChannelState& s) {
  return AccountMay(s.version, AccountLayout::kTable, s.login, s.user, {AccountAction::kLiveChannel});
}

OnOffLooks LiveChannelLooks(const ConfigRecord& record, const LiveChannelState& s, int row) {
  if (s.user < 0 || row < 0 || row >= kMaxPageRows) return LooksFor(0);
  // Example: user 2, row 3 reads index 35. A negative user or an out-of-range row reads as 0,
  // which lights Off.
  return LooksFor(record.Get(FieldId::kLiveChannel, 16 * s.user + row));
}

PageChange LiveChannelSetOnOff(ConfigRecord& record, LiveChannelState& s, int row, bool on) {
  if (!LiveChannelMay(s)) return {};
  return SetOnOffRows(record, FieldId::kLiveChannel, 16 * s.user, s.ticks, row, on);
}

void LiveChannelAllCheck(LiveChannelState& s) {
  if (LiveChannelMay(s)) s.ticks.AllCheck();
}

void LiveChannelReturnAll(LiveChannelState& s) {
  if (LiveChannelMay(s)) s.ticks.ReturnAll();
}

void LiveChannelSetTick(LiveChannelState& s, int row, bool ticked) {
  if (LiveChannelMay(s)) s.ticks.SetTick(row, ticked);
}

}  // namespace vidarc
