/*
 * Wires the Save and Load buttons, the savers' timer and the file-dialog question into the main
 * window's tables. Save hands the shown panes to the saver slots with the save settings, disables
 * Save and starts a one-second timer. Each tick, OnTimer disposes of finished savers; once every
 * slot is empty it stops the timer, enables Save again and reports any failures in one box. Load
 * opens the picture dialogs over the data folder's Saved folder. GrabChannelImage copies one
 * channel's current picture into the motion-area control.
 */
#include "app/mainsnapshots.h"

#include "app/controltable.h"
#include "app/locallog.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "app/statusanswers.h"
#include "app/stillpicture.h"
#include "media/display/screenwnd.h"
#include "media/snapshot/pictureview.h"
#include "media/snapshot/snapshotprompt.h"
#include "net/sessionview.h"
#include "platform/paths.h"
#include "setup/record/gridctrl.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "util/text.h"

namespace vidarc {

void CMainSnapshots::AddControls(CControlTable& table) {
  table.Add(IDC_SAVE, [this] { OnSave(); }, CControlTable::After::kShownPanes);
  table.Add(IDC_LOAD, [this] { OnLoad(); }, CControlTable::After::kShownPanes);
}

void CMainSnapshots::AddRoutes(CMessageRouter& router) {
  router.Add(WM_TIMER, TIMER_SNAPSHOT_SAVERS, [this](WPARAM, LPARAM) { OnTimer(); });
}

void CMainSnapshots::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusQuestion::kPictureDialogOpen, [this] { return FileDialogOpen(); });
}

void CMainSnapshots::OnSave() {
  IMainDisplay* display = m_window.DisplayView();
  // Without a display or while the display is idle, nothing is saved, no timer starts and Save
  // stays enabled.
  if (!display || m_state.DisplayMode() == kDisplayIdle) return;
  const CLocalSetupMembers& s = m_settings.Settings();
  ShownPanesSave how;
  how.format = s.m_nSaveFormat;
  how.folder = JoinPath(s.m_strLocation, kSavedFolderName);
  how.dateFormat = s.m_nDateFormat;
  how.promptAlpha = s.m_byOpacity[kOpacityLogin];
  // The savers write into the saved folder under the data folder, with the format, date format and
  // prompt opacity taken from the local settings.
  display->SaveShownPanes(&m_savers, how);
  // The timer polls once a second, and only OnTimer kills it.
  m_window.Window().Port()->SetTimer(TIMER_SNAPSHOT_SAVERS, 1000);
  // Save stays disabled until OnTimer finds every slot empty, so a second Save cannot be pressed
  // while savers still run.
  if (auto* b = m_controls.Button(IDC_SAVE)) b->setEnabled(false);
  m_settings.WriteLocalLog(kLocalLogRecordSize, LOCALLOG_SETTINGS, 2, 0, nullptr, nullptr);
}

void CMainSnapshots::OnTimer() {
  SnapshotDisposal d = m_savers.DisposeFinished();
  // While any slot still holds a saver, the timer keeps running and Save stays disabled.
  if (!d.allEmpty) return;
  m_window.Window().Port()->KillTimer(TIMER_SNAPSHOT_SAVERS);
  if (auto* b = m_controls.Button(IDC_SAVE)) b->setEnabled(true);
  // The box appears only when this disposal returned at least one failed outcome.
  if (!d.failed.empty()) ReportFailures(d.failed);
}

void CMainSnapshots::ReportFailures(const std::vector<SnapshotOutcome>& failed) {
  RunSnapshotFailureBox(&m_window.Window(), m_settings.Settings().m_byOpacity[kOpacityMessageBox], failed);
}

void CMainSnapshots::OnLoad() {
  // Load does nothing while the session has a database request pending; without a session it goes
  // ahead.
  if (const CSessionView* session = m_session.get(); session && session->IsDbRequestPending()) return;
  // The dialog pointers are passed by address, and FileDialogOpen answers from m_pFileDlg.
  RunPictureLoad(&m_window.Window(), BytesToText(JoinPath(m_settings.Settings().m_strLocation, kSavedFolderName)),
                 &m_pFileDlg, &m_pPictureDlg);
}

bool CMainSnapshots::GrabChannelImage(CMotionAreaCtrl* target, int channel) {
  IMainDisplay* display = m_window.DisplayView();
  if (!target || !display) return false;
  // The display mode and the display's available and shown masks decide whether this channel can
  // give a still.
  if (!StillChannelReady(m_state.DisplayMode(), display->GetAvailableMask(), display->GetShownMask(), channel))
    return false;
  // The picture the display took is this thread's own: no decoding thread
  // writes it any more, and it carries its size and chroma order.
  const StillPicture still = MakeStillPicture(display->Pictures().Picture(channel));
  if (still.Empty()) return false;
  // The format flag is 1 in YUV mode and 0 otherwise; if SetPicture fails, m_bPictureReady is left
  // as it was.
  if (!target->SetPicture(still.pixels.data(), display->IsYuvMode() ? 1 : 0, still.width, still.height))
    return false;
  // The control is marked ready only after SetPicture succeeded.
  target->m_bPictureReady = 1;
  return true;
}

}  // namespace vidarc
