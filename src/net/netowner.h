#pragma once
// What the connection needs of the window that owns it. The main window
// implements it; tests implement it without any widget.
//
// The connection never touches a widget: from its threads it only posts
// messages to NetOwnerWindow() (WM_STATUS_BOX, WM_SET_BUTTON_LOOK,
// WM_PLAIN_MESSAGE_BOX) and calls the methods marked "any thread".
#include "platform/messages.h"

namespace vidarc {

// Control ids of the main window's buttons that the connection changes.
constexpr int IDC_CONNECT = 360;
constexpr int IDC_LIVE = 369;
constexpr int IDC_MIKE = 376;
constexpr int IDC_AUDIO = 378;

// Button looks carried by WM_SET_BUTTON_LOOK.
constexpr int kLookNormal = 0;
constexpr int kLookLit = 1;
constexpr int kLookDisabled = 3;

// wParam of WM_PLAIN_MESSAGE_BOX posted by the connection.
constexpr WPARAM kPlainBoxModelRefused = 1;
// The text of a plain message box posted by the connection (null when the
// number is not the connection's).
const char* NetPlainBoxText(WPARAM which);

// Local event log records written by the connection: group 2, with the user
// ID in the 32-byte text and the recorder address in the 128-byte text.
constexpr unsigned kLogRecordSize = 184;
constexpr unsigned kLogGroupConnection = 2;
constexpr unsigned kLogLogin = 1;
constexpr unsigned kLogLogout = 2;
constexpr unsigned kLogConnectionFailed = 4;

class INetOwner {
 public:
  virtual ~INetOwner() = default;

  // Where the connection posts its reports (any thread).
  virtual HWND NetOwnerWindow() const = 0;

  // Appends a record to the local event log (any thread). text32 and
  // text128 are zero-padded buffers of 32 and 128 bytes, or null.
  virtual void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                             const char* text32, const char* text128) = 0;

  // Whether the local player runs; no live request goes out then (any thread).
  virtual bool HasLocalPlayer() const { return false; }

  // User-interface thread, during the teardown.
  virtual HWND PasswordPromptWindow() const { return kNoWindow; }
  virtual void LeaveFullScreen() {}
};

}  // namespace vidarc
