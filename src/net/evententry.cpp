/*
 * Turns day records into event-list entries, numbering each listed kind on its own.
 */
#include "net/evententry.h"

namespace vidarc {

std::vector<EventEntry> BuildEventEntries(std::span<const DayRecord> records, uint32_t windowMask) {
  std::vector<EventEntry> out;
  // Running ordinals, one per kind index.
  int32_t next[3] = {0, 0, 0};
  for (const DayRecord& r : records) {
    if (out.size() >= kMaxDayRecords) break;
    // Only channels 1-16 count; for example, mask 0x10000 becomes 0 and the record is skipped.
    const uint32_t mask = r.channelMask & 0xFFFFu;
    if ((mask & windowMask) == 0) continue;
    EventEntry e;
    e.channelMask = mask;
    e.kind = r.typeBits;
    // Kinds that EventKindFromRecord does not accept keep ordinal -1 and advance no counter.
    if (auto k = EventKindFromRecord(r.typeBits)) e.ordinal = next[EventKindIndex(*k)]++;
    e.eventId1 = r.eventId1;
    e.eventId2 = r.eventId2;
    e.start = r.start;
    e.end = r.end;
    out.push_back(e);
  }
  return out;
}

}  // namespace vidarc
