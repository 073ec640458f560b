#pragma once
// The local player's rule for one frame, whatever brought it (read from the
// file now, or read and sent to its decoder ahead of its time): whether the
// state shows it, passes over it, or ends a step there. A rule over plain
// facts, so that both roads take the same answer and it is checked on a
// table.
#include <cstdint>

namespace vidarc {

struct FrameFacts {
  int state = 0;        // LocalPlayCode
  int speed = 0;
  bool key = false;
  // Its decoder can show it if it is sent now (a key frame, or the frame
  // goes on with the stream that decoder has).
  bool decodable = false;
  bool paneShown = false;  // its channel's pane is shown
  bool stepped = false;    // the step under way showed its channel already
  // At or behind the picture its pane shows, the way the step or play goes
  // (going back: at or after it).
  bool behind = false;
  // Key frames of its channel passed over since the last one shown (the
  // faster speeds show one in a few).
  int keysPassed = 0;
};

enum class FrameVerdict : uint8_t {
  kPass,      // not shown
  kPassKey,   // not shown, and counted among the key frames passed over
  kShow,
  kStepDone,  // the step is over: it rests before this frame
};

// A step shows one frame of each shown pane (key frames only going back),
// never one behind the picture the pane shows, never one its decoder cannot
// show, and ends at the next frame of a pane it showed. Play at normal and
// slow forward speed shows every frame; at the other speeds key frames only,
// at the fastest one in two to five, and reverse none at or after the
// picture shown.
FrameVerdict JudgeFrame(const FrameFacts& f);

// Of the key frames, speeds 3 to 6 (and -3 to -6) show one in 2 to 5.
int KeyDivisor(int speed);

// What the panes show, as the rule asks it of a frame: where each channel's
// picture shown last lies in recorded order (a place; 0: none since the
// last seek), the key frames of each channel passed over since, and the
// channels the step under way showed.
class CShownPanes {
 public:
  // The facts of a frame of `channel` at `place`, the way the play goes:
  // stepped, behind and keysPassed.
  void Fill(int channel, uint64_t place, bool forward, FrameFacts* f) const;
  // A frame of `channel` at `place` was shown (by a step, or not).
  void Shown(int channel, uint64_t place, bool step);
  void KeyPassed(int channel) { ++m_skip[channel & 15]; }
  // The step is over (or none runs): no channel was stepped.
  void StepOver() { m_stepMask = 0; }
  // A seek: no picture shown since.
  void Forget();
  // A full reset: the key frames passed over count anew.
  void ForgetKeys();

 private:
  uint64_t m_shownAt[16] = {};
  int m_skip[16] = {};
  uint16_t m_stepMask = 0;
};

}  // namespace vidarc
