#include "app/mainfirmware.h"

#include "app/controltable.h"
#include "app/fwupgradedlg.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/mainwindowfacts.h"
#include "app/statusanswers.h"
#include "net/firmwarerequest.h"
#include "net/sessionfacts.h"
#include "platform/paths.h"
#include "ui/skindialog.h"

namespace vidarc {

CMainFirmware::CMainFirmware(IMainWindowFacts& window, CMainState& state, ILocalSettings& settings,
                             IStatusReporter& status, IRecorderWindowOwner& dialogOwner,
                             NetReach<CFirmwareRequest> request)
    : m_window(window),
      m_settings(settings),
      m_status(status),
      m_dialogOwner(dialogOwner),
      m_request(std::move(request)) {
  // An upload sends through the connection: it ends before the connection
  // goes.
  QObject::connect(&state, &CMainState::ConnectedChanged, [this](bool on) {
    if (!on) StopUpload();
  });
}

void CMainFirmware::AddControls(CControlTable& table) {
  table.Add(IDC_FIRMUP, [this] { OnFirmware(); }, CControlTable::After::kShownPanes);
}

void CMainFirmware::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusQuestion::kFirmwareDialogMade, [this] { return m_pDlg != nullptr; });
  answers.Add(StatusAnswer::kRunFirmwareDialog, [this] { RunDialog(); });
  answers.Add(StatusAnswer::kDeleteFirmwareDialog, [this] { DeleteDialog(); });
}

void CMainFirmware::OnFirmware() {
  if (!m_status.Admitted(GuardedCommand::kFirmware) || m_pDlg) return;
  // The dialog registers with the connection now, so that a second press
  // finds it open; the status box asks the operator and runs it.
  const CLocalSetupMembers& s = m_settings.Settings();
  IRecorderWindowOwner& owner = m_dialogOwner;
  CSkinDialog& window = m_window.Window();
  CFirmwareRequest* request = m_request.get();
  if (request) request->SetWriteWaitSeconds(s.m_nFwWriteWaitSec);
  const bool writing = request && request->State().stage == FwStage::kWriting;
  m_pDlg = new CFwUpgradeDlg(&owner, m_request, window.GetSafeHwnd(), owner.Facts()->Hello(),
                             s.m_byOpacity[kOpacityFirmware], &window);
  const int found = m_pDlg->ScanUpgradeFolder(JoinPath(s.m_strLocation, "Upgrade"));
  if (writing) {
    // The recorder is writing a part: the dialog shows it at once; whether
    // to upgrade was asked when that run started.
    RunDialog();
    DeleteDialog();
    return;
  }
  m_status.PostStatus(kStatusFirmwareFound, found > 0 ? kFirmwareNewer : kFirmwareNone);
}

void CMainFirmware::RunDialog() {
  if (m_pDlg) m_pDlg->DoModal();
}

void CMainFirmware::DeleteDialog() {
  CFwUpgradeDlg* d = m_pDlg;
  m_pDlg = nullptr;
  delete d;
}

void CMainFirmware::StopUpload() {
  if (m_pDlg) m_pDlg->StopUpload();
}

void CMainFirmware::Release() {
  if (!m_pDlg) return;
  // It may still run over the main window: it lets go of it now and goes
  // once its own loop has ended.
  m_pDlg->Detach();
  if (m_pDlg->isVisible()) {
    m_pDlg->reject();
    m_pDlg->deleteLater();
  } else {
    delete m_pDlg;
  }
  m_pDlg = nullptr;
}

}  // namespace vidarc
