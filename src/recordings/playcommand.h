#pragma once
// The local player's commands, kept apart from its threads: what a command
// code makes of the player's state and speed (a rule over plain values,
// checked on a table), and the one record in which the operator's commands
// wait until the player's reader takes them, a newer command merging into
// it (a second seek replaces the first, a second press of Play builds on
// the first).
#include <cstdint>

namespace vidarc {

// Playback command codes (also the player's state).
enum LocalPlayCode : int {
  LPLAY_STEP_BACK = 1,
  LPLAY_BACKWARD = 2,
  LPLAY_FORWARD = 3,
  LPLAY_PAUSE = 4,
  LPLAY_STEP_FORWARD = 7,
  LPLAY_SLOW_BACKWARD = 10,
  LPLAY_SLOW_FORWARD = 11,
};

// What a command makes of the player.
struct PlayerControl {
  bool known = false;       // the code is a command (others change nothing)
  int state = 0, speed = 0;
  // The decoders' stream starts anew at the next frame sent: the frames
  // sent next do not follow the ones sent before (a faster speed showed
  // key frames only, reverse went the other way).
  bool restart = false;
  // The pacing starts from the next frame shown.
  bool rebase = false;
  // The sound stops (it plays at normal forward speed only).
  bool stopSound = false;
};

// The command `code` given to a player in `state` at `speed`.
PlayerControl NextPlayerControl(int state, int speed, int code);

// The operator's commands not taken yet, as one record: the reader takes
// the whole record at the start of a turn.
struct PlayerCommand {
  PlayerControl control;  // known: a state and speed to take, with their flags
  bool seek = false;      // a seek to `target` (recorder seconds)
  int32_t target = 0;
  // The shown panes changed while paused: show the shown second again on
  // every shown pane.
  bool refreshPaused = false;
  // The position slider held (true) or let go (false) since the last take.
  bool sliderChanged = false;
  bool sliderHeld = false;

  // Takes a command into the record: its state, speed and flags over any
  // the record holds.
  void Merge(const PlayerControl& c);
  bool Empty() const { return !control.known && !seek && !refreshPaused && !sliderChanged; }
};

}  // namespace vidarc
