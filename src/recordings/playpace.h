#pragma once
// The local player's pacing, kept apart from its threads so that it is
// checked on tables of times: when each frame is due at the speed
// (CLocalPacer), and the rule for a recorder clock that was set back while it
// recorded, going forward at normal and slow speed.
//
// Each frame waits for its recorded time counted from an origin (a frame
// time and the tick that stands for it). A time that goes back would leave
// the frames after it behind that origin, shown as fast as they are read
// until the lag was made up; instead such a frame re-bases the pacing, as
// a wait over a gap does going the other way, so that the stretch before
// the step and the stretch after it both play at their recorded pace.
#include <cstdint>
#include <optional>

namespace vidarc {

// What the pacing knows of the frames shown going forward: each channel's
// last time and frame interval, and the last step between two frames shown.
struct PaceTimes {
  struct Channel {
    bool seen = false;
    int64_t lastMs = 0;      // its last frame's time
    int64_t intervalMs = 0;  // the step before it (0: not known)
  };
  Channel channels[16];
  int64_t lastMs = 0;   // the last frame shown, of any channel
  int64_t stepMs = 0;   // the last step forward between two frames shown (0: none)
  bool seen = false;

  // From a re-base on: the times are counted anew; the intervals and the
  // step stay (they are the recording's).
  void Forget();
};

// The interval taken where the frames have not shown one yet.
constexpr int64_t kUnknownIntervalMs = 100;
// Steps longer than this are gaps, not a frame interval.
constexpr int64_t kLongestIntervalMs = 3000;

// A frame of `channel` at `t` (ms), while the pacing clock stands at
// `clockMs` (the frame time due now), re-bases the pacing when its time is
// earlier than the channel's last frame by more than the channel's frame
// interval (its clock went back; the channels' frames may interleave a
// little out of order, a channel's own never do) and the pacing clock is
// past it by more than that interval too (the channels that step back after
// the first keep to the clock it re-based). Then the answer is the new
// origin (a frame time) for the tick at which the frame's wait begins: it
// is shown for one step between frames, as in its stretch; else none.
std::optional<int64_t> StepBackOrigin(const PaceTimes& times, int channel, int64_t t, int64_t clockMs);

// Notes a frame shown: the channel's time and interval, the step since the
// frame before (a step forward no longer than a gap counts).
void NoteFrameTime(PaceTimes& times, int channel, int64_t t);

// A wait longer than this (a gap in the recording) ends, and the pacing
// re-bases on the frame that waited.
constexpr int64_t kLongestWaitMs = 3000;

// When each frame is due: a frame at `t` (ms) begins its wait at a tick
// (Begin), and is due once the ticks since the origin's reach its recorded
// distance from the origin at the speed (state 10 and 11 double it; speeds
// 2 to 6 and -3 to -6 shorten it), or once it has waited kLongestWaitMs.
// A re-base puts the origin 100 ms before the frame it happens at, the way
// play goes, so that the picture shown before it stays a moment.
class CLocalPacer {
 public:
  // The next frame that begins a wait re-bases the pacing.
  void Rebase() { m_rebase = true; }
  // A frame at `t` of `channel` begins its wait at `now` in `state` at
  // `speed` (LocalPlayCode; states that show no frames at their time take
  // only a re-base).
  void Begin(int64_t t, int channel, int state, int speed, int64_t now);
  // Whether it is due at `now` (a wait over a gap ends and re-bases on it).
  bool Due(int64_t t, int64_t now);
  // The tick its wait ends at, at the latest.
  int64_t WakeAt() const;

 private:
  bool m_rebase = true;
  int64_t m_origin = 0, m_originTick = 0, m_delta = 0, m_waitStart = 0;
  PaceTimes m_times;  // the frames shown going forward, since the last re-base
};

}  // namespace vidarc
