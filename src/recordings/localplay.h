#pragma once
// The local recordings services the shell, the display window and the
// decoding threads rely on. Until the local recordings subsystem is built
// these are inert stand-ins with the same names and members: the player never
// starts, the search window closes at once, the copy worker is never busy.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/decode/videohost.h"

namespace vidarc {

class CClockWnd;
class CVideoThread;

constexpr int kLocalPlayChannels = 16;

// What the local player and the local search window need of the main
// window: where the player's pictures go and the decoder it uses.
class ILocalPlayOwner {
 public:
  virtual ~ILocalPlayOwner() = default;
  virtual IVideoDisplay* LocalDisplay() = 0;
  virtual HMODULE H264Library() const = 0;
};

// Playback command codes (also the player's state).
enum LocalPlayCode : int {
  LPLAY_STEP_BACK = 1,
  LPLAY_BACKWARD = 2,
  LPLAY_FORWARD = 3,
  LPLAY_PAUSE = 4,
  LPLAY_STEP_FORWARD = 7,
  LPLAY_SLOW_BACKWARD = 10,
  LPLAY_SLOW_FORWARD = 11,
};

// The local player engine.
class CLocalPlayThread {
 public:
  explicit CLocalPlayThread(ILocalPlayOwner* owner) : m_pOwner(owner) {}
  virtual ~CLocalPlayThread() = default;
  CLocalPlayThread(const CLocalPlayThread&) = delete;
  CLocalPlayThread& operator=(const CLocalPlayThread&) = delete;

  // Starts playback from the display window's play list; false when it
  // cannot start (the caller then destroys and deletes it).
  virtual bool Start() { return false; }
  virtual void Control(int code) { m_nState = code; }
  virtual int GetSpeed() const { return m_nSpeed; }
  // Stops the decoding and audio threads and puts the display back to live.
  virtual void Stop(bool keepSubBar) { (void)keepSubBar; }
  // Stops the player's own thread and returns once it has ended (bounded).
  virtual void DestroyWindow() {}

  ILocalPlayOwner* m_pOwner;
  int m_nState = 0;       // the last playback command applied
  int m_nSpeed = 0;
  int m_nSeekState = 0;   // 1 pressed, 2 moving, 3 seek requested
  int32_t m_nStartTime = 0;   // local time value of the opened recordings' start
  int32_t m_nSeekTarget = 0;  // local time value
  uint8_t m_byRefresh = 0;    // show the current frame again on the new panes
  CClockWnd* m_pClock = nullptr;
  CVideoThread* m_pVideoThread[kLocalPlayChannels] = {};
};

// One entry of the list of recordings chosen for local playback, made by the
// local search window's panels and freed by the main window.
struct LocalPlayEntry {
  LocalPlayEntry* pNext = nullptr;
};

// The main window's list of local playback entries.
class CLocalPlayList {
 public:
  CLocalPlayList() = default;
  ~CLocalPlayList() { Clear(); }
  CLocalPlayList(const CLocalPlayList&) = delete;
  CLocalPlayList& operator=(const CLocalPlayList&) = delete;

  // Takes ownership of a heap entry and appends it.
  void Append(LocalPlayEntry* e) {
    e->pNext = nullptr;
    if (m_pTail) m_pTail->pNext = e; else m_pHead = e;
    m_pTail = e;
    ++m_nCount;
  }
  // Deletes every entry and empties the list.
  void Clear() {
    for (LocalPlayEntry* e = m_pHead; e;) {
      LocalPlayEntry* next = e->pNext;
      delete e;
      e = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
  }
  LocalPlayEntry* Head() const { return m_pHead; }
  int Count() const { return m_nCount; }

 private:
  LocalPlayEntry* m_pHead = nullptr;
  LocalPlayEntry* m_pTail = nullptr;
  int m_nCount = 0;
};

// A recording chosen for copying to removable media (first byte 1 when
// chosen); the main window holds up to kBackupEntrySlots of them.
struct BackupEntry {
  uint8_t chosen = 0;
};
constexpr size_t kBackupEntrySlots = 100000;

// The removable-media copy worker.
class CUsbBackupThread {
 public:
  virtual ~CUsbBackupThread() = default;
  std::atomic<uint8_t> m_byStop{0};  // set to 1 to ask the worker to stop
  std::atomic<int> m_nBusy{0};       // non-zero while the worker works
};

// The local search window (modal, run by LSearch; in player mode opened by
// itself at start).
class CLocalSearchDlg {
 public:
  CLocalSearchDlg(ILocalPlayOwner* owner, uint8_t alpha) : m_pOwner(owner), m_byAlpha(alpha) {}
  virtual ~CLocalSearchDlg() = default;
  // Dialog result: 1 OK, 2 cancel.
  virtual int DoModal() { return 2; }
  ILocalPlayOwner* m_pOwner;
  uint8_t m_byAlpha;
};

}  // namespace vidarc
