#pragma once
// The main window's own commands: full screen, the version box, minimize,
// folding the toolbar to its second set of buttons and back, switching the
// recorder off and the local search window. It keeps whether the toolbar is
// folded and the local search window while it runs. The main window owns
// it and routes these buttons and the player's automatic search to it; the
// playback bar's bookmark button opens the local search window through it.
//
// User-interface thread only.
#include <cstdint>

namespace vidarc {

class CMainDlg;
class CControlTable;
class CLocalSearchDlg;

class CMainWindowCommands {
 public:
  explicit CMainWindowCommands(CMainDlg& dlg) : m_dlg(dlg) {}

  // Local search, minimize, full screen, version, the toolbar's fold and
  // system off.
  void AddControls(CControlTable& table);

  void OnLocalSearch();
  // The local search window on its bookmark list, as the playback bar's
  // bookmark button asks; nothing while a local search window runs.
  void OnBookmarkList();
  // The local search window while it runs (null otherwise).
  CLocalSearchDlg* LocalSearchWindow() const { return m_pLocalSearchDlg; }
  void OnFullScreen();
  void OnVersion();
  void OnMinimize();
  void OnTogDown();
  void OnTogUp();
  void OnSysOff();
  // The toolbar at start: the first set, with the fold button enabled.
  void ResetToolbar();
  bool IsToolbarFolded() const { return m_bToolbarFolded != 0; }

 private:
  // Runs the local search window to its end, on its bookmark list or not.
  void RunLocalSearch(bool bookmarks);

  CMainDlg& m_dlg;
  CLocalSearchDlg* m_pLocalSearchDlg = nullptr;
  uint8_t m_bToolbarFolded = 0;
};

}  // namespace vidarc
