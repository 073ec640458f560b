#pragma once
// The main window's controls: id, template name, skin bitmap strip, place and
// size in client pixels, and tooltip. Plain data, so that the layout and the
// tooltip texts are checked without a window.
#include <cstddef>
#include <string>
#include <vector>

#include "media/display/layout.h"
#include "resources/controlids.h"

namespace vidarc {

enum class MainControlKind { Button, Slider };

struct MainControl {
  int id;
  const char* name;       // the template's control name
  MainControlKind kind;
  int bitmap;             // button strip, or the slider's channel bitmap
  int x, y, w, h;
  int tipText;            // resource text id; 0 none (see MainToolTip)
};

// Every control, in the order they are created and laid out: channel
// buttons, split buttons, Full, playback buttons, position slider, Pan and
// Zoom, then the toolbar and the rest.
const std::vector<MainControl>& MainControls();
const MainControl* FindMainControl(int id);

// What a tooltip shows: a resource text (0 for none) followed by a literal
// suffix; both empty means no tooltip.
struct ToolTipSpec {
  int textId = 0;
  std::string suffix;
};

// The state that some tooltips follow.
struct ToolTipState {
  bool connected = false;   // a connection exists
  bool loggedIn = false;    // its login has succeeded
  bool recordOn = false;    // the recorder records
};

ToolTipSpec MainToolTip(int id, const ToolTipState& st);

// The display layout code of each split button, in id order (320-328), is
// kSplitLayoutCodes (media/display/layout.h).

// Main window size.
constexpr int kMainWidth = 928;
constexpr int kMainHeight = 712;

// Where the display window sits: left, top, right, bottom.
constexpr int kDisplayLeft = 54, kDisplayTop = 67, kDisplayRight = 874, kDisplayBottom = 661;

}  // namespace vidarc
