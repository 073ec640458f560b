/*
 * Implements the local player engine's user-interface side and the entry of its reader thread.
 * Start fills in a steady clock when none was set, resets the shared facts and runs PlayLoop on a
 * thread. Each command method edits the one pending PlayerCommand record under m_cmdLock through
 * Post, then wakes the clock so the reader's waits end. The reader takes that record whole through
 * TakeCommand. Stop and DestroyWindow set the stop flag, wake the reader and join it, so m_facts
 * may be written afterwards on the user-interface thread.
 */
#include "recordings/localplay.h"

#include "net/playrules.h"
#include "recordings/playlist.h"
#include "recordings/playreader.h"
#include "recordings/playwalk.h"

namespace vidarc {

CLocalPlayThread::CLocalPlayThread(ILocalPlayOwner* owner) : m_pOwner(owner) {}

CLocalPlayThread::~CLocalPlayThread() {
  // The picture reader is joined before the sound reader is stopped.
  DestroyWindow();
  StopAudio();
}

void CLocalPlayThread::SetClock(IPlayClock* clock) { m_pClockSource = clock; }

void CLocalPlayThread::Wake() {
  if (m_pClockSource) m_pClockSource->Wake();
}

bool CLocalPlayThread::Start() {
  // A thread still joinable, whether running or ended but not joined, blocks a second start;
  // DestroyWindow's join makes Start possible again.
  if (!m_pList || !m_pList->m_pPlayHead || !m_pSink || m_reader.joinable()) return false;
  if (!m_pClockSource) {
    // The clock made here is owned by m_ownClock, so it lives as long as the player.
    m_ownClock = MakeSteadyPlayClock();
    m_pClockSource = m_ownClock.get();
  }
  m_facts.SetState(LPLAY_FORWARD, 0);
  m_bStop = false;
  m_bRunning = true;
  m_facts.SetNode(m_pList->m_pPlayHead);
  m_reader = std::thread([this] { PlayLoop(); });
  return true;
}

template <class Edit>
void CLocalPlayThread::Post(Edit edit, bool interrupt) {
  {
    std::lock_guard<std::mutex> lock(m_cmdLock);
    edit(m_cmd);
    // The interrupt flag is set under the same lock as the edit, so TakeCommand cannot clear it
    // between the two; the wake comes after the lock is released.
    if (interrupt) m_bCommand = true;
  }
  Wake();
}

bool CLocalPlayThread::TakeCommand(PlayerCommand* out) {
  std::lock_guard<std::mutex> lock(m_cmdLock);
  // The flag is cleared even when the record is empty, so an interrupt that has been served does
  // not keep ending waits.
  m_bCommand = false;
  if (m_cmd.Empty()) return false;
  *out = m_cmd;
  // The record starts fresh, so the next Post merges into nothing old.
  m_cmd = PlayerCommand();
  return true;
}

void CLocalPlayThread::Control(int code) {
  Post(
      [&](PlayerCommand& cmd) {
        // On the command not taken yet, so that presses in a row count each.
        const int state = cmd.control.known ? cmd.control.state : m_facts.State();
        const int speed = cmd.control.known ? cmd.control.speed : m_facts.Speed();
        cmd.Merge(NextPlayerControl(state, speed, code));
      },
      true);
}

int CLocalPlayThread::GetSpeed() const { return LocalSpeedMark(m_facts.State(), m_facts.Speed()); }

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
        cmd.target = SecondAt(m_facts.RangeStart(), pos);
        const int state = cmd.control.known ? cmd.control.state : m_facts.State();
        const int speed = cmd.control.known ? cmd.control.speed : m_facts.Speed();
        // Whether the player is paused is judged on the pending command, else on the facts; a
        // paused player gets a step merged after the seek, and its direction is chosen by the
        // speed.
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
  // The reader calling this on itself skips the join, since a thread cannot join itself.
  if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

void CLocalPlayThread::Stop(bool keepSubBar) {
  (void)keepSubBar;
  StopAudio();
  DestroyWindow();
  // The reader has ended: its speed is no one else's now.
  m_facts.SetSpeed(0);
}

void CLocalPlayThread::PlayLoop() {
  // The reader holds references to these members, so they must outlive the thread; the
  // destructor's join ensures that.
  CPlayReader reader({*this, m_facts, *m_pList, *m_pSink, m_pAheadSink, *m_pClockSource, m_sound});
  reader.Run();
  // This is cleared before ReaderEnded is posted, so the receiver sees the reader as no longer
  // running.
  m_bRunning = false;
  // A reader that ends by itself (a node that cannot be read) says so; one
  // that was stopped leaves the rest to whoever stopped it.
  if (!m_bStop.load()) m_pSink->ReaderEnded();
}

}  // namespace vidarc
