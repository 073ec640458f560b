#include "recordings/playpace.h"

namespace vidarc {

namespace {
bool IsInterval(int64_t step) { return step > 0 && step <= kLongestIntervalMs; }
}  // namespace

void PaceTimes::Forget() {
  for (Channel& c : channels) c.seen = false;
  seen = false;
}

std::optional<int64_t> StepBackOrigin(const PaceTimes& times, int channel, int64_t t, int64_t clockMs) {
  const PaceTimes::Channel& c = times.channels[channel & 15];
  if (!c.seen) return std::nullopt;
  const int64_t interval = c.intervalMs > 0 ? c.intervalMs : kUnknownIntervalMs;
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

}  // namespace vidarc
