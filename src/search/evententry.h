#pragma once
// The events of an event reply as the event lists show them: one entry per
// event record on a channel of the search window's mask, numbered within its
// kind in record order.
#include <cstdint>
#include <span>
#include <vector>

#include "search/playstate.h"
#include "search/searchrecords.h"

namespace vidarc {

struct EventEntry {
  uint32_t channelMask = 0;  // bit n = channel n + 1, channels 1-16 only
  uint8_t kind = 0;          // the record's kind byte: 1 alarm, 2 motion, 4 audio, else unlisted
  int32_t ordinal = -1;      // number among the entries of its kind; -1 for any other kind
  EventId eventId1{};
  EventId eventId2{};
  uint32_t start = 0;
  uint32_t end = 0;
};

// At most kMaxDayRecords entries. Channel bits above channel 16 are ignored,
// so a record only on such channels is left out.
std::vector<EventEntry> BuildEventEntries(std::span<const DayRecord> records, uint32_t windowMask);

}  // namespace vidarc
