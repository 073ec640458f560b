#pragma once
// The local recordings services the shell, the display window and the
// decoding threads rely on: the local player engine. The copy worker lives
// in usbbackup.h.
#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/netowner.h"
#include "net/recformat.h"
#include "recordings/localsound.h"
#include "recordings/readahead.h"
#include "recordings/usbbackup.h"
#include "util/frameinfo.h"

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

// The player's millisecond tick and its waits. A wait ends at the tick or
// as soon as `interrupt` holds; Wake makes waiting threads look at their
// condition again (a command changed). Tests give a clock whose waits jump
// its time.
class IPlayClock {
 public:
  virtual ~IPlayClock() = default;
  virtual int64_t Now() = 0;
  virtual void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) = 0;
  virtual void Wake() = 0;
};
// The steady clock, waits on a condition variable (no polling).
std::unique_ptr<IPlayClock> MakeSteadyPlayClock();

// Where the player's output goes. The reader threads call every method;
// implementations post what touches a window.
class ILocalPlaySink {
 public:
  virtual ~ILocalPlaySink() = default;
  // One frame for the decoding thread of info.channel; `codec` from the
  // frame record's tag.
  virtual void QueueFrame(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec) = 0;
  // Frames waiting in a channel's decoding queue.
  virtual int QueuedFrames(int channel) = 0;
  // The channels whose panes are shown.
  virtual uint16_t ShownMask() = 0;
  // The playback clock's time (recorder seconds).
  virtual void PlayTime(int32_t t) = 0;
  // The position slider: its range (0 to range) and position.
  virtual void SliderRange(int32_t range) = 0;
  virtual void SliderPos(int32_t pos) = 0;
  // A node with this video mask opens after a full reset (the layout).
  virtual void NodeOpened(uint16_t videoMask) = 0;
  // A pane's watermark mark: -1 none shown, 0 no mark, 1 whole, 2 changed.
  virtual void WatermarkMark(int channel, int mark) = 0;
  virtual bool WatermarkOn() = 0;
  // The reader paused by itself (an end, a step done, a changed picture):
  // the buttons take the pause looks.
  virtual void ReaderPaused() = 0;
  // The reader ended by itself (a node that cannot be read).
  virtual void ReaderEnded() = 0;
  // Sound: a sink for the selected channel's blocks (null: no sound
  // device), and that channel (-1 none; the player may choose another).
  virtual std::unique_ptr<ILiveAudioSink> MakeAudioOutput() = 0;
  virtual int AudioChannel() = 0;
  virtual void SetAudioChannel(int channel) = 0;
};

class CPlayList;
struct PlayNode;

// The local player engine: a reader thread walks the play list forward or
// backward, chooses the frames to show at the speed, paces them by their
// recorded time and queues them; a second reader plays the sound at normal
// forward speed.
//
// Threads: the user-interface thread calls Start, Control, GetSpeed, the
// slider members, Stop and DestroyWindow. The state words are atomic: the
// user-interface thread writes them, the reader reads them on every turn
// and in every wait (Control wakes the waits). The reader alone moves the
// play list's cursor and reads the files; the sound reader
// (CLocalSoundReader) opens the set on its own.
class CLocalPlayThread {
 public:
  static constexpr int kMaxQueued = 10;   // frames a channel's decoder may have queued
  static constexpr int kGapMs = 3000;     // a longer wait re-bases the pacing

  explicit CLocalPlayThread(ILocalPlayOwner* owner);
  virtual ~CLocalPlayThread();
  CLocalPlayThread(const CLocalPlayThread&) = delete;
  CLocalPlayThread& operator=(const CLocalPlayThread&) = delete;

  // What it plays and where its output goes (before Start); a null clock
  // is the steady one.
  void SetPlayList(CPlayList* list) { m_pList = list; }
  void SetSink(ILocalPlaySink* sink) { m_pSink = sink; }
  // With an ahead sink (set before Start) the reader decodes ahead at
  // normal speed; the other frames still go to the sink.
  void SetAheadSink(IAheadSink* sink) { m_pAheadSink = sink; }
  void SetClock(IPlayClock* clock);

