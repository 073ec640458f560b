#pragma once
// The main window's saved screen layouts: S-Save names and stores the
// display's layout, S-Load picks one from the list, and at every start of
// live video the most recently used one is restored (WM_LIVE_VIEW,
// kLiveViewSavedLayout). The main window owns it and hands it the window's
// facts (the display, the parent of the prompts), the local settings (the
// data folder, the date format, the prompt's opacity), the controls (the
// split buttons), the window's state (whether the display shows live video)
// and the connection's pane streams (the restored layout's channels and the
// audio channel).
//
// User-interface thread only.
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"

namespace vidarc {

class IMainWindowFacts;
class CMainState;
class CPaneStreams;
class CMessageRouter;
class CControlTable;

class CMainLayouts {
 public:
  CMainLayouts(IMainWindowFacts& window, ILocalSettings& settings, IMainControls& controls, const CMainState& state,
               NetReach<CPaneStreams> streams)
      : m_window(window), m_settings(settings), m_controls(controls), m_state(state), m_streams(std::move(streams)) {}

  void AddRoutes(CMessageRouter& router);
  // The layout Save and Load buttons.
  void AddControls(CControlTable& table);
  // S-Save (IDC_SSAVE).
  void Save();
  // S-Load (IDC_SLOAD); automatic: the most recently used one, no list.
  void Load(bool automatic);

 private:
  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  const CMainState& m_state;
  NetReach<CPaneStreams> m_streams;
};

}  // namespace vidarc
