// The main window's local settings and its local setup dialog, with what the
// dialog needs of the main window in one place.
#include "app/mainlocal.h"

#include <QFileDialog>

#include "app/decodersettings.h"
#include "app/localsetupdlg.h"
#include "app/mainservices.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/statusanswers.h"
#include "app/settingsfile.h"
#include "app/startup.h"
#include "media/picture.h"
#include "net/livedecoders.h"
#include "net/sessionview.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "ui/skindialog.h"
#include "ui/statusbox.h"

namespace vidarc {

namespace {

class CMainLocalSetupHost : public ILocalSetupHost {
 public:
  CMainLocalSetupHost(const CMainLocalSetup& settings, const CMainState& state, IStatusReporter& status)
      : m_settings(settings), m_state(state), m_status(status) {}

  bool PlayerMode() const override { return m_settings.IsPlayerMode(); }
  bool ShowsVideo() const override { return m_state.DisplayMode() != kDisplayIdle; }
  std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) override {
    const QString dir = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  }
  void ShowNotice(QWidget* owner, const QString& line) override {
    StatusBoxContent box;
    box.lines = {line};
    box.buttons = StatusButtons::kOk;
    m_status.RunStatusBox(owner, box);
  }

 private:
  const CMainLocalSetup& m_settings;
  const CMainState& m_state;
  IStatusReporter& m_status;
};

}  // namespace

void CMainLocalSetup::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusQuestion::kLocalSetupOpen, [this] { return LocalSetupOpen(); });
}

// ---- The program's settings ----

void CMainLocalSetup::InitDefaults() {
  m_settings.ResetLocalSetup();
  m_nDrawModeInEffect = 0;

  ProgramSettings ps;
  LoadProgramSettings(ps);
  m_strTitle = ps.title;
  m_strDefFolder = ps.defFolder;
  m_strDateFormatText = ps.dateFormatText;
  m_strDrawModeText = ps.drawModeText;
  m_bSavePassword = ps.savePassword;

  // Computed once: the standard-time offset, daylight saving excluded.
  m_time.SetUtcOffset(ComputeUtcOffset());
}

void CMainLocalSetup::InitPlayerMode() {
  m_bPlayerMode = IsPlayerModeFolder(ProgramFolder()) ? 1 : 0;
  m_log.SetPlayerMode(m_bPlayerMode != 0);
}

// ---- Local settings ----

void CMainLocalSetup::LoadLocalSetup() {
  LocalSetupDefaults d;
  d.drawMode = DrawModeFromText(m_strDrawModeText);
  d.dateFormat = DateFormatFromText(m_strDateFormatText);
  d.location = DataFolder(m_strDefFolder);
  vidarc::LoadLocalSetup(m_settings, d);
  m_log.SetFolder(m_settings.m_strLocation);
  // The one setting the operator edits in the file: there to be found.
  if (!m_bPlayerMode) SaveFirmwareWriteWait(m_settings);
}

void CMainLocalSetup::SaveLocalSetup() {
  if (m_bPlayerMode) return;
  vidarc::SaveLocalSetup(m_settings);
}

void CMainLocalSetup::FillLocalSetupCopy() {
  vidarc::FillLocalSetupCopy(m_settings, m_bPlayerMode != 0, &m_LocalSetupCopy);
  m_byDrawModeShown = m_LocalSetupCopy.drawMode;
}

void CMainLocalSetup::ShowDrawModeInEffect() {
  // RGB where YUV drawing is not to be had, whatever the setting says.
  if (m_LocalSetupCopy.drawMode == 0 && m_parts.window.DisplayView() && !m_parts.window.DisplayView()->YuvAvailable())
    m_LocalSetupCopy.drawMode = 1;
  m_byDrawModeShown = m_LocalSetupCopy.drawMode;
}

void CMainLocalSetup::ApplyLocalSetupCopy() {
  CLocalSetupMembers& s = m_settings;
  // Only a mode the operator chose is stored: the RGB shown in place of YUV
  // where YUV cannot be had does not overwrite the setting.
  if (m_LocalSetupCopy.drawMode <= 1 && m_LocalSetupCopy.drawMode != m_byDrawModeShown) {
    s.m_nDrawMode = m_LocalSetupCopy.drawMode;
    m_nDrawModeInEffect = s.m_nDrawMode;
    // The display window switches its drawing in place; where YUV drawing
    // cannot start it stays on RGB.
    if (IMainDisplay* display = m_parts.window.DisplayView()) display->SetDrawMode(s.m_nDrawMode == 0);
  }
  TakeLocalSetupCopy(m_LocalSetupCopy, m_bPlayerMode != 0, s);
  m_LocalSetupCopy.drawMode = uint8_t(s.m_nDrawMode);
  m_byDrawModeShown = m_LocalSetupCopy.drawMode;
  if (CLiveDecoders* decoders = m_parts.decoders.get()) decoders->SetDecoderSettings(LiveDecoderSettings(m_parts.libraries, s));
  m_log.SetFolder(s.m_strLocation);
  if (!m_bPlayerMode) {
    SaveLocalSetup();
    std::string upgrade = JoinPath(s.m_strLocation, "Upgrade");
    if (upgrade.size() <= kMaxDataPath) MakeDirs(upgrade);
    WriteLocalLog(kLocalLogRecordSize, LOCALLOG_SETTINGS, 1, 0, nullptr, nullptr);
  }
}

void CMainLocalSetup::OnLocalSetup() {
  m_parts.controls.SetButtonLook(IDC_LSETUP, ButtonLook::kLit);
  // Nothing opens while the recorder's configuration is on its way.
  const CSessionView* session = m_parts.session.get();
  if (!(session && session->IsDbRequestPending())) {
    ShowDrawModeInEffect();
    if (RunLocalSetupDialog() == IDOK)
      ApplyLocalSetupCopy();
    else
      FillLocalSetupCopy();
  }
  m_parts.controls.SetButtonLook(IDC_LSETUP, ButtonLook::kNormal);
}

int CMainLocalSetup::RunLocalSetupDialog() {
  CMainLocalSetupHost host(*this, m_parts.state, m_parts.status);
  CLocalSetupDlg dlg(&m_parts.window.Window(), &host, &m_LocalSetupCopy, m_settings.m_byOpacity[kOpacityLocalSetup]);
  m_pLocalSetupDlg = &dlg;
  const int result = dlg.DoModal();
  m_pLocalSetupDlg = nullptr;
  return result;
}

bool CMainLocalSetup::GetDiskSpaceMB(int* freeMB, int* totalMB) const {
  return vidarc::GetDiskSpaceMB(m_settings.m_strLocation, freeMB, totalMB);
}

// ---- Local event log ----

void CMainLocalSetup::WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                                    const char* text32, const char* text128) {
  (void)reserved;
  m_log.Write(recordSize, group, event, LocalTimeValueNow(m_time.GetUtcOffset()), text32, text128);
}

}  // namespace vidarc
