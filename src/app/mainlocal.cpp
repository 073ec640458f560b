// The main window's saved screen layouts (S-Save, S-Load and the restore at
// every start of live video) and its local setup dialog: what the commands
// and the dialog need of the main window, in one place.
#include <QFileDialog>

#include "app/layoutcmds.h"
#include "app/localsetupdlg.h"
#include "app/maindlg.h"
#include "net/screennet.h"

namespace vidarc {

namespace {

class CMainLayoutHost : public IScreenLayoutHost {
 public:
  explicit CMainLayoutHost(CMainDlg* dlg) : m_dlg(dlg) {}

  CScreenCore* LayoutDisplay() override { return m_dlg->Display(); }
  std::string LayoutDataFolder() const override { return m_dlg->Settings().m_strLocation; }
  int LayoutDateFormat() const override { return m_dlg->Settings().m_nDateFormat; }
  std::optional<std::string> AskLayoutName() override {
    return RunLayoutNamePrompt(m_dlg, m_dlg->Settings().m_byOpacity[kOpacityLogin]);
  }
  std::optional<std::string> ChooseLayout(CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) override {
    return RunLayoutList(m_dlg, file, table);
  }
  void SendViewMask() override {
    // At the start of live video the recorder has not confirmed it yet; the
    // restored layout's channels are asked for all the same.
    if (CScreenNet* net = m_dlg->Connection(); net && m_dlg->Display())
      net->AskForLayoutChannels(m_dlg->Display()->GetShownMask());
  }
  void SetButtonLook(int id, ButtonLook look) override { m_dlg->SetButtonLook(id, look); }
  void ChooseAudioChannel(bool force) override {
    if (CScreenNet* net = m_dlg->Connection()) net->Live().ChooseAudioChannel(force);
  }
  void RepaintDisplay() override {
    if (m_dlg->Display()) m_dlg->Display()->update();
  }

 private:
  CMainDlg* m_dlg;
};

class CMainLocalSetupHost : public ILocalSetupHost {
 public:
  explicit CMainLocalSetupHost(CMainDlg* dlg) : m_dlg(dlg) {}

  bool PlayerMode() const override { return m_dlg->IsPlayerMode(); }
  bool ShowsVideo() const override { return m_dlg->Display() && m_dlg->Display()->m_nDisplayMode != kDisplayIdle; }
  std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) override {
    const QString dir = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  }
  void ShowNotice(QWidget* owner, const QString& line) override {
    StatusBoxContent box;
    box.lines = {line};
    box.buttons = StatusButtons::kOk;
    m_dlg->RunStatusBox(owner, box);
  }

 private:
  CMainDlg* m_dlg;
};

}  // namespace

void CMainDlg::SaveScreenLayout() {
  CMainLayoutHost host(this);
  vidarc::SaveScreenLayout(host);
}

void CMainDlg::LoadScreenLayout(bool automatic) {
  CMainLayoutHost host(this);
  vidarc::LoadScreenLayout(host, automatic);
}

// The connection's threads ask for it; the layout is applied on this
// window's thread, after the live start that the connection posted before.
void CMainDlg::ApplySavedLayout() { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewSavedLayout, 0); }

int CMainDlg::RunLocalSetupDialog() {
  CMainLocalSetupHost host(this);
  CLocalSetupDlg dlg(this, &host, &m_LocalSetupCopy, m_byOpacity[kOpacityLocalSetup]);
  m_pLocalSetupDlg = &dlg;
  const int result = dlg.DoModal();
  m_pLocalSetupDlg = nullptr;
  return result;
}

}  // namespace vidarc
