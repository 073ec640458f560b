/*
 * Paces local playback. Begin sets the delay a frame must wait from the origin at its state and
 * speed. The reader then polls Due and sleeps until WakeAt. At normal and slow forward speed,
 * Begin first notes the frame's time and moves the origin when the recorder clock stepped back.
 */
#include "recordings/playpace.h"

#include <algorithm>

#include "recordings/playcommand.h"

namespace vidarc {

namespace {
// Only a step of 1 to 3000 ms counts as an interval: a repeated time (0) or a 5000 ms gap leaves
// the known interval as it was.
bool IsInterval(int64_t step) { return step > 0 && step <= kLongestIntervalMs; }

// The pacing delay of a frame at a speed (state 10 and 11 double it); false
// for a speed that keeps the delay it had.
bool PaceDelta(int state, int speed, int64_t t, int64_t origin, int64_t* delta) {
  if (state == LPLAY_SLOW_BACKWARD) return *delta = (origin - t) * 2, true;
  if (state == LPLAY_SLOW_FORWARD) return *delta = (t - origin) * 2, true;
  switch (speed) {
    case 1: *delta = t - origin; return true;
    // Faster speeds shift the distance down: with 1000 ms from the origin, speed 2 waits 500,
    // speed 3 waits 250 and speed 4 waits 62.
    case 2: *delta = (t - origin) >> 1; return true;
    case 3: *delta = (t - origin) >> 2; return true;
    case 4: *delta = (t - origin) >> 4; return true;
    case 5: *delta = (t - origin) >> 6; return true;
    case 6: *delta = (t - origin) >> 8; return true;
    case -2: *delta = origin - t; return true;
    case -3: *delta = (origin - t) >> 2; return true;
    case -4: *delta = (origin - t) >> 4; return true;
    case -5: *delta = (origin - t) >> 6; return true;
    case -6: *delta = (origin - t) >> 8; return true;
    default: return false;
  }
}
}  // namespace

void PaceTimes::Forget() {
  for (Channel& c : channels) c.seen = false;
  seen = false;
}

std::optional<int64_t> StepBackOrigin(const PaceTimes& times, int channel, int64_t t, int64_t clockMs) {
  const PaceTimes::Channel& c = times.channels[channel & 15];
  if (!c.seen) return std::nullopt;
  const int64_t interval = c.intervalMs > 0 ? c.intervalMs : kUnknownIntervalMs;
  // Example: interval 40, last frame at 10000 and clock at 10000. A frame at 9900 is more than 40
  // ms behind both, so with a last step of 40 the origin becomes 9860.
  if (t >= c.lastMs - interval || t >= clockMs - interval) return std::nullopt;
  return t - (times.stepMs > 0 ? times.stepMs : kUnknownIntervalMs);
}

void NoteFrameTime(PaceTimes& times, int channel, int64_t t) {
  PaceTimes::Channel& c = times.channels[channel & 15];
  if (c.seen && IsInterval(t - c.lastMs)) c.intervalMs = t - c.lastMs;
  c.lastMs = t;
  c.seen = true;
  if (times.seen && IsInterval(t - times.lastMs)) times.stepMs = t - times.lastMs;
  times.lastMs = t;
  times.seen = true;
}

void CLocalPacer::Begin(int64_t t, int channel, int state, int speed, int64_t now) {
  m_waitStart = now;
  if (m_rebase) {
    const bool back = state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD;
    m_origin = back ? t + 100 : t - 100;
    m_originTick = now;
    m_times.Forget();
    m_rebase = false;
  }
  const bool slow = state == LPLAY_SLOW_FORWARD;
  if (slow || (state == LPLAY_FORWARD && speed == 1)) {
    // Slow forward runs the clock at half speed: 400 ticks since the origin's tick stand for 200
    // ms.
    const int64_t clockMs = m_origin + (now - m_originTick) / (slow ? 2 : 1);
    if (const std::optional<int64_t> origin = StepBackOrigin(m_times, channel, t, clockMs)) {
      m_origin = *origin;
      m_originTick = now;
    }
    NoteFrameTime(m_times, channel, t);
  }
  PaceDelta(state, speed, t, m_origin, &m_delta);
}

bool CLocalPacer::Due(int64_t t, int64_t now) {
  if (now - m_originTick >= m_delta) return true;
  if (now - m_waitStart < kLongestWaitMs) return false;
  // After a wait of 3000 ms, the frames after the gap count from this one.
  m_origin = t;
  m_originTick = now;
  return true;
}

int64_t CLocalPacer::WakeAt() const { return std::min(m_originTick + m_delta, m_waitStart + kLongestWaitMs); }

}  // namespace vidarc
