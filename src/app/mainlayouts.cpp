#include "app/mainlayouts.h"

#include "app/layoutcmds.h"
#include "app/controltable.h"
#include "app/maindlg.h"
#include "app/messagerouter.h"
#include "net/screennet.h"

namespace vidarc {

namespace {

class CMainLayoutHost : public IScreenLayoutHost {
 public:
  explicit CMainLayoutHost(CMainDlg* dlg) : m_dlg(dlg) {}

  CScreenCore* LayoutDisplay() override { return m_dlg->Display(); }
  std::string LayoutDataFolder() const override { return m_dlg->LocalSetup().Settings().m_strLocation; }
  int LayoutDateFormat() const override { return m_dlg->LocalSetup().Settings().m_nDateFormat; }
  std::optional<std::string> AskLayoutName() override {
    return RunLayoutNamePrompt(m_dlg, m_dlg->LocalSetup().Settings().m_byOpacity[kOpacityLogin]);
  }
  std::optional<std::string> ChooseLayout(CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) override {
    return RunLayoutList(m_dlg, file, table);
  }
  void SendViewMask() override {
    // At the start of live video the recorder has not confirmed it yet; the
    // restored layout's channels are asked for all the same.
    if (CScreenNet* net = m_dlg->Connection(); net && m_dlg->Display())
      net->Streams().AskForLayoutChannels(m_dlg->Display()->GetShownMask());
  }
  void SetButtonLook(int id, ButtonLook look) override { m_dlg->Skin().SetButtonLook(id, look); }
  void ChooseAudioChannel(bool force) override {
    if (CScreenNet* net = m_dlg->Connection()) net->Streams().Audio().ChooseAudioChannel(force);
  }
  void RepaintDisplay() override {
    if (m_dlg->Display()) m_dlg->Display()->update();
  }

 private:
  CMainDlg* m_dlg;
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
  CMainLayoutHost host(&m_dlg);
  vidarc::SaveScreenLayout(host);
}

void CMainLayouts::Load(bool automatic) {
  CMainLayoutHost host(&m_dlg);
  vidarc::LoadScreenLayout(host, automatic);
}

}  // namespace vidarc
