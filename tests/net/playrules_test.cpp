// The rules of remote playback as tables: speed codes, the step shown,
// pacing per step, the resume check, the commands each button sends, which
// buttons act, and the request bodies.
#include <gtest/gtest.h>

#include "net/playrules.h"

using namespace vidarc;

namespace {

// Speed codes 4 through 16 map to steps -6 through 6, with code 10 as step 0, so code 13 gives 13
// - 10 = 3. Codes outside that range (0, 3, 17, 63) give step 0. The loop then checks that
// SpeedCodeOf undoes SpeedStepOf for every nonzero step.
TEST(PlayRules, SpeedCodeToStep) {
  const std::pair<int, int> table[] = {{4, -6}, {5, -5}, {6, -4}, {7, -3}, {8, -2}, {9, -1}, {10, 0},
                                       {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}, {0, 0},
                                       {3, 0},  {17, 0}, {63, 0}};
  for (auto [code, step] : table) EXPECT_EQ(SpeedStepOf(code), step) << code;
  for (int step = -6; step <= 6; ++step)
    if (step != 0) EXPECT_EQ(SpeedStepOf(SpeedCodeOf(step)), step) << step;
}

// Step mode shows 0 whatever the step. Otherwise a positive step is shown as it is and a negative
// one is shown one closer to zero, so -2 shows -1, -1 shows 0 and -6 shows -5.
TEST(PlayRules, StepShown) {
  struct Case {
    int step;
    bool stepMode;
    int shown;
  };
  const Case cases[] = {{3, true, 0}, {0, false, 0}, {-2, false, -1}, {3, false, 3},
                        {1, false, 1}, {-1, false, 0}, {-6, false, -5}, {6, false, 6}};
  for (const Case& c : cases) EXPECT_EQ(PlayStepShown(c.step, c.stepMode), c.shown) << c.step << c.stepMode;
}

// The forward delays are the 4096 ms gap divided by 1, 2, 4, 16, 64 and 256 for steps 1 to 6, so
// step 4 gives 4096 / 16 = 256. Backward step -k gets the delay of forward step k - 1, so step -2
// matches step 1. The last argument, 77, is the previous frame's delay.
TEST(PlayRules, PaceDelayPerStep) {
  // 4096 ms after the start forward, or before it backward.
  const int64_t start = 1000000, ahead = start + 4096, back = start - 4096;
  const std::pair<int, int64_t> forward[] = {{1, 4096}, {2, 2048}, {3, 1024}, {4, 256}, {5, 64}, {6, 16}};
  for (auto [step, delay] : forward) EXPECT_EQ(PaceDelayMs(step, ahead, start, 77), delay) << step;
  const std::pair<int, int64_t> backward[] = {{-2, 4096}, {-3, 1024}, {-4, 256}, {-5, 64}, {-6, 16}};
  for (auto [step, delay] : backward) EXPECT_EQ(PaceDelayMs(step, back, start, 77), delay) << step;
  // Steps 0 and -1 keep the previous frame's delay.
  EXPECT_EQ(PaceDelayMs(0, ahead, start, 77), 77);
  EXPECT_EQ(PaceDelayMs(-1, back, start, 77), 77);
}

// The three rows bracket the edges: 3000 with 999 does not restart, 3001 in the first argument
// does, and 1000 in the second does even with the first at 0.
TEST(PlayRules, ClockRestarts) {
  EXPECT_FALSE(PaceClockRestarts(3000, 999));
  EXPECT_TRUE(PaceClockRestarts(3001, 0));
  EXPECT_TRUE(PaceClockRestarts(0, 1000));
}

// Each row gives the resume direction, the play mode, the times F and E and a countdown, then the
// expected action. In these rows forward resumes when F >= E and backward when F <= E. Modes 7 and
// 1 also step after resuming, in the direction of play, and they ask again only once the countdown
// is at 0 or below. In the same direction forward, a new segment starts only when F > E, not at F
// == E.
TEST(PlayRules, ResumeCheck) {
  struct Case {
    int direction, mode;
    int64_t f, e;
    int countdown;
    bool resume, newSegment, step, forward, ask;
  };
  const Case cases[] = {
      // Resuming forward after going backward.
      {kResumeForward, 7, 200, 100, 5, true, true, true, true, false},
      {kResumeForward, 3, 100, 100, 5, true, true, false, true, false},
      {kResumeForward, 7, 50, 100, 0, false, false, false, false, true},
      {kResumeForward, 7, 50, 100, 1, false, false, false, false, false},
      {kResumeForward, 3, 50, 100, 0, false, false, false, false, false},
      // Resuming backward after going forward.
      {kResumeBackward, 1, 100, 100, 5, true, true, true, false, false},
      {kResumeBackward, 2, 50, 100, 5, true, true, false, false, false},
      {kResumeBackward, 1, 150, 100, -1, false, false, false, false, true},
      {kResumeBackward, 2, 150, 100, 0, false, false, false, false, false},
      // The same direction, forward.
      {kResumeSame, 3, 50, 100, 0, false, false, false, false, false},
      {kResumeSame, 7, 100, 100, 0, true, false, true, true, false},
      {kResumeSame, 3, 150, 100, 0, true, true, false, true, false},
      // The same direction, backward.
      {kResumeSame, 1, 150, 100, 0, false, false, false, false, true},
      {kResumeSame, 2, 150, 100, 0, false, false, false, false, false},
      {kResumeSame, 1, 100, 100, 3, true, false, true, false, false},
      {kResumeSame, 2, 50, 100, 3, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    const ResumeAction a = CheckResume(c.direction, c.mode, c.f, c.e, c.countdown);
    SCOPED_TRACE(testing::Message() << c.direction << "/" << c.mode << " F " << c.f << " E " << c.e);
    EXPECT_EQ(a.resume, c.resume);
    EXPECT_EQ(a.newSegment, c.newSegment);
    EXPECT_EQ(a.stepAfter, c.step);
    // stepForward is only checked on rows where a step follows; the other rows leave it
    // unconstrained.
    if (c.step) EXPECT_EQ(a.stepForward, c.forward);
    EXPECT_EQ(a.askAgain, c.ask);
  }
}

// Commands 1 and 2 go backward and 3 and 7 go forward. Switching from the other side gives that
// direction and a new segment. Repeating 2 still starts a new segment, while repeating 3 or 7, or
// pausing with 4 after 3, keeps the segment.
TEST(PlayRules, DirectionOfACommand) {
  struct Case {
    int command, last, direction;
    bool newSegment;
  };
  const Case cases[] = {{1, 3, kResumeBackward, true}, {2, 7, kResumeBackward, true}, {2, 2, kResumeSame, true},
                        {3, 1, kResumeForward, true},  {7, 2, kResumeForward, true},  {3, 3, kResumeSame, false},
                        {7, 7, kResumeSame, false},    {4, 3, kResumeSame, false}};
  for (const Case& c : cases) {
    const DirectionChange d = DirectionFor(c.command, c.last);
    EXPECT_EQ(d.direction, c.direction) << c.command << "/" << c.last;
    EXPECT_EQ(d.newSegment, c.newSegment) << c.command << "/" << c.last;
  }
}

// PlanControl turns a command and the paused flag into the messages to send, in order, together
// with the state to enter and whether step mode follows. From pause, commands 1, 2, 3 and 7 all
// enter kPlayResuming. While running, 2 and 3 play at once, and 1 and 7 pause first and then send
// a single step credited with one, with newState -1.
TEST(PlayRules, WhatEachCommandSends) {
  using S = PlaySend;
  struct Case {
    int command;
    bool paused;
    std::vector<S> sends;
    int state;
    bool stepMode;
  };
  const Case cases[] = {
      {1, true, {S::kBackwardFrom, S::kCreditChannels}, kPlayResuming, true},
      {1, false, {S::kPause, S::kPrevStep, S::kChannels, S::kCreditOne}, -1, true},
      {2, true, {S::kBackwardFrom, S::kCreditStart}, kPlayResuming, false},
      {2, false, {S::kBackward, S::kCreditStart}, kPlayPlaying, false},
      {3, true, {S::kPause, S::kForwardFrom, S::kCreditStart}, kPlayResuming, false},
      {3, false, {S::kForward, S::kCreditStart}, kPlayPlaying, false},
      {4, false, {S::kPause}, kPlayPaused, true},
      {7, true, {S::kForwardFrom, S::kCreditOne}, kPlayResuming, true},
      {7, false, {S::kPause, S::kNextStep, S::kChannels, S::kCreditOne}, -1, true},
  };
  for (const Case& c : cases) {
    const ControlPlan p = PlanControl(c.command, c.paused);
    SCOPED_TRACE(testing::Message() << c.command << (c.paused ? " paused" : ""));
    EXPECT_TRUE(p.known);
    EXPECT_EQ(p.sends, c.sends);
    EXPECT_EQ(p.newState, c.state);
    EXPECT_EQ(p.stepMode, c.stepMode);
  }
  // Each plan lights one button through its look field: pause, forward or backward gets 1 in these
  // three cases. Only 1, 2, 3, 4 and 7 are known among the codes tried.
  EXPECT_EQ(PlanControl(4, false).lookPause, 1);
  EXPECT_EQ(PlanControl(3, false).lookForward, 1);
  EXPECT_EQ(PlanControl(2, true).lookBackward, 1);
  for (int other : {0, 5, 6, 8}) EXPECT_FALSE(PlanControl(other, false).known) << other;
}

// Display mode 2 is remote play, 3 is a local player and 1 is live. Buttons 340 to 346 map to
// commands 1, 2, 3, 4 and 7, and 0 means the button does nothing; 344 gets no command.
TEST(PlayRules, ButtonsByModeAndState) {
  struct Case {
    int button;
    PlayButtonFacts f;
    int command;
  };
  auto remote = [](bool step, int mode) {
    PlayButtonFacts f;
    f.displayMode = 2, f.remoteOn = true, f.stepMode = step, f.playMode = mode;
    return f;
  };
  auto local = [](int state) {
    PlayButtonFacts f;
    f.displayMode = 3, f.localPlayer = true, f.localState = state;
    return f;
  };
  PlayButtonFacts live;
  live.displayMode = 1;
  PlayButtonFacts remoteOff = remote(false, 3);
  remoteOff.remoteOn = false;
  // In remote play, 343 acts only outside step mode and not after mode 7, 342 not after mode 1,
  // and 346 not after mode 2. When remote play is off, 341 gives nothing. A local player decides
  // by its state instead: 340 acts in state 4 but not in state 3, and 343 acts in state 11 but not
  // in state 4.
  const Case cases[] = {
      // Remote: step back only in step mode (not while playing forward).
      {340, remote(false, 3), 0},
      {340, remote(true, 4), 1},
      {341, remote(false, 3), 2},
      {342, remote(false, 3), 3},
      {342, remote(true, 7), 3},
      {342, remote(false, 1), 0},
      {343, remote(false, 3), 4},
      {343, remote(true, 3), 0},
      {343, remote(false, 7), 0},
      {346, remote(true, 7), 7},
      {346, remote(false, 2), 0},
      {341, remoteOff, 0},
      // Local by the player's state.
      {340, local(4), 1},
      {340, local(3), 0},
      {341, local(3), 2},
      {342, local(4), 3},
      {343, local(11), 4},
      {343, local(4), 0},
      {346, local(4), 7},
      // Live: none of them.
      {340, live, 0},
      {342, live, 0},
      {346, live, 0},
      {344, remote(false, 3), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayButtonCommand(c.button, c.f), c.command)
        << c.button << " mode " << c.f.displayMode << " step " << c.f.stepMode << " last " << c.f.playMode
        << " local " << c.f.localState;
}

// Codes 1 and 7 leave every look at -1 and repaint, and the unknown codes 5 and 0 also leave -1
// everywhere but without a repaint. Code 2 or 3 lights backward or forward without a repaint,
// while 4, 10 and 11 light pause or a slow look and repaint.
TEST(PlayRules, LocalCommandLooks) {
  struct Case {
    int code;
    bool known;
    int backward, forward, pause, slowBack, slowForward;
    bool repaint;
  };
  const Case cases[] = {
      {1, true, -1, -1, -1, -1, -1, true},  {2, true, 1, 0, 0, 0, 0, false}, {3, true, 0, 1, 0, 0, 0, false},
      {4, true, 0, 0, 1, 0, 0, true},       {7, true, -1, -1, -1, -1, -1, true},
      {10, true, 0, 0, 0, 1, 0, true},      {11, true, 0, 0, 0, 0, 1, true},
      {5, false, -1, -1, -1, -1, -1, false}, {0, false, -1, -1, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    const LocalControlLooks l = PlanLocalControl(c.code);
    EXPECT_EQ(l.known, c.known) << c.code;
    EXPECT_EQ(l.lookBackward, c.backward) << c.code;
    EXPECT_EQ(l.lookForward, c.forward) << c.code;
    EXPECT_EQ(l.lookPause, c.pause) << c.code;
    EXPECT_EQ(l.slowBack, c.slowBack) << c.code;
    EXPECT_EQ(l.slowForward, c.slowForward) << c.code;
    EXPECT_EQ(l.repaint, c.repaint) << c.code;
  }
}

// The speed the panes of a local player mark: the slow codes, a forward
// speed, a backward speed one up, nothing while paused or stepping.
TEST(PlayRules, LocalSpeedMarkByStateAndSpeed) {
  // In state 3, speeds 1 to 6 keep their value and 0 or 7 give 0. State 2 moves -2 to -1 and -6 to
  // -5. States 4, 7 and 1 give 0, and 10 and 11 keep their own code.
  struct Case {
    int state, speed, mark;
  };
  const Case cases[] = {
      {3, 1, 1},   {3, 6, 6},   {3, 0, 0},   {3, 7, 0},   {2, -2, -1}, {2, -6, -5},
      {4, 7, 0},   {4, 0, 0},   {7, 0, 0},   {1, 0, 0},   {10, 10, 10}, {11, 11, 11},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocalSpeedMark(c.state, c.speed), c.mark) << "state " << c.state << " speed " << c.speed;
}

// ResumeBody is 24 bytes: its first argument big-endian in bytes 0 to 3, its second in bytes 16 to
// 19, and zeros elsewhere. SegmentJumpBody is 16 bytes: the two 4-byte ids copied in order, the
// third argument big-endian in bytes 8 to 11, then the last argument in byte 12 with bytes 13 to
// 15 zero.
TEST(PlayRules, Bodies) {
  const auto resume = ResumeBody(0x0000000F, 0x4A000001);
  const uint8_t expectResume[24] = {0, 0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4A, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(0, memcmp(resume.data(), expectResume, 24));
  const uint8_t id1[4] = {1, 2, 3, 4}, id2[4] = {0xA, 0xB, 0xC, 0xD};
  const auto jump = SegmentJumpBody(id1, id2, 0x49B1D52F, 2);
  const uint8_t expectJump[16] = {1, 2, 3, 4, 0xA, 0xB, 0xC, 0xD, 0x49, 0xB1, 0xD5, 0x2F, 2, 0, 0, 0};
  EXPECT_EQ(0, memcmp(jump.data(), expectJump, 16));
}

}  // namespace
