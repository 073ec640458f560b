#pragma once
// The three PTZ pads as the connection sees them. The main window makes
// them (INetOwner::MakePtzPad) and owns their windows; the connection keeps
// their handles. From its receive thread the connection only posts to a
// handle (a gone pad gets nothing); on the user-interface thread it reaches
// a live pad through its handle and the small interfaces below, which the
// pads implement.
#include <cstdint>

#include "platform/messages.h"

namespace vidarc {

enum class PtzPad : int { kPanel = 0, kKeypad = 1, kDomePad = 2 };

// The looks of the panel's preset buttons.
constexpr int kPtzPresetNormal = 0;
constexpr int kPtzPresetOn = 4;  // a learning run is pending

// User-interface thread only.
class IPtzPanel {
 public:
  virtual ~IPtzPanel() = default;
  virtual int Mode() const = 0;
  // Pan/tilt or zoom/focus; the panel's buttons follow. A held arrow ends
  // (one stop) first.
  virtual void SetMode(int mode) = 0;
  // Enables or disables the four arrows and both preset buttons; disabling
  // ends a hold (one stop).
  virtual void EnableArrows(bool on) = 0;
  virtual void SetPresetLook(int look) = 0;
  // The dome-menu flag: set while the dome pad is open.
  virtual bool IsDomeMenu() const = 0;
  virtual void SetDomeMenu(bool on) = 0;
  // Shows, focuses and repaints the panel.
  virtual void Bring() = 0;
};

class IPtzKeypad {
 public:
  virtual ~IPtzKeypad() = default;
  // Gives the keypad the opener's value, focuses and repaints it.
  virtual void SetValue(int value) = 0;
};

// The pad behind a live handle, if it is one of these kinds (user-interface
// thread).
template <class T>
T* PadFromHandle(HWND h) {
  return dynamic_cast<T*>(ObjectFromHandle(h));
}

}  // namespace vidarc
