#pragma once
// The main window's controls: id, template name, skin bitmap strip, place and
// size in client pixels, and tooltip. Plain data, so that the layout and the
// tooltip texts are checked without a window.
#include <cstddef>
#include <string>
#include <vector>

namespace vidarc {

// Control ids of the main window.
enum MainControlId : int {
  IDC_CHANNEL_FIRST = 300,  // 300-315
  IDC_CHANNEL_LAST = 315,
  IDC_SPLIT_FIRST = 320,    // 320-328
  IDC_SPLIT_LAST = 328,
  IDC_SPLIT_16 = 328,
  IDC_FULL = 329,
  IDC_PLAY_FIRST = 340,     // 340-346
  IDC_PLAY_PAUSE = 343,
  IDC_PLAY_RECORD = 344,
  IDC_PLAY_LAST = 346,
  IDC_PAN = 355,
  IDC_ZOOM = 356,
  IDC_BTN_CONNECT = 360,
  IDC_RSEARCH = 361,
  IDC_RSETUP = 362,
  IDC_LSEARCH = 363,
  IDC_LSETUP = 364,
  IDC_QUIT = 365,
  IDC_SOUND = 366,
  IDC_SELAUDIO = 368,
  IDC_BTN_LIVE = 369,
  IDC_OSD = 370,
  IDC_ARRANGE = 371,
  IDC_SAVE = 372,
  IDC_LOAD = 373,
  IDC_FIRMUP = 374,
  IDC_VERINFO = 375,
  IDC_BTN_MIKE = 376,
  IDC_MIN = 377,
  IDC_BTN_AUDIO = 378,
  IDC_SSAVE = 393,
  IDC_SLOAD = 394,
  IDC_POS_SLIDER = 420,
  IDC_VOL_SLIDER = 421,
  IDC_TOGDOWN = 1070,
  IDC_TOGUP = 1071,
  IDC_SYSOFF = 1072,
  IDC_RELAYCTRL = 1073,
};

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

// The display layout code of each split button, in id order (320-328).
constexpr int kSplitLayoutCodes[9] = {0, 1, 2, 3, 5, 6, 7, 13, 14};

// Main window size.
constexpr int kMainWidth = 928;
constexpr int kMainHeight = 712;

// Where the display window sits: left, top, right, bottom.
constexpr int kDisplayLeft = 54, kDisplayTop = 67, kDisplayRight = 874, kDisplayBottom = 661;

}  // namespace vidarc
