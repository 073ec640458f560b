#include "net/playpacer.h"

#include <chrono>
#include <thread>

#include "net/playrules.h"

namespace vidarc {

namespace {

class SteadyPlayClock : public IRemotePlayClock {
 public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepOneMs() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

}  // namespace

IRemotePlayClock& SystemPlayClock() {
  static SteadyPlayClock clock;
  return clock;
}

CPlayPacer::CPlayPacer(const INetLink& link, const CPlayProgress& progress)
    : m_link(link), m_progress(progress), m_clock(&SystemPlayClock()) {}

void CPlayPacer::Reset() {
  m_bRestartClock = true;
  m_paceStartMs = m_paceStartTick = m_paceDelay = 0;
}

void CPlayPacer::Begin(int64_t t) {
  if (m_bRestartClock.exchange(false)) {
    m_paceStartMs = t - 100;
    m_paceStartTick = m_clock->NowMs();
    // A delay kept from before the command measured the old clock: a step
    // that keeps the last delay (the recorder pacing the first backward
    // speed) would otherwise hold its first frame that long.
    m_paceDelay = 0;
  }
}

void CPlayPacer::Pace(int64_t t) {
  const int step = m_progress.SpeedStep();
  m_paceDelay = PaceDelayMs(step, t, m_paceStartMs, m_paceDelay);
  const int64_t begin = m_clock->NowMs();
  int64_t now = begin;
  // Re-read every millisecond: a new step, step mode or stop ends the wait
  // and leaves the clock as it is. A frame far ahead of the clock waits no
  // longer than the restart allows (the clock then restarts at it), so a
  // wrong time stamp cannot hold the receive thread.
  while (now - m_paceStartTick < m_paceDelay && !PaceClockRestarts(now - begin, 0)) {
    if (m_link.IsReceiveStopping() || m_progress.SpeedStep() != step || m_progress.IsStepMode()) return;
    m_clock->SleepOneMs();
    now = m_clock->NowMs();
  }
  const int64_t late = (now - m_paceStartTick) - m_paceDelay;
  if (PaceClockRestarts(now - begin, late)) {
    m_paceStartMs = t;
    m_paceStartTick = now;
    m_paceDelay = 0;
  }
}

}  // namespace vidarc
