#pragma once
// The events of an event reply as the event lists show them: one entry per
// event record on a channel of the search window's mask, numbered within its
// kind in record order.
#include <cstdint>
#include <span>
#include <vector>

#include "net/playstate.h"
#include "net/searchrecords.h"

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

// The display window's event list: copies of the events of the kind being
// played and the played one's ordinal; the playback sub-toolbar steps
// through it. The local event panel's Play fills it.
struct DisplayEventList {
  bool on = false;
  uint8_t kind = 0;  // 1, 2 or 4
  int index = 0;     // the played event's ordinal within its kind
  std::vector<EventEntry> entries;
  // Empties the whole list.
  void FreeFileEntries() { *this = DisplayEventList{}; }
};

// At most kMaxDayRecords entries. Channel bits above channel 16 are ignored,
// so a record only on such channels is left out.
std::vector<EventEntry> BuildEventEntries(std::span<const DayRecord> records, uint32_t windowMask);

}  // namespace vidarc
