#pragma once
// The local player's picture reader: the loop its thread runs, cut into the
// steps a turn goes through. A turn takes the operator's commands (one
// record: a state and speed, a seek, new panes while paused), sends frames
// ahead at normal speed, moves to the next or previous node at a node's
// end, reads the next record and hands it (or the frame sent ahead next) to
// the one frame rule (JudgeFrame); a frame to show waits until it is due
// and is then shown and announced.
//
// Three facts steer what is sent and when, each with its own name: the
// decoders' stream restarts (a new serial at the next frame sent that does
// not follow the last one), the pacing re-bases (at the next frame shown),
// and the channels whose decoders wait for a key frame (a step passes over
// what they cannot show).
//
// Threads: the player's reader thread alone makes and runs it; it takes the
// player's command record at the start of every turn and leaves a wait when
// one comes, owns the player's state and speed (CPlayFacts), and moves the
// play list's cursor.
#include <cstdint>
#include <functional>
#include <optional>

#include "recordings/framerule.h"
#include "recordings/localsound.h"
#include "recordings/playclock.h"
#include "recordings/playcommand.h"
#include "recordings/playcursor.h"
#include "recordings/playfacts.h"
#include "recordings/playlist.h"
#include "recordings/playpace.h"
#include "recordings/playrunup.h"
#include "recordings/playsink.h"
#include "recordings/playstream.h"
#include "recordings/readahead.h"

namespace vidarc {

// What the picture reader takes from its player: the operator's commands,
// and whether a wait is to end or the reader to stop.
class IPlayerCommands {
 public:
  virtual ~IPlayerCommands() = default;
  // Takes the commands not taken yet, as one record; false when there are
  // none.
  virtual bool TakeCommand(PlayerCommand* out) = 0;
  // A command came or the reader is to stop: a wait ends.
  virtual bool Interrupted() const = 0;
  virtual bool Stopping() const = 0;
};

class CPlayReader {
 public:
  // Frames a channel's decoder may have queued.
  static constexpr int kMaxQueued = 10;
  // Records a run-up looks back over at most for the channels' key frames.
  static constexpr size_t kRunUpRecords = 16384;

  // What it reads, where its output goes and whom it tells. `ahead`: a sink
  // that decodes ahead at normal speed (null: none).
  struct Parts {
    IPlayerCommands& player;
    CPlayFacts& facts;
    CPlayList& list;
    ILocalPlaySink& sink;
    IAheadSink* ahead;
    IPlayClock& clock;
    CLocalSoundReader& sound;
  };

  explicit CPlayReader(const Parts& parts);
  // Turns until the stop flag or a node that cannot be read; then gives up
  // what was sent ahead and stops the sound.
  void Run();

 private:
  // How a node is entered: continuing the node it comes from (across sets,
  // or the segment before within the recording going back), the next
  // segment of the same set going forward (its sound starts again), both
  // with the pacing and the layout kept; or anew (a full reset).
  enum class Entry { kContinued, kNextSegment, kReset };
  // What taking the commands left to do.
  enum class Taken { kGoOn, kTurnDone, kEnd };
  // What reading ahead one record gave.
  enum class Ahead { kRead, kEnd, kFull };

  // One turn; false when the reader ends.
  bool Turn();

  // ---- Take the commands ----
  Taken TakeControl();
  void Take(const PlayerCommand& cmd);
  // A state and speed with their flags (an operator's command, or the
  // reader's own pause); tells the sink when they change.
  void Apply(const PlayerControl& c);
  // A seek asked for: the cursor and the position at the target.
  bool Seek(int state);
  // The run-up a seek into a gap left for the next step forward; false
  // when a node it needs cannot be read.
  bool PrepareRunUp(int state);
  bool StartRunUp(uint32_t gapLast);

  // ---- Place the cursor ----
  void SetRange(const PlayNode* n);
  void FullReset(PlayNode* n);
  bool OpenNode(int state, Entry entry);
  bool MoveNode(int dir, int state);
  // At the node's end: the run-up done, the next node, or a pause.
  bool AtNodeEnd(int state, bool forward);
  void PauseHere();

  // ---- The frame rule ----
  // The facts the rule judges a frame by (`decodable` as its decoder
  // stands, or stood when it was sent ahead).
  FrameFacts FactsOf(const FrameInfo& fi, uint32_t at, int state, int speed, bool forward, bool decodable) const;
  void RunUpFrame(PlayRecord& rec, int state, int speed);
  // A frame read from the file now.
  void FileFrame(PlayRecord& rec, int state, int speed, bool forward);
  // Waits while the channel's decoder has its fill of frames; false when
  // a command or the stop came first.
  bool WaitForDecoder(int channel);

  // ---- Show a frame ----
  // The stream serial a frame at `at` goes with as it is sent (the record
  // after it going forward at `next`); whether its decoder can show it.
  bool Stamp(FrameInfo& fi, uint32_t at, uint32_t next);
  void Announce(const FrameInfo& fi);
  bool Shown(const FrameInfo& fi, const std::function<int()>& mark, int speed);
  // Shows the frame the cursor read (its decoder decodes it now).
  void ShowRead(PlayRecord& rec, int state, int speed, bool forward);
  void StartSound(int state, int speed, int64_t frameMs, uint32_t at);

  // ---- Send frames ahead (normal speed) ----
  bool SendAhead(int state, int speed);
  Ahead ReadAhead();
  bool Refill(int state, int speed, int64_t shownMs, bool* full = nullptr);
  void ShowAhead(const CReadAhead::Frame& f, int state, int speed);
  void DropAhead();
  void TakeAhead(int state, int speed);

  // ---- Pace ----
  // Waits until the frame at `t` is due at the speed (topping the frames
  // sent ahead up meanwhile when `refill`); false when a command or the
  // stop came first.
  bool Due(int64_t t, int channel, int state, int speed, bool refill);

  const Parts m_parts;
  PlayCursor m_cur;
  CReadAhead m_ahead;

  // The three facts: whether the pacing re-bases on the next frame shown
  // (m_pace); whether the decoders' stream restarts at the next frame sent,
  // and the channels whose decoders wait for a key frame (m_stream).
  CLocalPacer m_pace;
  CDecoderStream m_stream;
  // What each pane shows: a step shows a channel's frames after its
  // picture going forward and before it going back, wherever the reader
  // stood.
  CShownPanes m_panes;
  // A seek into the gap after a segment and the step that shows its last
  // frame.
  CGapRunUp m_runUp;
  int64_t m_shownMs = 0;  // the time of the frame shown last
  int m_lastVideoMask = -1;
  bool m_firstOpening = true;
  bool m_needOpen = true;
  // What the commands left: a seek to take (its target), whether the
  // operator holds the position slider; whether a seek runs now.
  std::optional<int32_t> m_seekTo;
  bool m_sliderHeld = false;
  bool m_seeking = false;
};

}  // namespace vidarc
