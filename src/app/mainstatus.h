#pragma once
// The main window's notices and status: the rights gate of the guarded
// commands, status reports posted to the main window and the skinned box
// that shows them (with the password prompt a
// box may ask for), the plain boxes and button looks the connection posts,
// the alarm notice that brings the window forward, and the recorder's
// record and relay buttons. It keeps which box and which password prompt
// are open. The main window owns it and routes these messages to it; what
// the connection asks about the password prompt the main window passes on.
// It is handed what it uses (Parts): the window's facts, the skin, remote
// playback, the parts made after it, which use its boxes, and of the
// connection the session (the rights gate, whether it records), the
// recording switch, the configuration exchange (relay, reboot and
// initialisation), the reply sinks (whether the remote search window is
// open), the download's space report and the login's facts (the password
// a box asks for).
//
// User-interface thread only, except PostStatus (any thread: it posts).
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/netreach.h"
#include "platform/messages.h"
#include "net/rights.h"
#include "platform/msgids.h"
#include "setup/record/ownerbox.h"

class QDialog;
class QWidget;

namespace vidarc {

class IMainWindowFacts;
class CMainSkin;
class CMainRemotePlay;
class CMainLocalSetup;
class CMainConnection;
class CMainSetup;
class CMainFirmware;
class CMessageRouter;
class CControlTable;
class CSessionView;
class CRecordingState;
class CConfigExchange;
class CReplySinks;
class CTransfer;
class CSessionFacts;
struct StatusBoxContent;

class CMainStatus : public IOwnerMessageBox {
 public:
  // What the status boxes use; the window outlives them all.
  struct Parts {
    // The display, the boxes' parent and the window the alarm notice
    // brings forward.
    IMainWindowFacts& window;
    CMainSkin& skin;  // the relay, record and posted looks
    // The parts made after this one (they use its boxes), asked only once
    // the window runs.
    std::function<CMainRemotePlay&()> remotePlay;  // the remote search a box opens
    std::function<CMainLocalSetup&()> settings;  // opacity, date format, alarms, the open setup dialog
    std::function<CMainConnection&()> connection;  // the session, and the logout a box asks for
    std::function<CMainSetup&()> setup;            // a refused record's resend or end
    std::function<CMainFirmware&()> firmware;      // the upgrade dialog a box runs or deletes
    std::function<bool(int id)> ownsPlayButton;    // local playback keeps the looks of its buttons
    // The local search window or the snapshots' file dialog is open.
    std::function<bool()> localWindowOpen;
    // What the boxes and buttons use of the connection; each null while
    // disconnected.
    struct NetParts {
      NetReach<const CSessionView> session;  // the rights gate, whether it records
      NetReach<CRecordingState> recording;   // the record button
      NetReach<CConfigExchange> config;      // relay, reboot, initialisation
      NetReach<const CReplySinks> sinks;     // whether the remote search window is open
      NetReach<CTransfer> transfer;          // the download's space report
      NetReach<const CSessionFacts> facts;   // the login's password
    } net;
  };
  explicit CMainStatus(Parts parts) : m_parts(std::move(parts)) {}
  virtual ~CMainStatus() = default;

  // WM_STATUS_BOX, WM_SET_BUTTON_LOOK, WM_PLAIN_MESSAGE_BOX and
  // WM_ALARM_NOTICE.
  void AddRoutes(CMessageRouter& router);
  // The Relay and Record buttons.
  void AddControls(CControlTable& table);

  // The rights gate of a command: false when the command is to do nothing; a
  // refused command also reports the missing right.
  bool Admitted(GuardedCommand cmd);
  // Posts a status report to the main window (any thread).
  void PostStatus(int kind, int code);
  // WM_STATUS_BOX: wParam the sender's handle, lParam kind << 16 | code.
  void OnStatusBox(WPARAM sender, LPARAM kindCode);
  void ShowStatusBox(HWND sender, unsigned kind, unsigned code);
  // Runs the skinned box standing over `over` (true for OK), and the
  // password prompt (the typed text after OK).
  bool RunStatusBox(QWidget* over, const StatusBoxContent& content) override;
  virtual std::optional<QString> RunPasswordPrompt();
  bool StatusBoxOpen() const { return m_pMessageDlg != nullptr; }
  // A report that waits for the open box; posted again once it has closed
  // (at most kAfterBoxLimit different ones wait).
  void ShowAfterBox(unsigned kind, unsigned code);
  static constexpr size_t kAfterBoxLimit = 8;
  // The password prompt while it is open (the connection closes it).
  HWND PasswordPromptWindow() const;
  void ClosePasswordPrompt();
  // A status box of ready-made lines over the main window.
  void ShowTextBox(const std::vector<std::string>& lines);
  // A recorder time as the status boxes show it.
  std::string FormatRecorderTime(uint32_t t) const;
  // The program's file version (four words), read when the display window
  // is made; the version box and the local log's printout show it.
  void ReadFileVersion();
  std::array<uint16_t, 4> FileVersion() const {
    return {m_wFileVersion[0], m_wFileVersion[1], m_wFileVersion[2], m_wFileVersion[3]};
  }

  // The connection's posted requests: a button's look (WM_SET_BUTTON_LOOK)
  // and the plain box (WM_PLAIN_MESSAGE_BOX).
  void OnPostedButtonLook(int id, LPARAM look);
  void OnPlainMessageBox(WPARAM which);
  // WM_ALARM_NOTICE: the window is restored or raised unless a dialog is
  // open over it or the operator works elsewhere.
  void OnAlarmNotice();
  // Whether the program is the active application (the alarm notice asks).
  void NoteAppActive(bool active) { m_bAppActive = active ? 1 : 0; }

  // The record button: switches the recorder's recording on or off.
  void OnRecord();
  // The relay button and its look from the recorder's relay state.
  void OnRelay();
  void SetRelayButtonState(uint8_t state);

 private:
  Parts m_parts;
  uint16_t m_wFileVersion[4] = {};
  QDialog* m_pMessageDlg = nullptr;
  std::vector<std::pair<unsigned, unsigned>> m_afterBox;  // kind, code
  QDialog* m_pPasswordDlg = nullptr;
  int m_bAppActive = 0;
};

}  // namespace vidarc
