// The main window's live backup: starting and stopping the writer, a
// writer's failure, and the sets a dead program left open.
#include "app/mainlivebackup.h"

#include "app/localsettings.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "net/livereceiver.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "platform/paths.h"
#include "recordings/recrepair.h"
#include "search/download.h"
#include "ui/respack.h"
#include "ui/skindialog.h"
#include "util/text.h"

namespace vidarc {

void CMainLiveBackup::AddRoutes(CMessageRouter& router) {
  router.Add(WM_RECWRITER_FAILED, [this](WPARAM, LPARAM) { OnRecWriterFailed(); });
}

// Makes a writer only when a session and live receiver exist, live video runs and no live backup
// is set; otherwise it returns null without a box. A non-empty name that fails IsValidBaseName
// shows the refusal box and also returns null; an empty name is passed on unchecked.
std::unique_ptr<ILiveBackupWriter> CMainLiveBackup::MakeLiveBackupWriter(const std::string& baseName) {
  const CSessionView* session = m_net.session.get();
  CLiveReceiver* live = m_net.live.get();
  if (!session || !live || !session->IsLiveOn() || live->HasLiveBackup()) return nullptr;
  if (!baseName.empty() && !IsValidBaseName(baseName)) {
    m_status.ShowTextBox({TextToBytes(ResText(kTextNameRefused))});
    return nullptr;
  }
  RecWriterSetup setup;
  setup.folder = DownloadFolder(m_settings.Settings().m_strLocation);
  // The writer's folder is made here, before the writer exists.
  MakeDirs(setup.folder);
  setup.baseName = baseName;
  setup.codec = CodecOfFamily(session->ModelFamily());
  return std::make_unique<CLiveBackupThread>(this, std::move(setup));
}

// False when no writer could be made; any refusal box has already been shown.
bool CMainLiveBackup::StartLiveBackup(const std::string& baseName) {
  std::unique_ptr<ILiveBackupWriter> writer = MakeLiveBackupWriter(baseName);
  if (!writer) return false;
  StartLiveBackup(std::move(writer));
  return true;
}

// Checks the same conditions again for a writer made elsewhere; when they do not hold, the writer
// is not handed over and is destroyed when the function returns.
void CMainLiveBackup::StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) {
  const CSessionView* session = m_net.session.get();
  CLiveReceiver* live = m_net.live.get();
  if (session && live && writer && session->IsLiveOn() && !live->HasLiveBackup())
    live->SetLiveBackupWriter(std::move(writer));
}

void CMainLiveBackup::StopLiveBackup() {
  if (CLiveReceiver* live = m_net.live.get()) live->StopLiveBackup();
}

bool CMainLiveBackup::IsLiveBackupOn() const {
  CLiveReceiver* live = m_net.live.get();
  return live && live->HasLiveBackup();
}

LiveBackupFacts CMainLiveBackup::Facts() const {
  LiveBackupFacts f;
  const CSessionView* session = m_net.session.get();
  CLiveReceiver* live = m_net.live.get();
  CTransfer* transfer = m_net.transfer.get();
  // With any connection part missing, every fact keeps its default, writerAvailable included.
  if (!session || !live || !transfer) return f;
  f.liveOn = session->IsLiveOn();
  f.running = live->HasLiveBackup();
  f.transferOn = transfer->IsTransferOn();
  f.writerAvailable = true;
  return f;
}

HWND CMainLiveBackup::RecWriterWindow() const { return m_window.Window().GetSafeHwnd(); }

// Runs on the writer's thread: it only queues the failure under the lock and posts, leaving the
// boxes to OnRecWriterFailed on the user-interface thread.
void CMainLiveBackup::RecWriterFailed(const RecWriteFailure& failure) {
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    m_writeFailures.push_back(failure);
  }
  PostMessage(m_window.Window().GetSafeHwnd(), WM_RECWRITER_FAILED);
}

void CMainLiveBackup::OnRecWriterFailed() {
  std::vector<RecWriteFailure> failures;
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    // Takes every queued failure at once, so failures queued before this runs are shown together,
    // and the messages posted for them find the list empty and return.
    failures.swap(m_writeFailures);
  }
  if (failures.empty()) return;
  // The failed writer takes nothing more; stopping it closes what it kept.
  StopLiveBackup();
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return m_status.FormatRecorderTime(t); };
  for (const RecWriteFailure& f : failures) m_status.ShowTextBox(WriteFailureLines(f, false, text, time));
}

void CMainLiveBackup::CloseLeftOpenSets() {
  // Player mode leaves the data folder's sets alone; when nothing was closed, no box appears.
  if (m_settings.IsPlayerMode()) return;
  const std::vector<RepairResult> results = CloseOpenSets(DownloadFolder(m_settings.Settings().m_strLocation));
  if (results.empty()) return;
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return m_status.FormatRecorderTime(t); };
  m_status.ShowTextBox(RepairReportLines(results, text, time));
}

}  // namespace vidarc
