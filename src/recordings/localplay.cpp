#include "recordings/localplay.h"

#include <algorithm>
#include <condition_variable>

#include "net/playrules.h"
#include "recordings/playlist.h"
#include "recordings/playreader.h"
#include "recordings/playwalk.h"

namespace vidarc {

namespace {

class CSteadyPlayClock : public IPlayClock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(tick));
    while (!interrupt() && std::chrono::steady_clock::now() < until) {
      // Control wakes the wait; the bounded step covers a command that
      // came between the check and the wait.
      m_cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cv.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
};

}  // namespace

std::unique_ptr<IPlayClock> MakeSteadyPlayClock() { return std::make_unique<CSteadyPlayClock>(); }

CLocalPlayThread::CLocalPlayThread(ILocalPlayOwner* owner) : m_pOwner(owner) {
  // The first frame re-bases the pacing (clock flag); nothing is to be
  // shown again yet.
  m_byRefresh = 0;
  m_byClockRebase = 1;
}

CLocalPlayThread::~CLocalPlayThread() {
  DestroyWindow();
  StopAudio();
}

void CLocalPlayThread::SetClock(IPlayClock* clock) { m_pClockSource = clock; }

void CLocalPlayThread::Wake() {
  if (m_pClockSource) m_pClockSource->Wake();
}

bool CLocalPlayThread::Start() {
  if (!m_pList || !m_pList->m_pPlayHead || !m_pSink || m_reader.joinable()) return false;
  if (!m_pClockSource) {
    m_ownClock = MakeSteadyPlayClock();
    m_pClockSource = m_ownClock.get();
  }
  m_nState = LPLAY_FORWARD;
  m_nSpeed = 0;
  m_bStop = false;
  m_bRunning = true;
  m_pCurNode = m_pList->m_pPlayHead;
  m_reader = std::thread([this] { PlayLoop(); });
  return true;
}

void CLocalPlayThread::Control(int code) {
  const int state = m_nState.load();
  const int speed = m_nSpeed.load();
  switch (code) {
    case LPLAY_STEP_BACK:
    case LPLAY_STEP_FORWARD:
      m_nState = code;
      break;
    case LPLAY_BACKWARD:
      m_nState = code;
      m_nSpeed = (speed >= 0 || speed == -6) ? -2 : speed - 1;
      m_byClockRebase = 1;
      break;
    case LPLAY_FORWARD:
      m_nState = code;
      m_nSpeed = (speed >= 1 && speed <= 5) ? speed + 1 : 1;
      m_byRefresh = 1;
      break;
    case LPLAY_PAUSE: {
      const bool fromReverse = state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD;
      const bool fromForward = state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD;
      m_nState = code;
      if (fromReverse) m_nSpeed = 0;
      else if (fromForward) m_nSpeed = 7;
      m_byClockRebase = 1;
      // Slow forward showed every frame: the decoders' stream goes on, so a
      // step after the pause shows the very next frame.
      if (fromReverse || (state == LPLAY_FORWARD && speed >= 2 && speed <= 6)) m_byRefresh = 1;
      break;
    }
    case LPLAY_SLOW_BACKWARD:
    case LPLAY_SLOW_FORWARD:
      m_nState = code;
      m_nSpeed = code;
      m_byRefresh = 1;
      break;
    default:
      return;
  }
  if (code != LPLAY_FORWARD || m_nSpeed.load() > 1) StopAudio();
  Wake();
}

int CLocalPlayThread::GetSpeed() const { return LocalSpeedMark(m_nState.load(), m_nSpeed.load()); }

void CLocalPlayThread::SliderReleased(int32_t pos) {
  m_nSeekTarget = SecondAt(m_nStartTime.load(), pos);
  m_nSeekState = 3;
  if (m_nState.load() == LPLAY_PAUSE) Control(m_nSpeed.load() == 7 ? LPLAY_STEP_FORWARD : LPLAY_STEP_BACK);
  Wake();
}

void CLocalPlayThread::RefreshPaused() {
  if (m_nState.load() != LPLAY_PAUSE) return;
  m_byRefreshPaused = 1;
  Wake();
}

void CLocalPlayThread::SeekTo(int32_t target) {
  m_nSeekTarget = target;
  m_nSeekState = 3;
  Wake();
}

bool CLocalPlayThread::Interrupted(int speed) const {
  const int state = m_nState.load();
  return m_bStop.load() || m_nSpeed.load() != speed || state == LPLAY_STEP_BACK || state == LPLAY_PAUSE ||
         state == LPLAY_STEP_FORWARD || m_nSeekState.load() == 3;
}

void CLocalPlayThread::DestroyWindow() {
  m_bStop = true;
  Wake();
  if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

void CLocalPlayThread::Stop(bool keepSubBar) {
  (void)keepSubBar;
  m_nSpeed = 0;
  StopAudio();
  DestroyWindow();
}

// ---- The picture reader (playreader.cpp) ----

void CLocalPlayThread::PlayLoop() {
  Reader reader(*this);
  reader.Run();
  m_bRunning = false;
  // A reader that ends by itself (a node that cannot be read) says so; one
  // that was stopped leaves the rest to whoever stopped it.
  if (!m_bStop.load()) m_pSink->ReaderEnded();
}

}  // namespace vidarc
