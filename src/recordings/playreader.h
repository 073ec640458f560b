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
// one comes, owns the player's state and speed, and moves the play list's
// cursor.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recordings/framerule.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/playpace.h"
#include "recordings/playstream.h"
#include "recordings/readahead.h"
#include "recordings/recset.h"

namespace vidarc {

// The node being played: its set (opened once per file) and the record the
// reader stands at.
struct PlayCursor {
  std::map<std::string, std::unique_ptr<CRecSet>> sets;
  CRecSet* set = nullptr;
  const RecSegment* seg = nullptr;
  PlayNode* node = nullptr;
  uint32_t pos = 0;      // the record to read next
  bool atEnd = false;    // forward: no record left; backward: none before
  bool opened = false;
  RecStop stop;          // what opening a set asks between its stretches

  // Opens the node's set (once) and segment; false when it cannot be read.
  bool Open(PlayNode* n);
  // The same for any node, the cursor left where it is.
  bool SetOf(const PlayNode* n, CRecSet** set, const RecSegment** seg);
  uint32_t LastFrame() const;
};

class CLocalPlayThread::Reader {
 public:
  // Records a run-up looks back over at most for the channels' key frames.
  static constexpr size_t kRunUpRecords = 16384;

  explicit Reader(CLocalPlayThread& player);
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
  // A record read at the position: its header and frame information, and
  // the record after it the way the reader goes.
  struct Record {
    FrameRecordHeader h;
    FrameInfo fi{};
    uint32_t at = 0;
    uint32_t following = 0;
    bool more = false;
  };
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

  // ---- Read the next record ----
  bool ReadHeader(FrameRecordHeader* h);
  // False when the turn is over (nothing readable, or a frame to pass over).
  bool ReadRecord(bool forward, Record* rec);
  // The record's data into `m_data`; false (the node ends there) when it
  // cannot be read.
  bool ReadData(Record& rec);

  // Where the record at `at` of the node being played lies in recorded
  // order (nodes in play order, records by offset).
  uint64_t PlaceOf(uint32_t at) const;

  // ---- The frame rule ----
  // The facts the rule judges a frame by (`decodable` as its decoder
  // stands, or stood when it was sent ahead).
  FrameFacts FactsOf(const FrameInfo& fi, uint32_t at, int state, int speed, bool forward, bool decodable) const;
  void RunUpFrame(Record& rec, int state, int speed);
  // A frame read from the file now.
  void FileFrame(Record& rec, int state, int speed, bool forward);
  // Waits while the channel's decoder has its fill of frames; false when
  // a command or the stop came first.
  bool WaitForDecoder(int channel);

  // ---- Show a frame ----
  void NameFrame(const FrameRecordHeader& h, FrameInfo& fi) const;
  int MarkOf(const FrameRecordHeader& h) const;
  // The stream serial a frame at `at` goes with as it is sent (the record
  // after it going forward at `next`); whether its decoder can show it.
  bool Stamp(FrameInfo& fi, uint32_t at, uint32_t next);
  void Announce(const FrameInfo& fi);
  bool Shown(const FrameInfo& fi, const std::function<int()>& mark, int speed);
  // Shows the frame read into `m_data` (its decoder decodes it now).
  void ShowRead(Record& rec, int state, int speed, bool forward);
  void StartSound(int state, int speed, int64_t frameMs, uint32_t at);
  // What every shown frame notes: its pane's place, the step, the count
  // of key frames passed over.
  void NoteShown(int channel, uint32_t at, int state);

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

  CLocalPlayThread& m_p;
  IPlayClock& m_clock;
  PlayCursor m_cur;
  std::vector<uint8_t> m_data;
  CReadAhead m_ahead;
  const bool m_aheadSink;

  // The three facts: whether the pacing re-bases on the next frame shown
  // (m_pace); whether the decoders' stream restarts at the next frame sent,
  // and the channels whose decoders wait for a key frame (m_stream).
  CLocalPacer m_pace;
  CDecoderStream m_stream;
  int64_t m_shownMs = 0;  // the time of the frame shown last
  uint16_t m_stepMask = 0;
  // Where each channel's picture shown last lies (PlaceOf; 0: none since the
  // last seek): a step shows a channel's frames after it going forward and
  // before it going back, wherever the reader stood.
  uint64_t m_shownAt[16] = {};
  int m_skip[16] = {};
  int m_lastVideoMask = -1;
  bool m_firstOpening = true;
  bool m_needOpen = true;
  // What the commands left: a seek to take (its target), whether the
  // operator holds the position slider; whether a seek runs now.
  std::optional<int32_t> m_seekTo;
  bool m_sliderHeld = false;
  bool m_seeking = false;
  // A seek into the gap after a segment: the segment's last frame, which
  // the next step shows (0: none).
  uint32_t m_gapLast = 0;
  // The step that shows it runs the decoders up to it, each shown channel
  // from the key frame its last frame before the gap is decoded from: the
  // run's last record (PlaceOf; 0: no run), whether it was reached, and
  // each channel's first and last frame to queue (0: none).
  uint64_t m_runUpTo = 0;
  bool m_runUpReached = false;
  uint64_t m_runFrom[16] = {};
  uint64_t m_runLast[16] = {};
};

}  // namespace vidarc
