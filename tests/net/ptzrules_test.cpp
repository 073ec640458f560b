// The preset keypad's state machine and the pads' snapping, as tables.
#include <gtest/gtest.h>

#include <vector>

#include "net/ptz/ptzrules.h"

using namespace vidarc;

namespace {

// One key press fed to PressPtzKey; the digit only matters when the key is kDigit, and is 0
// otherwise.
struct Step {
  PtzKey key;
  int digit;
};
// Builds a digit press so the case tables below stay short.
Step D(int d) { return {PtzKey::kDigit, d}; }

// Each case checks the keypad's number after its presses. With Preset, only the last three digits
// stay, so 1 2 3 4 gives 234. A leading 0 leaves the number at 0, but 0 after a digit counts,
// giving 10. In Tour, 5 leaves the number empty while 3 is taken, and in Tour and Learn each digit
// replaces the last.
TEST(PtzKeypad, Digits) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int number;
  } cases[] = {
      {"last three digits count", {{PtzKey::kPreset, 0}, D(1), D(2), D(3), D(4)}, 234},
      {"a leading 0 leaves it empty", {{PtzKey::kPreset, 0}, D(0)}, 0},
      {"0 after a digit counts", {{PtzKey::kPreset, 0}, D(1), D(0)}, 10},
      {"tour: 5 leaves it empty", {{PtzKey::kPreset, 0}, {PtzKey::kTour, 0}, D(5)}, 0},
      {"tour: 3 gives 3", {{PtzKey::kPreset, 0}, {PtzKey::kTour, 0}, D(3)}, 3},
      {"tour: a digit replaces", {{PtzKey::kTour, 0}, D(2), D(4)}, 4},
      {"learn: each digit replaces", {{PtzKey::kLearn, 0}, D(1), D(2), D(7)}, 7},
      {"a mode key clears", {D(4), {PtzKey::kCall, 0}}, 0},
  };
  // Every case starts from a default state and passes true as the fourth argument, the preset
  // right that the Set and Dome test shows to be needed.
  for (const Case& c : cases) {
    PtzKeypadState s;
    for (const Step& st : c.steps) PressPtzKey(s, st.key, st.digit, true);
    EXPECT_EQ(c.number, s.number) << c.name;
  }
}

// Pressing Ok after the steps gives the camera's mode code and number. For example, Preset, Call,
// 3 0 0 gives code 1 and number 300. Only Learn with Set starts a learning run, and a keypad
// without a number sends nothing.
TEST(PtzKeypad, OkGivesTheModeCode) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool send;
    int code, number;
    bool learning;
  } cases[] = {
      {"preset set", {{PtzKey::kPreset, 0}, {PtzKey::kSet, 0}, D(3)}, true, 0, 3, false},
      {"preset call", {{PtzKey::kPreset, 0}, {PtzKey::kCall, 0}, D(3), D(0), D(0)}, true, 1, 300, false},
      {"tour", {{PtzKey::kPreset, 0}, {PtzKey::kTour, 0}, D(2)}, true, 9, 2, false},
      {"learn set starts a run", {{PtzKey::kLearn, 0}, {PtzKey::kSet, 0}, D(7)}, true, 2, 7, true},
      {"learn call", {{PtzKey::kLearn, 0}, D(5)}, true, 4, 5, false},
      {"no number: nothing", {{PtzKey::kPreset, 0}}, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    PtzKeypadState s;
    for (const Step& st : c.steps) PressPtzKey(s, st.key, st.digit, true);
    const PtzKeyResult r = PressPtzKey(s, PtzKey::kOk, 0, true);
    EXPECT_EQ(c.send, r.send) << c.name;
    // The fields below are only checked when something is sent.
    if (!c.send) continue;
    EXPECT_EQ(c.code, r.modeCode) << c.name;
    EXPECT_EQ(c.number, r.number) << c.name;
    EXPECT_EQ(c.learning, r.startsLearning) << c.name;
    EXPECT_TRUE(r.close) << c.name;
  }
}

