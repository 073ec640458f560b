#pragma once
// The main window's control ids, and the looks its buttons take. The
// connection changes some of these buttons (through WM_SET_BUTTON_LOOK) and
// the main window owns them all, so both take the ids from here.
namespace vidarc {

// Control ids of the main window (the window's own layout is app/mainlayout.h).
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

// How a button of the main window looks: the cell of its picture strip that
// it shows. Disabled also makes the button refuse clicks; any other look
// enables it again.
enum class ButtonLook : int {
  kNormal = 0,
  kLit = 1,
  kDisabled = 3,
};

// The look carried by a message (a number that is no look is the normal one).
constexpr ButtonLook ButtonLookFrom(long value) {
  return value == long(ButtonLook::kLit) ? ButtonLook::kLit
         : value == long(ButtonLook::kDisabled) ? ButtonLook::kDisabled
                                                : ButtonLook::kNormal;
}

}  // namespace vidarc
