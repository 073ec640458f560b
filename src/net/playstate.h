#pragma once
// What a remote playback was started from, so that the search window opened
// during the playback comes back to the same panel, date, event or log row.
// The connection keeps the block; Play writes it, the panels read it.
#include <cstdint>
#include <optional>

namespace vidarc {

// The three event kinds and their three spellings: the kind byte of an event
// record (1, 2, 4), the event kind of the play state (0, 1, 2) and the type
// mask of a play request (1 << kind byte: 0x02, 0x04, 0x10).
enum class EventKind : uint8_t { kAlarm = 1, kMotion = 2, kAudio = 4 };
constexpr EventKind kEventKinds[3] = {EventKind::kAlarm, EventKind::kMotion, EventKind::kAudio};

std::optional<EventKind> EventKindFromRecord(uint8_t kindByte);
uint8_t PlayStateEventKind(EventKind k);
// 1 motion, 2 audio, anything else alarm.
EventKind EventKindFromPlayState(uint8_t value);
uint8_t EventTypeMask(EventKind k);
int EventKindIndex(EventKind k);  // 0 alarm, 1 motion, 2 audio

// The panel a playback came from (the state's kind byte).
enum : uint8_t { kPlayFromGoTo = 0, kPlayFromEvent = 1, kPlayFromTimeLine = 2 };

struct RemotePlayState {
  uint8_t active = 0;     // 1 while it describes a requested or running playback
  uint8_t fromLog = 0;    // 1 when started from a remote log list
  uint8_t kind = 0;       // kPlayFromGoTo (also the log lists), kPlayFromEvent, kPlayFromTimeLine
  uint8_t logOrigin = 0;  // 0 the list of all records, 1 the event log
  uint8_t eventKind = 0;  // event list only: 0 alarm, 1 motion, 2 audio
  uint32_t startTime = 0;  // recorder time of the requested start
  int32_t eventRow = 0;    // event list only: the row played
  uint32_t channelMask = 0;

  bool Active() const { return active == 1; }
  void Clear() { *this = RemotePlayState{}; }
};

}  // namespace vidarc
