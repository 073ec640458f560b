#pragma once
// The main window's firmware upgrade: FirmUp makes the upgrade dialog over
// the images of the data folder's Upgrade folder and posts the status box
// that asks the operator, which then runs or deletes the dialog. An upload
// ends before the connection goes; the dialog goes with the main window.
// The main window owns it and hands it the window's facts (the dialog's
// parent and where it posts), the local settings (the data folder, the
// opacity and the write wait), the status boxes with the rights gate, the
// owner the dialog reports to and a reach to the connection's firmware
// request (which outlives the dialog: net/firmwarerequest.h).
//
// User-interface thread only.

#include <functional>
#include <utility>

#include "app/netreach.h"

namespace vidarc {

class IMainWindowFacts;
class IRecorderWindowOwner;
class CMainLocalSetup;
class CMainStatus;
class CFwUpgradeDlg;
class CControlTable;
class CFirmwareRequest;

class CMainFirmware {
 public:
  // The dialog's owner (the connection's part) is made after this one and
  // asked only when FirmUp makes the dialog.
  using DialogOwner = std::function<IRecorderWindowOwner&()>;
  CMainFirmware(IMainWindowFacts& window, CMainLocalSetup& settings, CMainStatus& status, DialogOwner dialogOwner,
                NetReach<CFirmwareRequest> request)
      : m_window(window),
        m_settings(settings),
        m_status(status),
        m_dialogOwner(std::move(dialogOwner)),
        m_request(std::move(request)) {}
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
  IMainWindowFacts& m_window;
  CMainLocalSetup& m_settings;
  CMainStatus& m_status;
  DialogOwner m_dialogOwner;
  NetReach<CFirmwareRequest> m_request;
  CFwUpgradeDlg* m_pDlg = nullptr;
};

}  // namespace vidarc
