/*
 * Gives the local search window's panels what they ask of the main window's parts: folders and the
 * date format from the local settings, the running play's origin, whether remote playback runs,
 * status reports, the default printer and the copy to removable media. MakeLocalToolPanel makes
 * one host per panel, hands it to the panel by reference and ties its life to the panel's slot. A
 * Play or a Backup acts through the parts and then runs the close function the host was made with.
 */
#include "app/mainpanelhost.h"

#include <QDir>
#include <QObject>
#include <memory>
#include <cstdio>

#include "app/bookmarkdlg.h"
#include "app/localbackupdlg.h"
#include "app/locallogdlg.h"
#include "app/localsettings.h"
#include "app/mainwindowfacts.h"
#include "net/sessionview.h"
#include "platform/printer.h"
#include "recordings/usbbackup.h"
#include "search/localsearchdlg.h"
#include "net/recformat.h"
#include "util/text.h"

namespace vidarc {

CMainPanelHost::CMainPanelHost(const Parts& parts, std::function<void()> closeWindow)
    : m_parts(parts), m_close(std::move(closeWindow)) {}

std::string CMainPanelHost::DataFolder() const { return m_parts.settings.Settings().m_strLocation; }

// In player mode the Download folder is taken under the working directory; otherwise it is taken
// under the data location of the settings.
std::string CMainPanelHost::RecordingsFolder() const {
  // As the player opens them: a copied player plays the sets beside it.
  return DownloadFolder(m_parts.settings.IsPlayerMode() ? TextToBytes(QDir::currentPath())
                                                        : m_parts.settings.Settings().m_strLocation);
}

int CMainPanelHost::DateFormat() const { return m_parts.settings.Settings().m_nDateFormat; }

std::array<uint16_t, 4> CMainPanelHost::FileVersion() const { return m_parts.fileVersion; }

// The row is -1 when no play was started from a panel, or when it came from another panel.
// Otherwise it is the bookmark list's row that PlayLocal recorded.
int CMainPanelHost::BookmarkPlayRow() const {
  const LocalPlayOrigin& o = m_parts.localPlay.PlayOrigin();
  return o.active && o.panel == kPlayPanelBookmark ? o.listRow : -1;
}

// A null session, whether disconnected or never handed one, counts as no remote playback.
bool CMainPanelHost::RemotePlayActive() const {
  const CSessionView* session = m_parts.session.get();
  return session && session->IsLoggedIn() && session->IsRemotePlayOn();
}

// The set name is cut to fit baseName and always ends in a NUL. The play range goes into playFrom
// and value2.
void CMainPanelHost::PlayLocal(const LocalPlayAsk& ask) {
  RecordingEntry e;
  std::snprintf(e.baseName, sizeof e.baseName, "%s", ask.setName.c_str());
  e.playFrom = ask.start;
  e.value2 = ask.end;
  // The running player stops and its list is freed before the opening. ClearPlayList also frees
  // the play origin, so the origin is written only after it.
  m_parts.localPlay.StopLocalPlay(false);
  m_parts.localPlay.ClearPlayList();
  m_parts.localPlay.OpenRecording(e);
  LocalPlayOrigin& o = m_parts.localPlay.PlayOrigin();
  o.active = 1;
  o.panel = ask.panel;
  o.listRow = ask.row;
  if (m_close) m_close();
}

void CMainPanelHost::Report(int kind, int code) { m_parts.status.PostStatus(kind, code); }

std::unique_ptr<QPrinter> CMainPanelHost::DefaultPrinter() { return OpenDefaultPrinter(); }

bool CMainPanelHost::CopyRunning() const { return m_parts.copy.UsbBackup() != nullptr; }

// While a copy runs, a second request does nothing and the search window stays open. Otherwise the
// worker posts to the main window's handle.
void CMainPanelHost::StartCopy(BackupJob job, uint32_t totalKB) {
  if (m_parts.copy.UsbBackup()) return;
  m_parts.copy.SetUsbBackup(new CUsbBackupThread(m_parts.window.Window().GetSafeHwnd(), std::move(job), totalKB));
  if (m_close) m_close();
}


namespace {

// Keeps a panel's host alive as long as the slot that holds the panel: made
// after the panel, it is destroyed after it.
class PanelHostKeeper : public QObject {
 public:
  PanelHostKeeper(QObject* slot, std::unique_ptr<CMainPanelHost> host) : QObject(slot), m_host(std::move(host)) {}

 private:
  std::unique_ptr<CMainPanelHost> m_host;
};

}  // namespace

// The panels keep only a reference to the host, so the host must live at least as long as they do.
QWidget* MakeLocalToolPanel(const CMainPanelHost::Parts& parts, int templateId, QWidget* slot,
                            std::function<void()> closeWindow) {
  auto host = std::make_unique<CMainPanelHost>(parts, std::move(closeWindow));
  QWidget* panel = nullptr;
  switch (templateId) {
    case kLocalBookmark: panel = new CBookmarkDlg(slot, *host); break;
    case kLocalLog: panel = new CLocalLogDlg(slot, *host); break;
    case kLocalInfo: panel = new CLocalInfoDlg(slot, *host); break;
    case kLocalBackup: panel = new CLocalBackupDlg(slot, *host); break;
    // For an unknown template no keeper is made, and the unique_ptr frees the host on return.
    default: return nullptr;
  }
  // The keeper is a child of the slot, so Qt deletes it, and the host with it, when the slot goes.
  new PanelHostKeeper(slot, std::move(host));
  return panel;
}

}  // namespace vidarc
