#pragma once
// Every window message number and timer id of the program, in one place.
// Numbers are kept as the program has always used them (WM_USER + n), so that
// a message means the same thing to every window that handles it.
#include <cstdint>

namespace vidarc {

using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Standard messages that the program's own windows receive through the layer.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Skinned buttons and sliders to their parent.
constexpr UINT WM_SKINBUTTON_PRESS = WM_USER + 2000;  // sent, not posted
constexpr UINT WM_SLIDER_PRESS = WM_USER + 2400;
constexpr UINT WM_SLIDER_MOVE = WM_USER + 2401;
constexpr UINT WM_SLIDER_RELEASE = WM_USER + 2402;

// Layout popup and display window.
constexpr UINT WM_DIVISION_SELECT = WM_USER + 20000;  // sent
constexpr UINT WM_SHOW_DIVISION_POPUP = WM_USER + 20001;  // the display window to itself

// Main window.
constexpr UINT WM_STATUS_BOX = WM_USER + 20006;  // wParam sender, lParam kind << 16 | code
constexpr UINT WM_DB_INFO_ACK = WM_USER + 20007;

// Local search window.
constexpr UINT WM_LOCAL_PLAY = WM_USER + 20008;

// Firmware dialog (wParam: the recorder's reason code where there is one).
constexpr UINT WM_FW_UPDATE_ACK = WM_USER + 20010;
constexpr UINT WM_FW_UPDATE_NACK = WM_USER + 20011;
constexpr UINT WM_FW_DATA_RX_DONE = WM_USER + 20012;
constexpr UINT WM_FW_DATA_RX_FAIL = WM_USER + 20013;
constexpr UINT WM_FW_UPDATE_DONE = WM_USER + 20014;
constexpr UINT WM_FW_UPDATE_FAIL = WM_USER + 20015;

// Remote search window.
constexpr UINT WM_PLAY_INFO_MONTH = WM_USER + 20020;
constexpr UINT WM_EVENT_INFO = WM_USER + 20021;
constexpr UINT WM_TRANS_INFO_MONTH = WM_USER + 20022;
constexpr UINT WM_PLAY_INFO_DAY = WM_USER + 20023;
constexpr UINT WM_TRANS_INFO_DAY = WM_USER + 20024;
constexpr UINT WM_LOG_INFO = WM_USER + 20026;
constexpr UINT WM_SYSTEM_INFO = WM_USER + 20027;
constexpr UINT WM_STATUS_INFO = WM_USER + 20028;
constexpr UINT WM_RIGHT_TABS = WM_USER + 20053;

// PTZ and two-way audio.
constexpr UINT WM_PTZ_STEP = WM_USER + 20025;    // sent
constexpr UINT WM_A_LISTEN_ACK = WM_USER + 20029;
constexpr UINT WM_A_LISTEN_STOP = WM_USER + 20030;
constexpr UINT WM_PTZ_PRESET = WM_USER + 20031;  // sent

// Download and removable-media copy progress.
constexpr UINT WM_DOWNLOAD_BEGIN = WM_USER + 20040;
constexpr UINT WM_DOWNLOAD_POS = WM_USER + 20041;
constexpr UINT WM_DOWNLOAD_END = WM_USER + 20042;
constexpr UINT WM_USBCOPY_BEGIN = WM_USER + 20043;
constexpr UINT WM_USBCOPY_POS = WM_USER + 20044;
constexpr UINT WM_USBCOPY_END = WM_USER + 20045;

// Clock, recorder time, rights, sub-toolbar, recordings, alarms, player.
constexpr UINT WM_SHOW_CLOCK = WM_USER + 20050;
constexpr UINT WM_DVR_TIME_ACK = WM_USER + 20052;
constexpr UINT WM_SHOW_SUBBAR = WM_USER + 20054;
constexpr UINT WM_OPEN_RECORDING = WM_USER + 20055;
constexpr UINT WM_ALARM_NOTICE = WM_USER + 20056;
constexpr UINT WM_PLAYER_AUTOSEARCH = WM_USER + 20057;
constexpr UINT WM_RIGHT_CLOSE_PLAY = WM_USER + 20058;

// Layer-internal: a decoding or worker thread asks the user-interface thread
// to show a plain message box once (wParam: which text).
constexpr UINT WM_PLAIN_MESSAGE_BOX = WM_USER + 20090;
// The connection's threads ask the main window to change a button
// (wParam: control id, lParam: look; look 3 also disables the button, any
// other look enables it).
constexpr UINT WM_SET_BUTTON_LOOK = WM_USER + 20091;

// The connection asks the main window to change the display window for live
// video (wParam: 0 live starts, lParam the channel count; 1 the recorder's
// channels, lParam the mask; 2 live ended; 3 the saved screen layout).
constexpr UINT WM_LIVE_VIEW = WM_USER + 20092;

// Display window to itself: decoding threads have handed over new pictures.
constexpr UINT WM_SCREEN_PANES_CHANGED = WM_USER + 20091;

// Timer ids.
constexpr UINT TIMER_SNAPSHOT_SAVERS = 21027;  // main window, 1000 ms
constexpr UINT TIMER_HELLO_TIMEOUT = 21058;    // main window, 60 s
constexpr UINT TIMER_FRAME_RATE = 21026;       // display window, 2 s
constexpr UINT TIMER_POPUP_SHOW = 21028;       // layout popup, 100 ms
constexpr UINT TIMER_POPUP_HIDE = 21029;       // layout popup, 4000 ms
constexpr UINT TIMER_REGION_VIEW = 21083;      // motion-region views, 100 ms

// Status-box parameter: kind in the high word, code in the low word.
constexpr LPARAM MakeStatus(int kind, int code) { return LPARAM((uint32_t(kind) << 16) | uint16_t(code)); }
constexpr int StatusKind(LPARAM l) { return int((uint32_t(l) >> 16) & 0xFFFF); }
constexpr int StatusCode(LPARAM l) { return int(uint32_t(l) & 0xFFFF); }

}  // namespace vidarc