  // Starts the reader on the play list's cursor (state forward, speed 0:
  // Control(3) starts the play); false without a list, a node or a sink.
  virtual bool Start();
  virtual void Control(int code);
  // The speed its panes mark (LocalSpeedMark of its state and speed).
  virtual int GetSpeed() const;
  // The position slider: pressed, moved, released at `pos` (seconds from
  // the range start).
  void SliderPressed() { m_nSeekState = 1; }
  void SliderMoved() { m_nSeekState = 2; }
  void SliderReleased(int32_t pos);
  // A seek to a recorder second (what a slider release asks).
  void SeekTo(int32_t target);
  // The shown channels changed while paused: the reader shows the pictures
  // of the second it stands at again, from its key frame, on every shown
  // pane, and pauses again. Nothing while not paused.
  void RefreshPaused();
  // The panes shown changed under a paused player: it re-bases and shows
  // its current frame again on its next turn.
  void RefreshPanes() { m_byRefresh = 1; }
  // Stops both readers (bounded) and tells the sink.
  virtual void Stop(bool keepSubBar);
  // Stops the reader thread and returns once it has ended.
  virtual void DestroyWindow();

  bool ReaderRunning() const { return m_bRunning.load(); }
  bool AudioRunning() const { return m_sound.Running(); }
  int32_t RangeStart() const { return m_nStartTime.load(); }
  int32_t RangeEnd() const { return m_nRangeEnd.load(); }
  int64_t VideoTimeMs() const { return m_videoTime.load(); }
  uint32_t FramesRead() const { return m_nReads.load(); }
  // The channels with sound in the node being played (0: none, or the
  // node has no sound).
  uint16_t NodeAudioMask() const { return m_nNodeAudio.load(); }
  // The node being played (the play list's cursor as the reader last
  // opened it). The list outlives the player: the user-interface thread
  // frees it only after Stop, so the node may be read until then.
  const PlayNode* CurrentNode() const { return m_pCurNode.load(); }

  ILocalPlayOwner* m_pOwner;
  std::atomic<int> m_nState{0};       // the command being carried out
  std::atomic<int> m_nSpeed{0};
  std::atomic<int> m_nSeekState{0};   // 1 pressed, 2 moving, 3 seek requested, 4 running
  std::atomic<int32_t> m_nStartTime{0};   // the slider range's start (recorder seconds)
  std::atomic<int32_t> m_nSeekTarget{0};
  std::atomic<uint8_t> m_byRefresh{0};    // re-base with restart: show the current frame again
  CClockWnd* m_pClock = nullptr;
  CVideoThread* m_pVideoThread[kLocalPlayChannels] = {};

 private:
  class Reader;  // the picture reader's steps (playreader.h)
  void PlayLoop();
  void StopAudio() { m_sound.Stop(); }
  void Wake();
  bool Interrupted(int speed) const;

  CPlayList* m_pList = nullptr;
  ILocalPlaySink* m_pSink = nullptr;
  IAheadSink* m_pAheadSink = nullptr;
  IPlayClock* m_pClockSource = nullptr;
  std::unique_ptr<IPlayClock> m_ownClock;

  std::thread m_reader;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRunning{false};
  std::atomic<int32_t> m_nRangeEnd{0};
  std::atomic<uint8_t> m_byClockRebase{1};
  std::atomic<int64_t> m_videoTime{0};
  std::atomic<uint32_t> m_nReads{0};
  std::atomic<uint16_t> m_nNodeAudio{0};
  std::atomic<const PlayNode*> m_pCurNode{nullptr};
  std::atomic<uint8_t> m_byRefreshPaused{0};
  std::atomic<int32_t> m_nShownSecond{0};  // the second of the last frame queued
  // The decoders' stream serial (reader only): a new one at each re-base
  // with restart that breaks the stream, copied into every frame sent.
  uint32_t m_nSerial = 0;

  CLocalSoundReader m_sound{{&m_nState, &m_nSpeed, &m_bStop, &m_videoTime}};
};

}  // namespace vidarc
