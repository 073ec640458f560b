#pragma once
// The PTZ pads' rules without the windows: the preset keypad's state
// machine and where a dragged pad may stand.
#include <QRect>

namespace vidarc {

// ---- The preset keypad ----

enum PtzSubMode : int { kPtzSubSet = 0, kPtzSubCall = 1, kPtzSubTour = 2 };

struct PtzKeypadState {
  bool learn = false;          // learn mode, else preset mode
  int subMode = kPtzSubCall;   // Set, Call or Tour
  int number = 0;              // 0: none entered
};

enum class PtzKey { kPreset, kLearn, kSet, kCall, kTour, kDigit, kOk, kDome };

struct PtzKeyResult {
  bool handled = false;       // false: the key did nothing (no right, no number)
  bool send = false;          // OK: WM_PTZ_PRESET with modeCode and number
  int modeCode = 0;
  int number = 0;
  bool startsLearning = false;  // OK of learn Set: a learning run for number
  bool dome = false;          // Dome: the dome's menu opens
  bool close = false;         // the keypad closes
};

// Applies one key (`digit` 0-9 for kDigit). Set and Dome need the preset
// right.
PtzKeyResult PressPtzKey(PtzKeypadState& s, PtzKey key, int digit, bool presetRight);

// What the keypad shows for a state.
struct PtzKeypadLook {
  bool presetSelected, learnSelected, setSelected, callSelected, tourSelected;
  bool zeroShown, tourShown;
};
PtzKeypadLook LookOf(const PtzKeypadState& s);

// ---- Keeping pads in the video area ----

// Pixels within which an edge jumps to the area's edge or to the panel.
constexpr int kPtzSnap = 20;

// A pad's new place kept inside the video area: an edge that comes within
// the snap distance of the area's edge, or passes it, is put on it.
QRect SnapToArea(QRect pad, const QRect& area);
// The dome pad clings to the panel (null: no panel) when it overlaps it
// vertically and comes near it or over it, then keeps to the area.
QRect SnapDomePad(QRect pad, const QRect& panel, const QRect& area);

}  // namespace vidarc
