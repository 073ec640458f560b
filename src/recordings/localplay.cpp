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

CLocalPlayThread::CLocalPlayThread(ILocalPlayOwner* owner) : m_pOwner(owner) {}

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

template <class Edit>
void CLocalPlayThread::Post(Edit edit, bool interrupt) {
  {
    std::lock_guard<std::mutex> lock(m_cmdLock);
    edit(m_cmd);
    if (interrupt) m_bCommand = true;
  }
  Wake();
}

bool CLocalPlayThread::TakeCommand(PlayerCommand* out) {
  std::lock_guard<std::mutex> lock(m_cmdLock);
  m_bCommand = false;
  if (m_cmd.Empty()) return false;
  *out = m_cmd;
  m_cmd = PlayerCommand();
  return true;
}

void CLocalPlayThread::Control(int code) {
  Post(
      [&](PlayerCommand& cmd) {
        // On the command not taken yet, so that presses in a row count each.
        const int state = cmd.control.known ? cmd.control.state : m_nState.load();
        const int speed = cmd.control.known ? cmd.control.speed : m_nSpeed.load();
        cmd.Merge(NextPlayerControl(state, speed, code));
      },
      true);
}

int CLocalPlayThread::GetSpeed() const { return LocalSpeedMark(m_nState.load(), m_nSpeed.load()); }

void CLocalPlayThread::SliderPressed() {
  // Only what the reader announces changes: its waits go on.
  Post(
      [](PlayerCommand& cmd) {
        cmd.sliderChanged = true;
        cmd.sliderHeld = true;
      },
      false);
}

void CLocalPlayThread::SliderReleased(int32_t pos) {
  Post(
      [&](PlayerCommand& cmd) {
        cmd.sliderChanged = true;
        cmd.sliderHeld = false;
        cmd.seek = true;
        cmd.target = SecondAt(m_nStartTime.load(), pos);
        const int state = cmd.control.known ? cmd.control.state : m_nState.load();
        const int speed = cmd.control.known ? cmd.control.speed : m_nSpeed.load();
        if (state == LPLAY_PAUSE)
          cmd.Merge(NextPlayerControl(state, speed, speed == 7 ? LPLAY_STEP_FORWARD : LPLAY_STEP_BACK));
      },
      true);
}

void CLocalPlayThread::RefreshPaused() {
  Post([](PlayerCommand& cmd) { cmd.refreshPaused = true; }, true);
}

void CLocalPlayThread::SeekTo(int32_t target) {
  Post(
      [&](PlayerCommand& cmd) {
        cmd.seek = true;
        cmd.target = target;
      },
      true);
}

void CLocalPlayThread::DestroyWindow() {
  m_bStop = true;
  Wake();
  if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

void CLocalPlayThread::Stop(bool keepSubBar) {
  (void)keepSubBar;
  StopAudio();
  DestroyWindow();
  // The reader has ended: its speed is no one else's now.
  m_nSpeed = 0;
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
