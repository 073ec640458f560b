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
#include "recordings/playcommand.h"
#include "recordings/playpace.h"
#include "recordings/readahead.h"
#include "recordings/usbbackup.h"
#include "util/frameinfo.h"

#include "media/decode/videohost.h"

namespace vidarc {

// What the local player and the local search window need of the main
// window: where the player's pictures go and the decoder it uses.
class ILocalPlayOwner {
 public:
  virtual ~ILocalPlayOwner() = default;
  virtual IVideoDisplay* LocalDisplay() = 0;
  virtual HMODULE H264Library() const = 0;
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
  // The player's state and speed, told with each change, whoever asked
  // for it (an operator's command the reader took, or the reader itself).
  virtual void PlayerState(int state, int speed) = 0;
  // The reader paused by itself (an end, a step done, a changed picture),
  // after telling the state.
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
// recorded time and shows each when it is due; a second reader plays the
// sound at normal forward speed.
//
// Threads: the user-interface thread calls Start, the commands (Control,
// the slider's, SeekTo, RefreshPaused), Stop and DestroyWindow. A command
// goes into one record under a lock of its own (a newer one merging into
// it) and wakes the reader's waits; the reader takes the whole record at
// the start of its next turn. The player's state and speed are the
// reader's alone: it changes them as it takes a command or pauses by
// itself, and tells each change to the sink; others may read them. The
// reader alone moves the play list's cursor and reads the files; the sound
// reader (CLocalSoundReader) opens the set on its own and follows the
// state, the speed and the time of the picture shown last.
class CLocalPlayThread {
 public:
  static constexpr int kMaxQueued = 10;   // frames a channel's decoder may have queued
  static constexpr int kGapMs = int(kLongestWaitMs);  // a longer wait re-bases the pacing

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
  // A command code (LocalPlayCode; others change nothing), for the reader's
  // next turn: it builds on the command not taken yet, else on the state.
  virtual void Control(int code);
  // The state and speed as the reader last set them.
  int State() const { return m_nState.load(); }
  int Speed() const { return m_nSpeed.load(); }
  // The speed its panes mark (LocalSpeedMark of its state and speed).
  virtual int GetSpeed() const;
  // The position slider: pressed and moved (the frames shown leave it
  // where the operator holds it), released at `pos` (seconds from the
  // range start): a seek there, which a paused player shows with a step
  // the way it last went.
  void SliderPressed();
  void SliderMoved() { SliderPressed(); }
  void SliderReleased(int32_t pos);
  // A seek to a recorder second (what a slider release asks).
  void SeekTo(int32_t target);
  // The shown channels changed while paused: the reader shows the pictures
  // of the second it stands at again, from its key frame, on every shown
  // pane, and pauses again. Nothing while not paused.
  void RefreshPaused();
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

 private:
  class Reader;  // the picture reader's steps (playreader.h)
  void PlayLoop();
  void StopAudio() { m_sound.Stop(); }
  void Wake();
  // Puts a command into the record; `interrupt` ends the reader's waits.
  template <class Edit>
  void Post(Edit edit, bool interrupt);
  // The reader's side: takes the record (false when it is empty).
  bool TakeCommand(PlayerCommand* out);
  // Whether the reader should leave a wait: the stop flag or a command.
  bool Interrupted() const { return m_bStop.load() || m_bCommand.load(); }

  CPlayList* m_pList = nullptr;
  ILocalPlaySink* m_pSink = nullptr;
  IAheadSink* m_pAheadSink = nullptr;
  IPlayClock* m_pClockSource = nullptr;
  std::unique_ptr<IPlayClock> m_ownClock;

  std::thread m_reader;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRunning{false};
  // The commands not taken yet (under m_cmdLock), and whether one of them
  // is to end the reader's waits.
  std::mutex m_cmdLock;
  PlayerCommand m_cmd;
  std::atomic<bool> m_bCommand{false};
  // Written by the reader alone (Start before it runs).
  std::atomic<int> m_nState{0};   // the command being carried out
  std::atomic<int> m_nSpeed{0};
  std::atomic<int32_t> m_nStartTime{0};   // the slider range's start (recorder seconds)
  std::atomic<int32_t> m_nRangeEnd{0};
  std::atomic<int64_t> m_videoTime{0};
  std::atomic<uint32_t> m_nReads{0};
  std::atomic<uint16_t> m_nNodeAudio{0};
  std::atomic<const PlayNode*> m_pCurNode{nullptr};

  CLocalSoundReader m_sound{{&m_nState, &m_nSpeed, &m_bStop, &m_videoTime}};
};

}  // namespace vidarc
