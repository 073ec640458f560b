#pragma once
// The pacing of remote playback: each frame is handed on once its time
// stamp, counted from the frame the pacing clock last restarted at and
// scaled by the recorder's speed, has come on the clock. The clock restarts
// when a command asks for it, when a frame comes far too late, and when a
// wait would run on too long (a wrong time stamp cannot hold the receive
// thread). The rules are the plain functions of playrules.h.
//
// Threads: the receive thread paces and restarts the clock with the frames,
// and resets it as a playback starts; any thread asks for a restart (the
// user-interface thread's commands) through an atomic. The wait gives up as
// soon as the step or the step mode changes or the receive thread is asked
// to stop, and re-reads them every millisecond of its clock. The clock is
// set before the playback starts (tests give a fake one).
#include <atomic>
#include <cstdint>

#include "net/netlink.h"
#include "net/playprogress.h"

namespace vidarc {

// The clock the pacing waits on; tests give a fake one that moves only when
// waited on.
class IRemotePlayClock {
 public:
  virtual ~IRemotePlayClock() = default;
  virtual int64_t NowMs() = 0;
  // Lets about one millisecond pass.
  virtual void SleepOneMs() = 0;
};
// The steady clock of the machine.
IRemotePlayClock& SystemPlayClock();

class CPlayPacer {
 public:
  // `link` tells whether the receive thread is to stop; `progress` holds
  // the step and the step mode the wait follows.
  CPlayPacer(const INetLink& link, const CPlayProgress& progress);
  CPlayPacer(const CPlayPacer&) = delete;
  CPlayPacer& operator=(const CPlayPacer&) = delete;

  void SetClock(IRemotePlayClock* clock) { m_clock = clock ? clock : &SystemPlayClock(); }
  // The next frame restarts the clock (any thread).
  void Restart() { m_bRestartClock = true; }
  // A playback starts: the clock starts anew at its first frame.
  void Reset();
  // A frame at `frameMs` is about to be handed on: the clock restarts at it
  // if that was asked for.
  void Begin(int64_t frameMs);
  // Waits until the frame at `frameMs` is due.
  void Pace(int64_t frameMs);

 private:
  const INetLink& m_link;
  const CPlayProgress& m_progress;
  IRemotePlayClock* m_clock;
  std::atomic<bool> m_bRestartClock{false};
  // The pacing clock (receive thread only).
  int64_t m_paceStartMs = 0;
  int64_t m_paceStartTick = 0;
  int64_t m_paceDelay = 0;
};

}  // namespace vidarc
