#pragma once
// Keeps the screen saver from starting while the program shows video. Inhibited
// through the desktop session's screen-saver service where there is one;
// without a session bus nothing happens.
namespace vidarc {
void ScreenSaverOff();
void ScreenSaverOn();
}  // namespace vidarc
