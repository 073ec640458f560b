#pragma once
// The main window's saved screen layouts: S-Save names and stores the
// display's layout, S-Load picks one from the list, and at every start of
// live video the most recently used one is restored (WM_LIVE_VIEW,
// kLiveViewSavedLayout). The main window owns it and hands it the window's
// facts (the display, the parent of the prompts), the local settings (the
// data folder, the date format, the prompt's opacity), the skin (the split
// buttons) and the connection's pane streams (the restored layout's
// channels and the audio channel).
//
// User-interface thread only.
#include <utility>

#include "app/netreach.h"

namespace vidarc {

class IMainWindowFacts;
class CMainLocalSetup;
class CMainSkin;
class CPaneStreams;
class CMessageRouter;
class CControlTable;

class CMainLayouts {
 public:
  CMainLayouts(IMainWindowFacts& window, CMainLocalSetup& settings, CMainSkin& skin, NetReach<CPaneStreams> streams)
      : m_window(window), m_settings(settings), m_skin(skin), m_streams(std::move(streams)) {}

  void AddRoutes(CMessageRouter& router);
  // The layout Save and Load buttons.
  void AddControls(CControlTable& table);
  // S-Save (IDC_SSAVE).
  void Save();
  // S-Load (IDC_SLOAD); automatic: the most recently used one, no list.
  void Load(bool automatic);

 private:
  IMainWindowFacts& m_window;
  CMainLocalSetup& m_settings;
  CMainSkin& m_skin;
  NetReach<CPaneStreams> m_streams;
};

}  // namespace vidarc
