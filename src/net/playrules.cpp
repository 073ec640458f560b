/*
 * Pure functions that turn speed codes, frame times, commands and button states into the decisions
 * remote and local playback act on, and that pack the resume and segment-jump bodies. Nothing here
 * keeps state. kSpeedTable maps codes and pacing steps both ways, and the remote player feeds
 * DirectionFor's direction into CheckResume.
 */
#include "net/playrules.h"

#include <cstring>

#include "util/bytes.h"

namespace vidarc {

namespace {

struct SpeedRow {
  int code;
  int step;
};
// The recorder's speed codes: 4-9 backward from fastest to normal, 11-16
// forward from normal to fastest.
constexpr SpeedRow kSpeedTable[] = {
    {4, -6}, {5, -5}, {6, -4}, {7, -3}, {8, -2}, {9, -1},
    {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6},
};

}  // namespace

// Codes outside the table, such as 10 or 17, give step 0.
int SpeedStepOf(int speedCode) {
  for (const SpeedRow& r : kSpeedTable)
    if (r.code == speedCode) return r.step;
  return 0;
}

// Step 0 and steps outside -6..6 find no row and give code 10.
int SpeedCodeOf(int step) {
  for (const SpeedRow& r : kSpeedTable)
    if (r.step == step) return r.code;
  return 10;
}

int PlayStepShown(int speedStep, bool stepMode) {
  if (stepMode) return 0;
  if (speedStep > 0) return speedStep;
  // Backward steps move one nearer zero: -1 shows 0, and -3 shows -2.
  if (speedStep < 0) return speedStep + 1;
  return 0;
}

int64_t PaceDelayMs(int step, int64_t frameMs, int64_t startMs, int64_t prevDelay) {
  const int64_t ahead = frameMs - startMs, back = startMs - frameMs;
  switch (step) {
    case 1: return ahead;
    // Each faster step shifts the gap further: step 2 with frameMs 5000 and startMs 3000 gives
    // 2000 >> 1 = 1000 ms.
    case 2: return ahead >> 1;
    case 3: return ahead >> 2;
    case 4: return ahead >> 4;
    case 5: return ahead >> 6;
    case 6: return ahead >> 8;
    case -2: return back;
    case -3: return back >> 2;
    case -4: return back >> 4;
    case -5: return back >> 6;
    case -6: return back >> 8;
    // Steps 0 and -1, and any other value, repeat the previous frame's delay.
    default: return prevDelay;
  }
}

ResumeAction CheckResume(int direction, int mode, int64_t f, int64_t e, int countdown) {
  ResumeAction a;
  auto resume = [&](bool newSegment, bool step, bool forward) {
    a.resume = true;
    a.newSegment = newSegment;
    a.stepAfter = step;
    a.stepForward = forward;
  };
  switch (direction) {
    case kResumeForward:
      // A forward resume ends at a frame at or after the last shown one and always starts a new
      // segment; a single step follows only in step-forward mode.
      if (f >= e) resume(true, mode == kPlayStepForward, true);
      else a.askAgain = mode == kPlayStepForward && countdown <= 0;
      return a;
    case kResumeBackward:
      if (f <= e) resume(true, mode == kPlayStepBack, false);
      else a.askAgain = mode == kPlayStepBack && countdown <= 0;
      return a;
    default:
      // In the same direction, forward modes resume at f >= e but start a new segment only when f
      // > e, so f = e = 2000 continues the old one.
      if (mode == kPlayForward || mode == kPlayStepForward) {
        if (f >= e) resume(f > e, mode == kPlayStepForward, true);
      } else {
        // Backward modes keep waiting while the frame is later than the last shown one, and resume
        // without a new segment once it is not.
        if (f > e) a.askAgain = mode == kPlayStepBack && countdown <= 0;
        else resume(false, mode == kPlayStepBack, false);
      }
      return a;
  }
}

DirectionChange DirectionFor(int command, int lastMode) {
  DirectionChange d;
  switch (command) {
    case kPlayStepBack:
    case kPlayBackward:
      // A backward command always starts a new segment, and it resumes backward only after a
      // forward mode.
      d.direction = (lastMode == kPlayForward || lastMode == kPlayStepForward) ? kResumeBackward : kResumeSame;
      d.newSegment = true;
      break;
    case kPlayForward:
    case kPlayStepForward:
      if (lastMode == kPlayStepBack || lastMode == kPlayBackward) {
        d.direction = kResumeForward;
        d.newSegment = true;
      }
      break;
    default:
      break;
  }
  return d;
}

ControlPlan PlanControl(int command, bool paused) {
  using S = PlaySend;
  ControlPlan p;
  p.known = true;
  switch (command) {
    case kPlayStepBack:
      // When paused, a backward-from and a credit of the channel count go out and the state
      // becomes resuming; when running, pause, one step back, the channels and a credit of one go
      // out.
      if (paused) {
        p.sends = {S::kBackwardFrom, S::kCreditChannels};
        p.newState = kPlayResuming;
      } else {
        p.sends = {S::kPause, S::kPrevStep, S::kChannels, S::kCreditOne};
        p.zeroStep = p.clearCode = true;
      }
      p.stepMode = true;
      p.muteAudio = true;
      break;
    case kPlayBackward:
      if (paused) {
        p.sends = {S::kBackwardFrom, S::kCreditStart};
        p.newState = kPlayResuming;
      } else {
        p.sends = {S::kBackward, S::kCreditStart};
        p.newState = kPlayPlaying;
        p.clearCode = true;
      }
      p.muteAudio = true;
      p.lookBackward = 1, p.lookForward = 0, p.lookPause = 0;
      break;
    case kPlayForward:
      if (paused) {
        p.sends = {S::kPause, S::kForwardFrom, S::kCreditStart};
        p.newState = kPlayResuming;
      } else {
        p.sends = {S::kForward, S::kCreditStart};
        p.newState = kPlayPlaying;
        p.clearCode = true;
      }
      p.lookBackward = 0, p.lookForward = 1, p.lookPause = 0;
      break;
    case kPlayPause:
      p.sends = {S::kPause};
      p.newState = kPlayPaused;
      p.stepMode = true;
      p.muteAudio = true;
      p.zeroStep = p.clearCode = p.forgetCode = true;
      p.lookBackward = 0, p.lookForward = 0, p.lookPause = 1;
      break;
    case kPlayStepForward:
      if (paused) {
        p.sends = {S::kForwardFrom, S::kCreditOne};
        p.newState = kPlayResuming;
      } else {
        p.sends = {S::kPause, S::kNextStep, S::kChannels, S::kCreditOne};
      }
      p.stepMode = true;
      p.muteAudio = true;
      p.zeroStep = p.clearCode = true;
      break;
    default:
      p.known = false;
      break;
  }
  return p;
}

LocalControlLooks PlanLocalControl(int code) {
  LocalControlLooks l;
  switch (code) {
    case kPlayStepBack:
    case kPlayStepForward:
      l.known = true;
      break;
    case kPlayBackward:
      l = {true, 1, 0, 0, 0, 0, false};
      break;
    case kPlayForward:
      l = {true, 0, 1, 0, 0, 0, false};
      break;
    case kPlayPause:
      l = {true, 0, 0, 1, 0, 0, false};
      break;
    case 10:
      l = {true, 0, 0, 0, 1, 0, false};
      break;
    case 11:
      l = {true, 0, 0, 0, 0, 1, false};
      break;
    default:
      return l;
  }
  // Only backward and forward leave repaint off; the steps, pause and the slow codes 10 and 11 set
  // it.
  l.repaint = code != kPlayBackward && code != kPlayForward;
  return l;
}

int LocalSpeedMark(int state, int speed) {
  if (state == 10 || state == 11) return state;
  if (speed >= 1 && speed <= 6) return speed;
  // A backward speed moves one up: -2 gives -1 and -1 gives 0, while 0 and speeds above 6 give 0.
  if (speed < 0) return speed + 1;
  return 0;
}

int PlayButtonCommand(int id, const PlayButtonFacts& f) {
  const int command = id == 340 ? kPlayStepBack
                      : id == 341 ? kPlayBackward
                      : id == 342 ? kPlayForward
                      : id == 343 ? kPlayPause
                      : id == 346 ? kPlayStepForward
                                  : 0;
  if (command == 0) return 0;
  // In remote playback, the step buttons need step mode, forward needs running or step mode, pause
  // needs running outside step mode, and backward always works.
  if (f.displayMode == 2) {
    if (!f.remoteOn) return 0;
    const bool running = f.playMode == kPlayBackward || f.playMode == kPlayForward;
    switch (command) {
      case kPlayStepBack:
      case kPlayStepForward: return f.stepMode ? command : 0;
      case kPlayBackward: return command;
      case kPlayForward: return (running || f.stepMode) ? command : 0;
      case kPlayPause: return (!f.stepMode && running) ? command : 0;
    }
  } else if (f.displayMode == 3) {
    if (!f.localPlayer) return 0;
    const int s = f.localState;
    switch (command) {
      case kPlayStepBack:
      // In local playback, the steps work only while paused, and pause only from states 2, 3, 10
      // or 11.
      case kPlayStepForward: return s == kPlayPause ? command : 0;
      case kPlayBackward:
      case kPlayForward: return command;
      case kPlayPause: return (s == 2 || s == 3 || s == 10 || s == 11) ? command : 0;
    }
  }
  return 0;
}

std::array<uint8_t, 24> ResumeBody(uint32_t channels, uint32_t time) {
  std::array<uint8_t, 24> b{};
  PutBE32(b.data(), channels);
  // The channels go in bytes 0-3 and the time in bytes 16-19, each through PutBE32; every other
  // byte stays zero.
  PutBE32(b.data() + 16, time);
  return b;
}

std::array<uint8_t, 16> SegmentJumpBody(const uint8_t id1[4], const uint8_t id2[4], uint32_t time, uint8_t kind) {
  std::array<uint8_t, 16> b{};
  // The ids are copied unconverted, the time goes in bytes 8-11 and the kind in byte 12, and bytes
  // 13-15 stay zero.
  std::memcpy(b.data(), id1, 4);
  std::memcpy(b.data() + 4, id2, 4);
  PutBE32(b.data() + 8, time);
  b[12] = kind;
  return b;
}

}  // namespace vidarc
