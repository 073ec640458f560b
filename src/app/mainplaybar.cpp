// The main window's answers to the playback sub-toolbar.
#include "app/mainplaybar.h"

#include <QTimer>
#include <memory>

#include "app/localplaycontrol.h"
#include "recordings/localplayhost.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "media/picture.h"
#include "net/sessionview.h"
#include "net/playrules.h"
#include "platform/paths.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "ui/respack.h"
#include "ui/skindialog.h"

namespace vidarc {

// Takes the first case that holds. Remote mode counts only with a session whose remote playback is
// on, and local mode only with a local player host. For example, remote mode while disconnected
// falls through to the time of the pictures on the display. Without a display the time is 0.
int32_t CMainPlayBar::PlayBarTime() const {
  IMainDisplay* display = m_window.DisplayView();
  const CSessionView* session = m_session.get();
  CLocalPlayHost* host = m_localPlay.LocalPlayHost();
  const int mode = m_state.DisplayMode();
  if (mode == kDisplayRemotePlay && session && session->IsRemotePlayOn()) return int32_t(session->PlayTime());
  if (mode == kDisplayLocalPlay && host) return host->PlayTimeNow();
  return display ? int32_t(display->Pictures().PictureTime()) : 0;
}

// The display's geometry is in the window's coordinates. Only its top-left corner is mapped to the
// screen and the size is kept. Without a display the rect is empty.
QRect CMainPlayBar::PlayBarArea() const {
  IMainDisplay* display = m_window.DisplayView();
  if (!display) return {};
  return QRect(m_window.Window().mapToGlobal(display->Geometry().topLeft()), display->Geometry().size());
}

QPoint CMainPlayBar::PlayBarOrigin() const { return m_window.Window().mapToGlobal(QPoint(0, 0)); }

QPixmap CMainPlayBar::PlayBarBitmap(int id) const { return ResBitmap(uint32_t(id)); }

void CMainPlayBar::OpenBackupRange(int32_t from, int32_t to) { m_remotePlay.OpenBackupRange(from, to); }

const DisplayEventList& CMainPlayBar::PlayBarEvents() const { return m_remotePlay.DisplayEvents(); }

void CMainPlayBar::JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) {
  m_remotePlay.JumpRemoteEvent(next, time, kind);
}

void CMainPlayBar::LocalPlayControl(int code) { m_localPlay.LocalPlayControl(code); }

void CMainPlayBar::OpenBookmarkList() {
  // The window runs once the bar's press has returned: a bookmark played
  // from it replaces the bar, which must not be inside its own handler then.
  QTimer::singleShot(0, &m_window.Window(), [this] { m_localSearch.OnBookmarkList(); });
}

// Does nothing without a local player, or when NeighbourRecording finds no recording before or
// after the current one; the entry is then freed on return.
void CMainPlayBar::JumpLocalRecording(bool next) {
  CLocalPlayThread* player = m_localPlay.LocalPlayer();
  if (!player) return;
  auto entry = std::make_unique<RecordingEntry>();
  if (!NeighbourRecording(player->CurrentNode(), next, entry.get())) return;
  // The bar stays for the recording that follows.
  m_localPlay.StopLocalPlay(true);
  // The entry goes with the message only when the post succeeds; a failed post leaves it to the
  // unique_ptr, which frees it.
  if (PostMessage(m_window.Window().GetSafeHwnd(), WM_OPEN_RECORDING, 0, LPARAM(entry.get()))) entry.release();
  // Repaints that fixed area of the window 50 ms later, once local playback has stopped.
  QTimer::singleShot(50, &m_window.Window(), [this] { m_window.Window().update(251, 668, 427, 14); });
}

// Empty when no local player runs or it has no current node.
std::string CMainPlayBar::PlayingRecordingPath() const {
  CLocalPlayThread* player = m_localPlay.LocalPlayer();
  const PlayNode* n = player ? player->CurrentNode() : nullptr;
  return n ? n->vidPath : std::string();
}

// The "Log" folder under the configured data location.
std::string CMainPlayBar::LogFolder() const { return JoinPath(m_settings.Settings().m_strLocation, "Log"); }

void CMainPlayBar::PlayBarStatus(int kind, int code) { m_status.PostStatus(kind, code); }

}  // namespace vidarc
