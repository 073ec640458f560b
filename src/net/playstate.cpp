#include "net/playstate.h"

namespace vidarc {

std::optional<EventKind> EventKindFromRecord(uint8_t kindByte) {
  switch (kindByte) {
    case 1: return EventKind::kAlarm;
    case 2: return EventKind::kMotion;
    case 4: return EventKind::kAudio;
    default: return std::nullopt;
  }
}

int EventKindIndex(EventKind k) {
  switch (k) {
    case EventKind::kMotion: return 1;
    case EventKind::kAudio: return 2;
    default: return 0;
  }
}

uint8_t PlayStateEventKind(EventKind k) { return uint8_t(EventKindIndex(k)); }

EventKind EventKindFromPlayState(uint8_t value) {
  switch (value) {
    case 1: return EventKind::kMotion;
    case 2: return EventKind::kAudio;
    default: return EventKind::kAlarm;
  }
}

uint8_t EventTypeMask(EventKind k) { return uint8_t(1u << uint8_t(k)); }

}  // namespace vidarc
