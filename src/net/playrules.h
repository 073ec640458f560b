#pragma once
// The rules of remote playback as plain functions over plain values: the
// recorder's speed codes, the pacing of frames by their time stamps, the
// check that finds the frame a resumed playback starts from, the commands a
// playback button sends, the frame credits and the bodies of the requests.
// The connection's remote player gathers the inputs and does what these
// answer; tests check them as tables.
#include <array>
#include <cstdint>
#include <vector>

#include "net/protocol.h"

namespace vidarc {

// Operator commands of remote (and local) playback.
enum PlayCommand : int {
  kPlayStepBack = 1,
  kPlayBackward = 2,
  kPlayForward = 3,
  kPlayPause = 4,
  kPlayStepForward = 7,
};

// Playing (frames are queued), paused (frames are dropped), resuming
// (frames are dropped until the one to resume from arrives).
enum PlayState : int { kPlayPlaying = 0, kPlayPaused = 1, kPlayResuming = 2 };

// Which way a resume goes against the last direction.
enum ResumeDirection : int { kResumeSame = 0, kResumeForward = 1, kResumeBackward = 2 };

// Frame credits (PLAY_CH_SET): at the start and after backward or forward,
// every so many frames in continuous play, after a single step.
constexpr uint32_t kCreditStart = 93;
constexpr uint32_t kCreditRun = 48;
constexpr uint32_t kCreditStep = 1;

// The pacing step of a speed code (bits 0-5 of PLAY_DATA's command word):
// 1 is normal forward speed, 2..6 faster forward, -2..-6 backward, 0 any
// other code.
int SpeedStepOf(int speedCode);
// The step the display window shows: 0 in step mode; a negative step one
// nearer zero (backward at normal speed shows -1).
int PlayStepShown(int speedStep, bool stepMode);
// The speed code that gives a pacing step (the recorder's side); 10 for 0.
int SpeedCodeOf(int step);

// The pacing of one frame. Times in milliseconds of the recorder's clock
// (FrameTimeMs of frameinfo.h);
// `prevDelay` is the delay the previous frame had, kept for steps with no
// rule of their own (0 and -1).
int64_t PaceDelayMs(int step, int64_t frameMs, int64_t startMs, int64_t prevDelay);
// Whether the clock restarts at a frame that has waited `waitedMs` and is
// late by `lateMs` when its wait ended.
inline bool PaceClockRestarts(int64_t waitedMs, int64_t lateMs) { return waitedMs > 3000 || lateMs >= 1000; }

// What the resume check does with one frame while resuming.
struct ResumeAction {
  bool resume = false;        // back to playing
  bool newSegment = false;    // the next queued frame starts a new serial
  bool stepAfter = false;     // a single step follows (pause, step, channels, credit 1)
  bool stepForward = false;   // that step goes forward (else back)
  bool askAgain = false;      // PLAY_CH_SET channel count, countdown restarts
};
// F: the frame's time, E: the last shown frame's time (ms); mode: the last
// command; countdown: frames still expected after the resume credit (after
// this frame's decrement).
ResumeAction CheckResume(int direction, int mode, int64_t frameMs, int64_t lastMs, int countdown);

// The direction a command resumes in after the last one, and whether the
// next frame starts a new segment.
struct DirectionChange {
  int direction = kResumeSame;
  bool newSegment = false;
};
DirectionChange DirectionFor(int command, int lastMode);

// What a playback button sends, by the command and whether playback is
// paused.
enum class PlaySend : uint8_t {
  kPause,          // PLAY_PAUSE
  kPrevStep,       // PLAY_PREV_STEP
  kNextStep,       // PLAY_NEXT_STEP
  kChannels,       // PLAY_CH_CHANGE with the channels
  kBackward,       // PLAY_BACKWARD without payload
  kForward,        // PLAY_FORWARD without payload
  kBackwardFrom,   // PLAY_BACKWARD with the resume body, 1 s after the clock
  kForwardFrom,    // PLAY_FORWARD with the resume body at the clock
  kCreditOne,      // PLAY_CH_SET 1
  kCreditStart,    // PLAY_CH_SET 93
  kCreditChannels, // PLAY_CH_SET channel count (and the countdown)
};
struct ControlPlan {
  std::vector<PlaySend> sends;
  int newState = -1;     // the play state after it (-1: unchanged)
  bool stepMode = false;
  bool zeroStep = false;   // the pacing step becomes 0
  bool clearCode = false;  // the current speed code becomes 0 (the next frame sets the step)
  bool forgetCode = false; // the previous speed code becomes -1
  bool muteAudio = false;  // the audio thread pauses and drops what it holds
  bool known = false;      // a command that does something
  // The looks of backward, forward and pause (-1: unchanged).
  int lookBackward = -1, lookForward = -1, lookPause = -1;
};
ControlPlan PlanControl(int command, bool paused);

// Which playback buttons do something now.
struct PlayButtonFacts {
  int displayMode = 0;      // 1 live, 2 remote playback, 3 local playback
  bool remoteOn = false;    // remote playback runs
  bool stepMode = false;    // remote: single-step or pause mode
  int playMode = 0;         // remote: the last command
  bool localPlayer = false; // local: a player exists
  int localState = 0;       // local: the player's last command code
};
// The command a button (340-343, 346) gives now, 0 for none.
int PlayButtonCommand(int buttonId, const PlayButtonFacts& f);

// What a local player command does to the looks: backward, forward and
// pause among the playback buttons, the sub-toolbar's slow buttons (1 on,
// 0 off, -1 unchanged), and whether the display is repainted a little later
// (the player stops: its last pictures stay).
struct LocalControlLooks {
  bool known = false;
  int lookBackward = -1, lookForward = -1, lookPause = -1;
  int slowBack = -1, slowForward = -1;
  bool repaint = false;
};
LocalControlLooks PlanLocalControl(int code);
// The speed a local player's panes mark, from its state (its last command
// code) and speed word: the slow codes themselves, a forward speed 1-6, a
// backward speed (-2 and below) one up, else 0.
int LocalSpeedMark(int state, int speed);

// The 24-byte body that goes with a resume: the channels, the start time.
std::array<uint8_t, 24> ResumeBody(uint32_t channels, uint32_t time);
// The 16-byte body of RPLAY_FORWARD_MODE / RPLAY_BACKWARD_MODE: the event's
// two ids as received, the play time, the event kind.
std::array<uint8_t, 16> SegmentJumpBody(const uint8_t id1[4], const uint8_t id2[4], uint32_t time, uint8_t kind);

}  // namespace vidarc
