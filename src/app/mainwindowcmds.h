#pragma once
// The main window's own commands: full screen, the version box, minimize,
// folding the toolbar to its second set of buttons and back, switching the
// recorder off and the local search window. It keeps whether the toolbar is
// folded and the local search window while it runs. The main window owns
// it and routes these buttons and the player's automatic search to it; the
// playback bar's bookmark button opens the local search window through it
// (mainroles.h). It is handed the window's facts (the window, the display),
// the local settings (the search window's opacity), the controls (the
// toolbar's buttons) and the monitors, the status reporter, local playback
// as the local search window's owner and the connection's owner (whether a
// connection runs, whether a request of the recorder is pending).
//
// User-interface thread only.
#include <cstdint>

#include "app/mainroles.h"

namespace vidarc {

class IMainWindowFacts;
class ILocalSearchOwner;
class CControlTable;
class CLocalSearchDlg;
class CStatusAnswers;

class CMainWindowCommands : public ILocalSearchWindow {
 public:
  // What the commands use; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    ILocalSettings& settings;
    IMainControls& controls;
    IMonitorList& monitors;
    IStatusReporter& status;
    ILocalSearchOwner& localPlay;
    IConnectionOwner& connection;
  };
  explicit CMainWindowCommands(const Parts& parts)
      : m_window(parts.window),
        m_settings(parts.settings),
        m_controls(parts.controls),
        m_monitors(parts.monitors),
        m_status(parts.status),
        m_localPlay(parts.localPlay),
        m_connection(parts.connection) {}

  // Local search, minimize, full screen, version, the toolbar's fold and
  // system off.
  void AddControls(CControlTable& table);
  // Whether the local search window runs, as the alarm notice asks.
  void AddAnswers(CStatusAnswers& answers);

  void OnLocalSearch();
  // The local search window on its bookmark list, as the playback bar's
  // bookmark button asks; nothing while a local search window runs.
  void OnBookmarkList() override;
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

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  IMonitorList& m_monitors;
  IStatusReporter& m_status;
  ILocalSearchOwner& m_localPlay;
  IConnectionOwner& m_connection;
  CLocalSearchDlg* m_pLocalSearchDlg = nullptr;
  uint8_t m_bToolbarFolded = 0;
};

}  // namespace vidarc
