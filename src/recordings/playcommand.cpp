#include "recordings/playcommand.h"

namespace vidarc {

PlayerControl NextPlayerControl(int state, int speed, int code) {
  PlayerControl c;
  c.state = state;
  c.speed = speed;
  switch (code) {
    case LPLAY_STEP_BACK:
    case LPLAY_STEP_FORWARD:
      c.state = code;
      c.stopSound = true;
      break;
    case LPLAY_BACKWARD:
      c.state = code;
      c.speed = (speed >= 0 || speed == -6) ? -2 : speed - 1;
      c.rebase = true;
      c.stopSound = true;
      break;
    case LPLAY_FORWARD:
      c.state = code;
      c.speed = (speed >= 1 && speed <= 5) ? speed + 1 : 1;
      c.restart = c.rebase = true;
      c.stopSound = c.speed > 1;
      break;
    case LPLAY_PAUSE: {
      const bool fromReverse = state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD;
      const bool fromForward = state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD;
      c.state = code;
      if (fromReverse) c.speed = 0;
      else if (fromForward) c.speed = 7;
      c.rebase = true;
      // Slow forward and normal speed showed every frame: the decoders'
      // stream goes on, so a step after the pause shows the very next
      // frame; reverse and the faster speeds showed key frames only.
      c.restart = fromReverse || (state == LPLAY_FORWARD && speed >= 2 && speed <= 6);
      c.stopSound = true;
      break;
    }
    case LPLAY_SLOW_BACKWARD:
    case LPLAY_SLOW_FORWARD:
      c.state = code;
      c.speed = code;
      c.restart = c.rebase = true;
      c.stopSound = true;
      break;
    default:
      return c;
  }
  c.known = true;
  return c;
}

void PlayerCommand::Merge(const PlayerControl& c) {
  if (!c.known) return;
  control.restart = control.restart || c.restart;
  control.rebase = control.rebase || c.rebase;
  control.stopSound = control.stopSound || c.stopSound;
  control.known = true;
  control.state = c.state;
  control.speed = c.speed;
}

}  // namespace vidarc
