#pragma once
// The bodies of the requests that the search panels send, and what each Play
// button sends and leaves in the play state. Every field is written byte by
// byte; event ids go back exactly as they came.
#include <array>
#include <cstdint>

#include "net/protocol.h"
#include "net/evententry.h"
#include "net/playstate.h"

namespace vidarc {

// PLAY_INFO_DAY_REQ and TRANS_INFO_DAY_REQ: year big-endian, month 1-12,
// day 1-31, two zero bytes.
constexpr size_t kDayRequestBodySize = 8;
std::array<uint8_t, kDayRequestBodySize> MakeDayRequestBody(int year, int month0, int day0);

// PLAY_ON_REQ, EVENT_PLAY_REQ, TRANS_ON_REQ, TRANS_DATA_REQ and
// INTERVAL_INFO_REQ.
constexpr size_t kSearchRangeBodySize = 24;
constexpr uint8_t kAllRecordTypes = 63;
struct SearchRangeBody {
  uint32_t channelMask = 0;  // bit n = channel n + 1
  uint8_t typeMask = 0;      // record types, bits 0-5
  EventId eventId1{};
  EventId eventId2{};
  uint32_t start = 0;  // recorder time
  uint32_t end = 0;    // 0: open end
};
std::array<uint8_t, kSearchRangeBodySize> EncodeSearchRangeBody(const SearchRangeBody& b);

// One Play: the request, the play state it leaves behind, and whether the
// month and day copies are saved for reopening the panel.
struct PlayRequestPlan {
  NetCommand command = PLAY_ON_REQ;
  SearchRangeBody body;
  RemotePlayState state;
  bool saveTables = false;
};

// The day time line: from the shown day at the cursor, all types asked with 0.
PlayRequestPlan PlanTimeLinePlay(uint32_t windowMask, uint32_t start);
// The event list: the event of the shown kind at the selected row.
PlayRequestPlan PlanEventPlay(uint32_t windowMask, EventKind shownKind, int32_t row, const EventEntry& entry);
// The go-to panel: every record type from the chosen moment, open end.
PlayRequestPlan PlanGoToPlay(uint32_t windowMask, uint32_t start);

}  // namespace vidarc