// A default state is in the Call sub-mode. Without the right, Set is not handled and Dome neither
// domes nor closes. With the right, Dome closes the pad and Set switches the sub-mode.
TEST(PtzKeypad, SetAndDomeNeedThePresetRight) {
  PtzKeypadState s;
  PtzKeyResult r = PressPtzKey(s, PtzKey::kSet, 0, false);
  EXPECT_FALSE(r.handled);
  EXPECT_EQ(kPtzSubCall, s.subMode);
  r = PressPtzKey(s, PtzKey::kDome, 0, false);
  EXPECT_FALSE(r.dome);
  EXPECT_FALSE(r.close);
  r = PressPtzKey(s, PtzKey::kDome, 0, true);
  EXPECT_TRUE(r.dome);
  EXPECT_TRUE(r.close);
  r = PressPtzKey(s, PtzKey::kSet, 0, true);
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(kPtzSubSet, s.subMode);
}

// LookOf derives the button looks from the state alone. Set hides Tour, Learn hides Zero and Tour,
// and a second Tour press goes back to Call.
TEST(PtzKeypad, Looks) {
  PtzKeypadState s;
  PressPtzKey(s, PtzKey::kPreset, 0, true);
  PtzKeypadLook l = LookOf(s);
  EXPECT_TRUE(l.presetSelected && l.callSelected && l.zeroShown && l.tourShown);
  PressPtzKey(s, PtzKey::kSet, 0, true);
  l = LookOf(s);
  EXPECT_TRUE(l.setSelected && !l.callSelected && !l.tourShown);
  PressPtzKey(s, PtzKey::kLearn, 0, true);
  l = LookOf(s);
  EXPECT_TRUE(l.learnSelected && l.callSelected && !l.zeroShown && !l.tourShown);
  PressPtzKey(s, PtzKey::kPreset, 0, true);
  PressPtzKey(s, PtzKey::kTour, 0, true);
  EXPECT_TRUE(LookOf(s).tourSelected);
  PressPtzKey(s, PtzKey::kTour, 0, true);
  EXPECT_TRUE(LookOf(s).callSelected);
}

// A 147 by 171 pad closer than 20 px to an edge, or past it, is moved flush. Near the right, x 743
// puts its right edge 10 px short of 900, so it snaps to 753. Past the bottom, y 640 is moved to
// 650 - 171 = 479.
TEST(PtzSnap, VideoAreaEdges) {
  const QRect area(100, 50, 800, 600);  // right edge 900, bottom 650
  struct Case {
    const char* name;
    QPoint at, expect;
  } cases[] = {
      {"free", {300, 300}, {300, 300}},
      {"19 from the left", {119, 300}, {100, 300}},
      {"20 from the left stays", {120, 300}, {120, 300}},
      {"beyond the left", {40, 300}, {100, 300}},
      {"near the top", {300, 60}, {300, 50}},
      {"near the right", {900 - 147 - 10, 300}, {900 - 147, 300}},
      {"beyond the bottom", {300, 640}, {300, 650 - 171}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expect, SnapToArea(QRect(c.at, QSize(147, 171)), area).topLeft()) << c.name;
}

// A 54-wide dome pad level with the panel and within 20 px of a side snaps flush to that side at
// the panel's top, y 300. When it overlaps the panel, its centre picks the side.
TEST(PtzSnap, DomePadClingsToThePanel) {
  const QRect area(0, 0, 928, 600);
  const QRect panel(400, 300, 147, 171);  // right edge 547
  struct Case {
    const char* name;
    QPoint at, expect;
  } cases[] = {
      {"19 right of the panel", {547 + 19, 320}, {547, 300}},
      {"21 right of the panel", {547 + 21, 320}, {547 + 21, 320}},
      {"19 left of the panel", {400 - 54 - 19, 280}, {400 - 54, 300}},
      {"21 left of the panel", {400 - 54 - 21, 280}, {400 - 54 - 21, 280}},
      {"over, centre right", {500, 310}, {547, 300}},
      {"over, centre left", {410, 310}, {400 - 54, 300}},
      {"not level with the panel", {560, 100}, {560, 100}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expect, SnapDomePad(QRect(c.at, QSize(54, 171)), panel, area).topLeft()) << c.name;
  // A panel at the area's right edge: the pad goes left although its centre
  // is right of the panel's.
  const QRect edge(928 - 147, 300, 147, 171);
  // The panel spans 781 to 928, so there is no room on its right and the pad goes to 727.
  EXPECT_EQ(QPoint(928 - 147 - 54, 300), SnapDomePad(QRect(QPoint(928 - 60, 310), QSize(54, 171)), edge, area).topLeft());
  // Without a panel only the area counts.
  EXPECT_EQ(QPoint(560, 100), SnapDomePad(QRect(QPoint(560, 100), QSize(54, 171)), QRect(), area).topLeft());
}

}  // namespace
