#pragma once
// The main window's firmware upgrade: FirmUp makes the upgrade dialog over
// the images of the data folder's Upgrade folder and posts the status box
// that asks the operator, which then runs or deletes the dialog; while the
// recorder writes a part, FirmUp runs the dialog at once, without asking.
// An upload ends before the connection goes; the dialog goes with the main
// window.
// The main window owns it and hands it the window's facts (the dialog's
// parent and where it posts), the window's state (an upload ends when the
// connection begins to go), the local settings (the data folder, the
// opacity and the write wait), the status reporter with the rights gate,
// the recorder windows' owner the dialog reports to and a reach to the
// connection's firmware request (which outlives the dialog:
// net/firmwarerequest.h).
//
// User-interface thread only.

#include "app/mainroles.h"
#include "app/netreach.h"

namespace vidarc {

class IMainWindowFacts;
class IRecorderWindowOwner;
class CMainState;
class CFwUpgradeDlg;
class CControlTable;
class CStatusAnswers;
class CFirmwareRequest;

class CMainFirmware {
 public:
  CMainFirmware(IMainWindowFacts& window, CMainState& state, ILocalSettings& settings, IStatusReporter& status,
                IRecorderWindowOwner& dialogOwner, NetReach<CFirmwareRequest> request);
  ~CMainFirmware() { Release(); }
  CMainFirmware(const CMainFirmware&) = delete;
  CMainFirmware& operator=(const CMainFirmware&) = delete;

  // The FirmUp button.
  void AddControls(CControlTable& table);
  // The status box runs or deletes the dialog FirmUp made.
  void AddAnswers(CStatusAnswers& answers);
  // FirmUp (IDC_FIRMUP); nothing while the dialog is already made. While
  // the recorder writes a part it runs the dialog (modal) before it returns.
  void OnFirmware();
  // The dialog made by FirmUp until the status box runs or deletes it.
  CFwUpgradeDlg* Dialog() const { return m_pDlg; }
  void RunDialog();
  void DeleteDialog();
  // Ends a running upload (the connection is about to go).
  void StopUpload();
  // The main window ends: a dialog still running lets go of it.
  void Release();

 private:
  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  IRecorderWindowOwner& m_dialogOwner;
  NetReach<CFirmwareRequest> m_request;
  CFwUpgradeDlg* m_pDlg = nullptr;
};

}  // namespace vidarc
