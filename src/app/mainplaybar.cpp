// The main window's answers to the playback sub-toolbar.
#include "app/mainplaybar.h"

#include <QTimer>
#include <memory>

#include "app/maindlg.h"
#include "app/mainwindowcmds.h"
#include "app/mainlocalplay.h"
#include "media/display/screenwnd.h"
#include "net/playrules.h"
#include "platform/paths.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "ui/respack.h"

namespace vidarc {

int32_t CMainPlayBar::PlayBarTime() const { return m_dlg.RemotePlay().PlaybackClockTime(); }

QRect CMainPlayBar::PlayBarArea() const {
  CScreenWnd* display = m_dlg.Display();
  if (!display) return {};
  return QRect(m_dlg.mapToGlobal(display->geometry().topLeft()), display->geometry().size());
}

QPoint CMainPlayBar::PlayBarOrigin() const { return m_dlg.mapToGlobal(QPoint(0, 0)); }

QPixmap CMainPlayBar::PlayBarBitmap(int id) const { return ResBitmap(uint32_t(id)); }

void CMainPlayBar::OpenBackupRange(int32_t from, int32_t to) { m_dlg.RemotePlay().OpenBackupRange(from, to); }

const DisplayEventList& CMainPlayBar::PlayBarEvents() const { return m_dlg.RemotePlay().DisplayEvents(); }

void CMainPlayBar::JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) {
  m_dlg.RemotePlay().JumpRemoteEvent(next, time, kind);
}

void CMainPlayBar::LocalPlayControl(int code) { m_dlg.LocalPlay().LocalPlayControl(code); }

void CMainPlayBar::OpenBookmarkList() {
  // The window runs once the bar's press has returned: a bookmark played
  // from it replaces the bar, which must not be inside its own handler then.
  QTimer::singleShot(0, &m_dlg, [this] { m_dlg.WindowCommands().OnBookmarkList(); });
}

void CMainPlayBar::JumpLocalRecording(bool next) {
  CLocalPlayThread* player = m_dlg.LocalPlay().LocalPlayer();
  if (!player) return;
  auto entry = std::make_unique<RecordingEntry>();
  if (!NeighbourRecording(player->CurrentNode(), next, entry.get())) return;
  // The bar stays for the recording that follows.
  m_dlg.LocalPlay().StopLocalPlay(true);
  if (PostMessage(m_dlg.GetSafeHwnd(), WM_OPEN_RECORDING, 0, LPARAM(entry.get()))) entry.release();
  QTimer::singleShot(50, &m_dlg, [this] { m_dlg.update(251, 668, 427, 14); });
}

std::string CMainPlayBar::PlayingRecordingPath() const {
  CLocalPlayThread* player = m_dlg.LocalPlay().LocalPlayer();
  const PlayNode* n = player ? player->CurrentNode() : nullptr;
  return n ? n->vidPath : std::string();
}

std::string CMainPlayBar::LogFolder() const { return JoinPath(m_dlg.LocalSetup().Settings().m_strLocation, "Log"); }

void CMainPlayBar::PlayBarStatus(int kind, int code) { m_dlg.Status().PostStatus(kind, code); }

}  // namespace vidarc
