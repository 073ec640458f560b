/*
 * Builds the byte bodies of the search requests and the plan behind each Play button. The two
 * encoders lay fields at fixed offsets in value-initialised arrays. The three planners share one
 * helper that puts the same channel mask and start into both the request body and an active play
 * state, then adds what their panel differs in.
 */
#include "net/requests.h"

#include <algorithm>

#include "util/bytes.h"

namespace vidarc {

std::array<uint8_t, kDayRequestBodySize> MakeDayRequestBody(int year, int month0, int day0) {
  std::array<uint8_t, kDayRequestBodySize> out{};
  PutBE32(out.data(), uint32_t(year));
  // month0 and day0 are zero-based, so month0 11 and day0 30 give bytes 12 and 31; bytes 6 and 7
  // stay zero from the array's initialiser.
  out[4] = uint8_t(month0 + 1);
  out[5] = uint8_t(day0 + 1);
  return out;
}

std::array<uint8_t, kSearchRangeBodySize> EncodeSearchRangeBody(const SearchRangeBody& b) {
  std::array<uint8_t, kSearchRangeBodySize> out{};
  PutBE32(out.data(), b.channelMask);
  out[4] = b.typeMask;
  // Bytes 5 to 7 stay zero. The ids are copied unchanged at 8 and 12, and the times are big-endian
  // at 16 and 20.
  std::copy(b.eventId1.begin(), b.eventId1.end(), out.begin() + 8);
  std::copy(b.eventId2.begin(), b.eventId2.end(), out.begin() + 12);
  PutBE32(out.data() + 16, b.start);
  PutBE32(out.data() + 20, b.end);
  return out;
}

namespace {

PlayRequestPlan Plan(NetCommand command, uint32_t windowMask, uint8_t kind, uint32_t start) {
  PlayRequestPlan p;
  p.command = command;
  p.body.channelMask = windowMask;
  p.body.start = start;
  p.state.active = 1;
  p.state.kind = kind;
  p.state.startTime = start;
  p.state.channelMask = windowMask;
  return p;
}

}  // namespace

PlayRequestPlan PlanTimeLinePlay(uint32_t windowMask, uint32_t start) {
  PlayRequestPlan p = Plan(PLAY_ON_REQ, windowMask, kPlayFromTimeLine, start);
  p.saveTables = true;
  return p;
}

PlayRequestPlan PlanEventPlay(uint32_t windowMask, EventKind shownKind, int32_t row, const EventEntry& entry) {
  PlayRequestPlan p = Plan(EVENT_PLAY_REQ, windowMask, kPlayFromEvent, entry.start);
  // Only the event plan fills the type mask from the shown kind and takes the event's own end; the
  // other planners leave end at 0.
  p.body.typeMask = EventTypeMask(shownKind);
  p.body.eventId1 = entry.eventId1;
  p.body.eventId2 = entry.eventId2;
  p.body.end = entry.end;
  p.state.eventKind = PlayStateEventKind(shownKind);
  p.state.eventRow = row;
  p.saveTables = true;
  return p;
}

PlayRequestPlan PlanGoToPlay(uint32_t windowMask, uint32_t start) {
  PlayRequestPlan p = Plan(PLAY_ON_REQ, windowMask, kPlayFromGoTo, start);
  p.body.typeMask = kAllRecordTypes;
  return p;
}

}  // namespace vidarc
