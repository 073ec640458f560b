#pragma once
// The main window's firmware upgrade: FirmUp makes the upgrade dialog over
// the images of the data folder's Upgrade folder and posts the status box
// that asks the operator, which then runs or deletes the dialog. An upload
// ends before the connection goes; the dialog goes with the main window.
//
// User-interface thread only.

namespace vidarc {

class CMainDlg;
class CFwUpgradeDlg;
class CControlTable;

class CMainFirmware {
 public:
  explicit CMainFirmware(CMainDlg& dlg) : m_dlg(dlg) {}
  ~CMainFirmware() { Release(); }
  CMainFirmware(const CMainFirmware&) = delete;
  CMainFirmware& operator=(const CMainFirmware&) = delete;

  // The FirmUp button.
  void AddControls(CControlTable& table);
  // FirmUp (IDC_FIRMUP); nothing while the dialog is already made.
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
  CMainDlg& m_dlg;
  CFwUpgradeDlg* m_pDlg = nullptr;
};

}  // namespace vidarc
