#pragma once
// Where a remote playback stands, as any thread reads it: whether it is on,
// the last playback command, the recorder's speed (its code and step), the
// step mode, the play state (playing, paused, resuming), the playback
// clock's time, the stream serial and whether a new segment starts.
//
// Threads: the remote player alone writes them, on the user-interface
// thread (its commands) and on the receive thread (its handlers, and its
// frames' path CPlayFrames); any thread reads. Every member is an atomic.
#include <atomic>
#include <cstdint>

namespace vidarc {

class CPlayProgress {
 public:
  bool IsOn() const { return m_bOn.load(); }
  int PlayMode() const { return m_nPlayMode.load(); }
  int SpeedStep() const { return m_nSpeedStep.load(); }
  int SpeedCode() const { return m_nSpeedCode.load(); }
  bool IsStepMode() const { return m_bStepMode.load(); }
  int State() const { return m_nPlayState.load(); }
  uint32_t PlayTime() const { return m_nPlayTime.load(); }
  // The step the display window shows (0 in step mode).
  int PlayStep() const;
  bool IsNewSegment() const { return m_bNewSegment.load(); }
  void StartNewSegment() { m_bNewSegment = true; }
  uint32_t Serial() const { return m_nPlaySerial.load(); }

 private:
  friend class CRemotePlayer;
  friend class CPlayFrames;
  friend struct CScreenNetTestAccess;

  std::atomic<bool> m_bOn{false};
  std::atomic<uint32_t> m_nPlaySerial{0};
  std::atomic<int> m_nPlayMode{0};
  std::atomic<int> m_nSpeedStep{0};
  std::atomic<int> m_nSpeedCode{0};
  std::atomic<bool> m_bNewSegment{false};
  std::atomic<int> m_nPlayState{0};
  std::atomic<bool> m_bStepMode{false};
  std::atomic<uint32_t> m_nPlayTime{0};
};

}  // namespace vidarc
