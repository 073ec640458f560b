#pragma once
// The local recordings services the shell, the display window and the
// decoding threads rely on: the local player engine. The copy worker lives
// in usbbackup.h.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/decode/videohost.h"
#include "net/netowner.h"
#include "net/recformat.h"
#include "recordings/localsound.h"
#include "recordings/playclock.h"
#include "recordings/playcommand.h"
#include "recordings/playfacts.h"
#include "recordings/playpace.h"
#include "recordings/playreader.h"
#include "recordings/playsink.h"
#include "recordings/readahead.h"
#include "recordings/usbbackup.h"
#include "util/frameinfo.h"

namespace vidarc {

// What the local player and the local search window need of the main
// window: where the player's pictures go and the decoder it uses.
class ILocalPlayOwner {
 public:
  virtual ~ILocalPlayOwner() = default;
  virtual IVideoDisplay* LocalDisplay() = 0;
  virtual HMODULE H264Library() const = 0;
};

// The local player engine: a reader thread walks the play list forward or
// backward, chooses the frames to show at the speed, paces them by their
// recorded time and shows each when it is due; a second reader plays the
// sound at normal forward speed.
//
// Threads: the user-interface thread calls Start, the commands (Control,
// the slider's, SeekTo, RefreshPaused), Stop and DestroyWindow. A command
// goes into one record under a lock of its own (a newer one merging into
// it) and wakes the reader's waits; the picture reader (CPlayReader) takes
// the whole record at the start of its next turn. The player's state and
// speed are the reader's alone: it changes them as it takes a command or
// pauses by itself, tells each change to the sink and keeps them where
// others read them (CPlayFacts). The reader alone moves the play list's
// cursor and reads the files; the sound reader (CLocalSoundReader) opens
// the set on its own and follows the state, the speed and the time of the
// picture shown last, as the player tells them (ISoundLead).
class CLocalPlayThread : private IPlayerCommands, private ISoundLead {
 public:
  static constexpr int kMaxQueued = CPlayReader::kMaxQueued;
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
  int State() const override { return m_facts.State(); }
  int Speed() const override { return m_facts.Speed(); }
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
  int32_t RangeStart() const { return m_facts.RangeStart(); }
  int32_t RangeEnd() const { return m_facts.RangeEnd(); }
  int64_t VideoTimeMs() const override { return m_facts.VideoTimeMs(); }
  uint32_t FramesRead() const { return m_facts.FramesRead(); }
  // The channels with sound in the node being played (0: none, or the
  // node has no sound).
  uint16_t NodeAudioMask() const { return m_facts.NodeAudio(); }
  // The node being played (the play list's cursor as the reader last
  // opened it). The list outlives the player: the user-interface thread
  // frees it only after Stop, so the node may be read until then.
  const PlayNode* CurrentNode() const { return m_facts.Node(); }

  ILocalPlayOwner* m_pOwner;

 private:
  void PlayLoop();
  void StopAudio() { m_sound.Stop(); }
  void Wake();
  // Puts a command into the record; `interrupt` ends the reader's waits.
  template <class Edit>
  void Post(Edit edit, bool interrupt);
  // IPlayerCommands (the picture reader): takes the record (false when it
  // is empty); whether the reader should leave a wait (the stop flag or a
  // command) or stop. ISoundLead's Stopping is the same stop.
  bool TakeCommand(PlayerCommand* out) override;
  bool Interrupted() const override { return m_bStop.load() || m_bCommand.load(); }
  bool Stopping() const override { return m_bStop.load(); }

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
  // Written by the reader alone (Start before it runs, Stop after it
  // ended).
  CPlayFacts m_facts;

  CLocalSoundReader m_sound{*this};
};

}  // namespace vidarc
