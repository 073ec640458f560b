#pragma once
// The main window's saved screen layouts: S-Save names and stores the
// display's layout, S-Load picks one from the list, and at every start of
// live video the most recently used one is restored (WM_LIVE_VIEW,
// kLiveViewSavedLayout). The main window owns it.
//
// User-interface thread only.
namespace vidarc {

class CMainDlg;
class CMessageRouter;
class CControlTable;

class CMainLayouts {
 public:
  explicit CMainLayouts(CMainDlg& dlg) : m_dlg(dlg) {}

  void AddRoutes(CMessageRouter& router);
  // The layout Save and Load buttons.
  void AddControls(CControlTable& table);
  // S-Save (IDC_SSAVE).
  void Save();
  // S-Load (IDC_SLOAD); automatic: the most recently used one, no list.
  void Load(bool automatic);

 private:
  CMainDlg& m_dlg;
};

}  // namespace vidarc
