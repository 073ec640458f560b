#pragma once
// The main window's notices and status: the rights gate of the guarded
// commands, status reports posted to the main window and the skinned box
// that shows them (with the password prompt a box may ask for), the plain
// boxes and button looks the connection posts, the alarm notice that brings
// the window forward, and the recorder's record and relay buttons. It keeps
// which box and which password prompt are open. The main window owns it
// and routes these messages to it; the other parts report through it as
// their status reporter (mainroles.h). What a confirmed box does and what
// the boxes ask of the other parts are rows those parts add to its table of
// answers (statusanswers.h). It is handed the window's facts, the controls,
// the settings in effect (opacity, date format, alarms), the window's state
// (a running local player keeps the looks of its buttons), and of the
// connection the session (the rights gate, whether it records), the
// recording switch, the configuration exchange (relay, reboot and
// initialisation), the reply sinks (whether the remote search window is
// open), the download's space report and the login's facts (the password a
// box asks for).
//
// User-interface thread only, except PostStatus (any thread: it posts).
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "app/statusanswers.h"
#include "net/rights.h"
#include "platform/messages.h"
#include "platform/msgids.h"
#include "setup/frame/ownerbox.h"

class QDialog;
class QWidget;

namespace vidarc {

class IMainWindowFacts;
class CMainState;
class CLocalSetupMembers;
class CMessageRouter;
class CControlTable;
class CSessionView;
class CRecordingState;
class CConfigExchange;
class CReplySinks;
class CTransfer;
class CSessionFacts;
struct StatusBoxContent;

class CMainStatus : public IStatusReporter, public IPasswordPrompt, public IOwnerMessageBox {
 public:
  // What the status boxes use; the window outlives them all.
  struct Parts {
    // The display, the boxes' parent and the window the alarm notice
    // brings forward.
    IMainWindowFacts& window;
    IMainControls& controls;             // the relay, record and posted looks
    const CLocalSetupMembers& settings;  // opacity, date format, alarms
    const CMainState& state;             // whether a local player runs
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
  ~CMainStatus() override = default;

  // WM_STATUS_BOX, WM_SET_BUTTON_LOOK, WM_PLAIN_MESSAGE_BOX and
  // WM_ALARM_NOTICE.
  void AddRoutes(CMessageRouter& router);
  // The Relay and Record buttons.
  void AddControls(CControlTable& table);
  // Where the other parts add what a confirmed box does and what the boxes
  // ask of them.
  CStatusAnswers& Answers() { return m_answers; }

  // The rights gate of a command: false when the command is to do nothing; a
  // refused command also reports the missing right.
  bool Admitted(GuardedCommand cmd) override;
  // Posts a status report to the main window (any thread).
  void PostStatus(int kind, int code) override;
  // WM_STATUS_BOX: wParam the sender's handle, lParam kind << 16 | code.
  void OnStatusBox(WPARAM sender, LPARAM kindCode);
  void ShowStatusBox(HWND sender, unsigned kind, unsigned code);
  // Runs the skinned box standing over `over` (true for OK), and the
  // password prompt (the typed text after OK).
  bool RunStatusBox(QWidget* over, const StatusBoxContent& content) override;
  virtual std::optional<QString> RunPasswordPrompt();
  bool StatusBoxOpen() const override { return m_pMessageDlg != nullptr; }
  // A report that waits for the open box; posted again once it has closed
  // (at most kAfterBoxLimit different ones wait).
  void ShowAfterBox(unsigned kind, unsigned code);
  static constexpr size_t kAfterBoxLimit = 8;
  // The password prompt while it is open (the connection closes it).
  HWND PasswordPromptWindow() const override;
  void ClosePasswordPrompt() override;
  // A status box of ready-made lines over the main window.
  void ShowTextBox(const std::vector<std::string>& lines) override;
  // A recorder time as the status boxes show it.
  std::string FormatRecorderTime(uint32_t t) const override;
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
  CStatusAnswers m_answers;
  uint16_t m_wFileVersion[4] = {};
  QDialog* m_pMessageDlg = nullptr;
  std::vector<std::pair<unsigned, unsigned>> m_afterBox;  // kind, code
  QDialog* m_pPasswordDlg = nullptr;
  int m_bAppActive = 0;
};

}  // namespace vidarc
