#pragma once
// What the tests and benchmarks reach inside the main window. The window
// hands none of its parts out; a test names the part it looks at here:
//
//   PartsOf(*dlg).LocalPlay().LocalPlayer()
//
// A test includes the headers of the parts it uses; this one declares only
// what the window's own header does.
#include "app/controltable.h"
#include "app/decoderlibs.h"
#include "app/maindlg.h"
#include "app/mainparts.h"
#include "app/messagerouter.h"

namespace vidarc {

class CClockWnd;

struct CMainDlgTestAccess {
  // The main window's routing and command tables, as the window made them.
  static const CMessageRouter& Router(const CMainDlg& dlg) { return dlg.m_router; }
  static const CControlTable& Commands(const CMainDlg& dlg) { return dlg.m_commands; }
  static CMainParts& Parts(CMainDlg& dlg) { return dlg.m_parts; }
  static CClockWnd* Clock(const CMainDlg& dlg) { return dlg.m_pClock; }
  static const CDecoderLibraries& Libraries(const CMainDlg& dlg) { return dlg.m_libraries; }
};

// The main window's parts, one method each (mainparts.h), and the two
// things the window holds itself: the clock and the decoder libraries.
class CMainDlgParts {
 public:
  explicit CMainDlgParts(CMainDlg& dlg) : m_dlg(dlg), m_parts(CMainDlgTestAccess::Parts(dlg)) {}

  CMainSkin& Skin() const { return *m_parts.m_skin; }
  CMainStatus& Status() const { return *m_parts.m_status; }
  CMainLocalSetup& LocalSetup() const { return *m_parts.m_localSetup; }
  CMainSnapshots& Snapshots() const { return *m_parts.m_snapshots; }
  CMainFirmware& Firmware() const { return *m_parts.m_firmware; }
  CMainPtz& Ptz() const { return *m_parts.m_ptz; }
  CMainSound& Sound() const { return *m_parts.m_sound; }
  CMainSetup& RemoteSetup() const { return *m_parts.m_setup; }
  CMainRemotePlay& RemotePlay() const { return *m_parts.m_remotePlay; }
  CMainLocalPlay& LocalPlay() const { return *m_parts.m_localPlay; }
  CMainLiveBackup& LiveBackups() const { return *m_parts.m_liveBackup; }
  CMainDownloads& Downloads() const { return *m_parts.m_pDownloads; }
  CMainConnection& MainConnection() const { return *m_parts.m_connection; }
  CMainDisplayOwner& DisplayOwner() const { return *m_parts.m_displayOwner; }
  CMainWindowCommands& WindowCommands() const { return *m_parts.m_windowCommands; }
  CMainPlayBar& PlayBar() const { return *m_parts.m_playBar; }
  // What the recorder's windows use of the window and its connection.
  CRecorderWindows& RecorderWindows() const { return *m_parts.m_recorderWindows; }
  CMainState& State() const { return m_parts.m_state; }
  // Null until the window is set up (InitWindow).
  CClockWnd* Clock() const { return CMainDlgTestAccess::Clock(m_dlg); }
  const CDecoderLibraries& Libraries() const { return CMainDlgTestAccess::Libraries(m_dlg); }

 private:
  CMainDlg& m_dlg;
  CMainParts& m_parts;
};

inline CMainDlgParts PartsOf(CMainDlg& dlg) { return CMainDlgParts(dlg); }

}  // namespace vidarc
