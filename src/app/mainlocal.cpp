// The main window's local setup dialog: what the dialog needs of the main
// window, in one place.
#include <QFileDialog>

#include "app/localsetupdlg.h"
#include "app/maindlg.h"
#include "net/screennet.h"

namespace vidarc {

namespace {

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

int CMainDlg::RunLocalSetupDialog() {
  CMainLocalSetupHost host(this);
  CLocalSetupDlg dlg(this, &host, &m_LocalSetupCopy, m_byOpacity[kOpacityLocalSetup]);
  m_pLocalSetupDlg = &dlg;
  const int result = dlg.DoModal();
  m_pLocalSetupDlg = nullptr;
  return result;
}

}  // namespace vidarc
