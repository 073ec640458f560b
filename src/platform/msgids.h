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

// Every program message, with its number above WM_USER. Each number is
// given once, here; kProgramMessages lists them all so that a test keeps
// them distinct.
#define VIDARC_PROGRAM_MESSAGES(X)                                                                  \
  /* Skinned buttons and sliders to their parent. */                                               \
  X(WM_SKINBUTTON_PRESS, 2000) /* sent, not posted */                                              \
  X(WM_SLIDER_PRESS, 2400)                                                                         \
  X(WM_SLIDER_MOVE, 2401)                                                                          \
  X(WM_SLIDER_RELEASE, 2402)                                                                       \
  /* Layout popup and display window. */                                                           \
  X(WM_DIVISION_SELECT, 20000)     /* sent */                                                      \
  X(WM_SHOW_DIVISION_POPUP, 20001) /* the display window to itself */                              \
  /* Main window. */                                                                               \
  X(WM_STATUS_BOX, 20006) /* wParam sender, lParam MakeStatus(kind, code) */                       \
  X(WM_DB_INFO_ACK, 20007)                                                                         \
  /* Local search window. */                                                                       \
  X(WM_LOCAL_PLAY, 20008)                                                                          \
  /* Firmware dialog (wParam: the recorder's reason code where there is one). */                   \
  X(WM_FW_UPDATE_ACK, 20010)                                                                       \
  X(WM_FW_UPDATE_NACK, 20011)                                                                      \
  X(WM_FW_DATA_RX_DONE, 20012)                                                                     \
  X(WM_FW_DATA_RX_FAIL, 20013)                                                                     \
  X(WM_FW_UPDATE_DONE, 20014)                                                                      \
  X(WM_FW_UPDATE_FAIL, 20015)                                                                      \
  X(WM_FW_UPLOAD_PROGRESS, 20016) /* wParam percent, lParam FwUploadState */                      \
  X(WM_FW_ANSWER_OVERDUE, 20017)  /* wParam the request's stage (FwStage) */                        \
  X(WM_FW_CONNECTION_ENDED, 20018) /* wParam how the request stood (FwConnectionEnd) */             \
  /* Remote search window. */                                                                      \
  X(WM_PLAY_INFO_MONTH, 20020)                                                                     \
  X(WM_EVENT_INFO, 20021)                                                                          \
  X(WM_TRANS_INFO_MONTH, 20022)                                                                    \
  X(WM_PLAY_INFO_DAY, 20023)                                                                       \
  X(WM_TRANS_INFO_DAY, 20024)                                                                      \
  X(WM_LOG_INFO, 20026)                                                                            \
  X(WM_SYSTEM_INFO, 20027)                                                                         \
  X(WM_STATUS_INFO, 20028)                                                                         \
  X(WM_RIGHT_TABS, 20053)                                                                          \
  /* PTZ and two-way audio. */                                                                     \
  X(WM_PTZ_STEP, 20025) /* sent */                                                                 \
  X(WM_A_LISTEN_ACK, 20029)                                                                        \
  X(WM_A_LISTEN_STOP, 20030)                                                                       \
  X(WM_PTZ_PRESET, 20031) /* sent */                                                               \
  /* The connection to the PTZ panel: wParam 1 the camera has PTZ, 0 not; */                       \
  /* lParam 1 while a learning run is pending. */                                                  \
  X(WM_PTZ_CHANNEL_STATE, 20095)                                                                   \
  /* Download and removable-media copy progress. */                                                \
  X(WM_DOWNLOAD_BEGIN, 20040)                                                                      \
  X(WM_DOWNLOAD_POS, 20041)                                                                        \
  X(WM_DOWNLOAD_END, 20042)                                                                        \
  X(WM_USBCOPY_BEGIN, 20043)                                                                       \
  X(WM_USBCOPY_POS, 20044)                                                                         \
  X(WM_USBCOPY_END, 20045)                                                                         \
  /* Clock, recorder time, rights, sub-toolbar, recordings, alarms, player. */                     \
  X(WM_SHOW_CLOCK, 20050)                                                                          \
  X(WM_DVR_TIME_ACK, 20052)                                                                        \
  X(WM_SHOW_SUBBAR, 20054)                                                                         \
  X(WM_OPEN_RECORDING, 20055)                                                                      \
  X(WM_ALARM_NOTICE, 20056)                                                                        \
  X(WM_PLAYER_AUTOSEARCH, 20057)                                                                   \
  X(WM_RIGHT_CLOSE_PLAY, 20058)                                                                    \
  /* A decoding or worker thread asks the user-interface thread to show a */                       \
  /* plain message box once (wParam: which text). */                                               \
  X(WM_PLAIN_MESSAGE_BOX, 20090)                                                                   \
  /* The connection's threads ask the main window to change a button */                            \
  /* (wParam: control id, lParam: a ButtonLook). */                                                \
  X(WM_SET_BUTTON_LOOK, 20091)                                                                     \
  /* The connection asks the main window to change the display window for */                       \
  /* live video (wParam, a LiveViewRequest: 0 live starts, lParam the */                           \
  /* channel count; 1 the recorder's channels, lParam the mask; 2 live */                          \
  /* ended; 3 the saved screen layout; 4 hidden channels changed). */                              \
  X(WM_LIVE_VIEW, 20092)                                                                           \
  /* Display window to itself: decoding threads have handed over pictures. */                      \
  X(WM_SCREEN_PANES_CHANGED, 20093)                                                                \
  /* A reply queue to the window it belongs to: whole recorder replies wait. */                    \
  X(WM_RECORDER_REPLY, 20094)                                                                       \
  /* A recording writer failed: the main window stops it and tells the loss. */                    \
  X(WM_RECWRITER_FAILED, 20120)                                                                     \
  /* The local player's reader reports (wParam LocalPlayerNote, lParam value). */                  \
  X(WM_LOCAL_PLAYER, 20121)                                                                         \
  /* A reading of the local sets done off the window's thread ended (wParam its id). */             \
  X(WM_LOCAL_READ_DONE, 20122)                                                                      \
  /* The download's writer failed: the main window ends the download. */                          \
  X(WM_DOWNLOAD_WRITE_FAILED, 20130)

