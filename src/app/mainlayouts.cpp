/*
 * Connects the S-Save and S-Load buttons and the live-start message to the screen layout code.
 * Each Save or Load builds a CMainLayoutHost on the stack for that one call and passes it to
 * SaveScreenLayout or LoadScreenLayout, which reach the display, settings, prompts, split buttons
 * and pane streams only through it. The host holds references to the members of CMainLayouts, so
 * it must not outlive them.
 */
#include "app/mainlayouts.h"

#include "app/controltable.h"
#include "app/layoutcmds.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/picture.h"
#include "net/panestreams.h"
#include "platform/msgids.h"
#include "ui/skindialog.h"

namespace vidarc {

namespace {

// Each member reads the state anew when the layout code calls it, so the display mode, settings
// and pane streams are those current at that moment, not at construction.
class CMainLayoutHost : public IScreenLayoutHost {
 public:
  CMainLayoutHost(IMainWindowFacts& window, ILocalSettings& settings, IMainControls& controls,
                  const CMainState& state, const NetReach<CPaneStreams>& streams)
      : m_window(window), m_settings(settings), m_controls(controls), m_state(state), m_streams(streams) {}

  IMainDisplay* LayoutDisplay() override { return m_window.DisplayView(); }
  bool ShowsLive() const override { return m_state.DisplayMode() == kDisplayLive; }
  std::string LayoutDataFolder() const override { return m_settings.Settings().m_strLocation; }
  int LayoutDateFormat() const override { return m_settings.Settings().m_nDateFormat; }
  std::optional<std::string> AskLayoutName() override {
    return RunLayoutNamePrompt(&m_window.Window(), m_settings.Settings().m_byOpacity[kOpacityLogin]);
  }
  std::optional<std::string> ChooseLayout(CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) override {
    return RunLayoutList(&m_window.Window(), file, table);
  }
  // Nothing is asked for while disconnected (no pane streams) or while there is no display view.
  void SendViewMask() override {
    // At the start of live video the recorder has not confirmed it yet; the
    // restored layout's channels are asked for all the same.
    if (CPaneStreams* streams = m_streams.get(); streams && m_window.DisplayView())
      streams->AskForLayoutChannels(m_window.DisplayView()->GetShownMask());
  }
  void SetButtonLook(int id, ButtonLook look) override { m_controls.SetButtonLook(id, look); }
  // The force flag is passed through unchanged; while disconnected nothing happens.
  void ChooseAudioChannel(bool force) override {
    if (CPaneStreams* streams = m_streams.get()) streams->Audio().ChooseAudioChannel(force);
  }
  void RepaintDisplay() override {
    if (m_window.DisplayView()) m_window.DisplayView()->Repaint();
  }

 private:
  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  const CMainState& m_state;
  // A reference to the owner's reach, so that each get() finds the connection's streams as they
  // are at that call, null while disconnected.
  const NetReach<CPaneStreams>& m_streams;
};

}  // namespace

void CMainLayouts::AddControls(CControlTable& table) {
  table.Add(IDC_SSAVE, [this] { Save(); });
  table.Add(IDC_SLOAD, [this] { Load(false); });
}

void CMainLayouts::AddRoutes(CMessageRouter& router) {
  // The connection's threads ask for it; the layout is applied on this
  // thread, after the live start that the connection posted before.
  router.Add(WM_LIVE_VIEW, kLiveViewSavedLayout, [this](WPARAM, LPARAM) { Load(true); });
}

void CMainLayouts::Save() {
  CMainLayoutHost host(m_window, m_settings, m_controls, m_state, m_streams);
  vidarc::SaveScreenLayout(host);
}

void CMainLayouts::Load(bool automatic) {
  CMainLayoutHost host(m_window, m_settings, m_controls, m_state, m_streams);
  vidarc::LoadScreenLayout(host, automatic);
}

}  // namespace vidarc