#define VIDARC_DEFINE_MESSAGE(name, offset) constexpr UINT name = WM_USER + (offset);
VIDARC_PROGRAM_MESSAGES(VIDARC_DEFINE_MESSAGE)
#undef VIDARC_DEFINE_MESSAGE

#define VIDARC_LIST_MESSAGE(name, offset) name,
constexpr UINT kProgramMessages[] = {VIDARC_PROGRAM_MESSAGES(VIDARC_LIST_MESSAGE)};
#undef VIDARC_LIST_MESSAGE

// Timer ids.
constexpr UINT TIMER_SNAPSHOT_SAVERS = 21027;  // main window, 1000 ms
constexpr UINT TIMER_HELLO_TIMEOUT = 21058;    // main window, 60 s
constexpr UINT TIMER_FRAME_RATE = 21026;       // display window, 2 s
constexpr UINT TIMER_POPUP_SHOW = 21028;       // layout popup, 100 ms
constexpr UINT TIMER_POPUP_HIDE = 21029;       // layout popup, 4000 ms
constexpr UINT TIMER_REGION_VIEW = 21083;      // motion-region views, 100 ms

// The kinds of status report (WM_STATUS_BOX); the box's table
// (ui/statusbox.cpp) says what each kind and code shows.
enum StatusBoxKind : int {
  kStatusNoSocket = 0,          // 0: no network connection could be opened
  kStatusConnectFailed = 1,     // ConnectCode below, or the error number
  kStatusConnectionLost = 2,    // LostCode below
  kStatusGoodbye = 3,           // the recorder's goodbye reason 0-7
  kStatusNoData = 4,            // 0: nothing found
  kStatusRecorderRefused = 5,   // 0 refused, 1 disk full, 2 no disk
  kStatusRequestRefused = 6,    // the refusal reasons of many replies, 0-7
  kStatusSetupNotSaved = 7,     // 0-3: why the recorder kept its old setup
  kStatusFirmwareResult = 8,    // 0-6: how the firmware upgrade ended
  kStatusSetupDamaged = 9,      // 0 damaged, 1 too short to open
  kStatusSetupSaved = 10,       // 0
  kStatusFirmwareFound = 11,    // FirmwareCode below
  kStatusAudioRefused = 12,     // 0 audio in use, 1 the channel has no audio
  kStatusDiskSpace = 13,        // 0
  kStatusRecordingOn = 14,      // 0: reset the setup although the recorder records?
  kStatusNoRight = 15,          // 0: the account may not do this
  kStatusFactorySettings = 16,  // 0
  kStatusNoRecordings = 17,     // 0
  kStatusBookmarksFull = 18,    // 0 full, 1 the bookmark file could not be read or written
  kStatusVersion = 19,          // 0: the program's version
  kStatusSystemOff = 20,        // 0: the password prompt, then a reboot
  kStatusRelayRefused = 21,     // 0-3: why the relay did not switch
};
// A refusal of the recorder whose reason has no text of its own: the code
// is the reason (as a signed 16-bit number). Kinds 22 to 26 and 28 are the
// status box's own (ui/statusbox.h).
constexpr int kStatusRefusedReason = 27;
// Codes of kStatusConnectFailed (an error number without a text of its own
// is moved above these, ConnectErrorCode in net/connector.h).
enum ConnectCode : int {
  kConnectTimedOut = 0,
  kConnectRefused = 1,
  kConnectNoAddress = 2,
  kConnectUnreachable = 3,
  kConnectNoHelloAnswer = 4,
  // The address is a name that the login could not find (no address).
  kConnectNameNotFound = 5,
};
// Codes of kStatusConnectionLost.
enum LostCode : int {
  kLostReported = 0,  // the box says the connection was closed
  kLostQuiet = 1,     // the owner tears down without a box (another report follows)
  kLostSaveUnanswered = 2,  // as kLostReported, and a setup save sent had no answer: it may not be stored
};
// Codes of kStatusFirmwareFound.
enum FirmwareCode : int { kFirmwareNewer = 0, kFirmwareNone = 1 };

// What WM_LIVE_VIEW asks of the main window's display (wParam): the
// connection's owner posts them, and the live view, the saved layouts and
// remote playback take them.
enum LiveViewRequest : int {
  kLiveViewStarting = 0,  // lParam: the recorder's channel count
  kLiveViewChannels = 1,  // lParam: the channels the recorder sends
  kLiveViewEnded = 2,
  kLiveViewSavedLayout = 3,  // the main window restores the saved layout
  kLiveViewHidden = 4,       // lParam: 1 also no channel available, pane order reset
  kLiveViewAudioMask = 5,    // lParam: the channels with sound in the last audio block
  kLiveViewPlayStarting = 6, // remote playback: lParam the recorder's channel count
  kLiveViewPlayEnded = 7,
  kLiveViewRepaint = 8,      // the display window paints again
};

// Status-box parameter: kind in the high word, code in the low word.
constexpr LPARAM MakeStatus(int kind, int code) { return LPARAM((uint32_t(kind) << 16) | uint16_t(code)); }
constexpr int StatusKind(LPARAM l) { return int((uint32_t(l) >> 16) & 0xFFFF); }
constexpr int StatusCode(LPARAM l) { return int(uint32_t(l) & 0xFFFF); }

}  // namespace vidarc
