/*
 * Starts downloads and copies to removable media for the main window, and shows their progress
 * strips and end reports. A download runs as a transfer writer that stores its outcome in shared
 * DownloadFacts, while a timer on the user-interface thread watches those facts and ends a
 * download on which no usable data arrives. Workers reach this class only through posted window
 * messages, which AddRoutes sends to OnMessage, where they become strip updates and, at a
 * download's end, a report. Reports wait in a queue while another status box is open, and a 200 ms
 * timer retries them.
 */
#include "app/maindownload.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/localsettings.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/picture.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "platform/drive.h"
#include "platform/paths.h"
#include "recordings/usbbackup.h"
#include "net/recformat.h"
#include "net/transrecord.h"
#include "ui/respack.h"
#include "ui/skindialog.h"
#include "ui/statusbox.h"
#include "ui/textprompt.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

namespace {

// The download's writer as the main window makes it: it leaves its sets,
// its failure and how far it is whole for the report before it posts its
// end.
class CDownloadWriter final : public CTransferThread {
 public:
  // The worker is started in the body, after m_facts is set, so the callbacks that use m_facts
  // always find it in place.
  CDownloadWriter(IRecWriterOwner* owner, RecWriterSetup setup, const BackupStart& s,
                  std::shared_ptr<DownloadFacts> facts)
      : CTransferThread(StartLater{}, owner, std::move(setup), s.sizeKB, s.shownSize, s.unitFlag),
        m_facts(std::move(facts)) {
    StartWorker();
  }
  // The writer is stopped here, while this object's m_facts still exists, before the base class is
  // torn down.
  ~CDownloadWriter() override { StopWriter(); }

 protected:
  // The data timer reads usable with load() and no lock; the watch only needs to see this number
  // grow.
  void OnDataRecord(const TransRecord& rec) override {
    // What the set took up to the record before this one, for the watch.
    m_facts->usable = FramesWritten() + AudioWritten();
    CTransferThread::OnDataRecord(rec);
  }
  void OnWorkerEnd() override {
    {
      // ended is set in the same locked section as every other field, so once OnDownloadEnd sees
      // ended as true, all the other fields are filled.
      std::lock_guard<std::mutex> g(m_facts->lock);
      m_facts->ended = true;
      m_facts->cause = End();
      m_facts->sets = SetsWritten();
      if (Failed()) m_facts->failure = Failure();
      // How far the sets are whole is what the writer wrote, not what
      // arrived: a frame it could not take (cut short, malformed) counts
      // for nothing.
      m_facts->wholeTo = WholeTo();
      m_facts->announcedKB = m_file_size;
      m_facts->receivedBytes = TotalBytes();
    }
    // The base class's end runs only after the facts are complete.
    CTransferThread::OnWorkerEnd();
  }

 private:
  std::shared_ptr<DownloadFacts> m_facts;
};

// Maps the transfer's end onto the download's end; kStopped, and any value the switch does not
// name, become DownloadEnd::kStopped.
DownloadEnd EndOf(TransferEnd e) {
  switch (e) {
    case TransferEnd::kDone: return DownloadEnd::kDone;
    case TransferEnd::kRecorderFailed: return DownloadEnd::kRecorderFailed;
    case TransferEnd::kConnectionLost: return DownloadEnd::kConnectionLost;
    case TransferEnd::kNoData: return DownloadEnd::kNoData;
    case TransferEnd::kStopped: break;
  }
  return DownloadEnd::kStopped;
}

}  // namespace

CMainDownloads::CMainDownloads(const Parts& parts)
    : m_window(parts.window),
      m_settings(parts.settings),
      m_status(parts.status),
      m_liveBackup(parts.liveBackup),
      m_transfer(parts.transfer),
      m_session(parts.session) {
  m_reportTimer.setInterval(200);
  QObject::connect(&m_reportTimer, &QTimer::timeout, [this] { ShowReports(); });
  QObject::connect(&m_dataTimer, &QTimer::timeout, [this] { WatchData(); });
}

CMainDownloads::~CMainDownloads() {
  delete m_pDownloadStrip;
  delete m_pCopyStrip;
}

std::optional<uint64_t> CMainDownloads::DataFolderFreeBytes() const {
  // A test can set the free space directly, and that value takes priority over the real disk.
  if (m_freeForTest) return *m_freeForTest;
  const std::string& location = m_settings.Settings().m_strLocation;
  // Only an absolute location (one starting with '/') is measured; an empty or relative path gives
  // no answer.
  if (location.empty() || location[0] != '/') return std::nullopt;
  // The data folder may not exist yet; its drive is that of its nearest
  // existing parent.
  std::filesystem::path p(location);
  std::error_code ec;
  while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  if (GetDriveType(p.string()) == DRIVE_CDROM) return std::nullopt;
  struct statvfs st {};
  if (statvfs(p.c_str(), &st) != 0) return std::nullopt;
  // f_frsize is the unit that f_bavail counts in; where it reads 0, f_bsize is used instead. For
  // example, 1000 available blocks of 4096 bytes give 4096000 bytes.
  const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  return uint64_t(st.f_bavail) * unit;
}

bool CMainDownloads::LiveBackupRuns() const { return m_liveBackup.IsLiveBackupOn(); }

bool CMainDownloads::DownloadRuns() const {
  CTransfer* transfer = m_transfer.get();
  return transfer && transfer->HasTransferWriter();
}

// The required and available sizes are stored on the transfer before the status is posted, so the
// status box can show them.
void CMainDownloads::ReportNoRoom(const SpaceCheck& space) {
  if (CTransfer* transfer = m_transfer.get()) transfer->SetSpaceReport(space.requiredMB, space.availableMB);
  m_status.PostStatus(int(kNoRoomStatusKind), 0);
}

void CMainDownloads::ShowBox(QWidget* over, const std::vector<std::string>& lines) {
  StatusBoxContent box;
  for (const std::string& l : lines)
    if (box.lines.size() < 3) box.lines.push_back(BytesToText(l));
  if (!box.lines.empty()) m_status.RunStatusBox(over ? over : &m_window.Window(), box);
}

std::optional<std::string> CMainDownloads::AskBaseName(QWidget* over) {
  CTextPromptDlg prompt(over ? over : &m_window.Window(), m_settings.Settings().m_byOpacity[kOpacityLogin],
                        ResText(kTextBaseNamePrompt), false);
  // Escape, or the prompt closed otherwise, asks for no download.
  if (prompt.DoModal() != IDOK) return std::nullopt;
  return TextToBytes(prompt.m_strValue);
}

bool CMainDownloads::StartDownload(const BackupStart& start) {
  CTransfer* transfer = m_transfer.get();
  const CSessionView* session = m_session.get();
  // A download is refused without a start flag, without a connection or session, or while a writer
  // is already running, so at most one download runs at a time.
  if (!start.start || !transfer || !session || transfer->HasTransferWriter()) return false;
  RecWriterSetup setup;
  setup.folder = DownloadFolder(m_settings.Settings().m_strLocation);
  MakeDirs(setup.folder);
  setup.baseName = start.baseName;
  setup.codec = CodecOfFamily(session->ModelFamily());
  setup.fs = m_fsForTest;
  // Each download gets its own facts, shared with its writer, so the writer's thread and the
  // user-interface thread can both hold them.
  m_facts = std::make_shared<DownloadFacts>();
  auto writer = std::make_unique<CDownloadWriter>(this, std::move(setup), start, m_facts);
  if (!transfer->StartTransfer(std::move(writer), start.request.body.data(), start.request.body.size())) return false;
  m_dataWatch.Start(DownloadDataWatch::Clock::now());
  // The watch is polled four times per limit, kept between 10 and 1000 ms; a 20000 ms limit polls
  // every 1000 ms, and a 20 ms limit every 10 ms.
  m_dataTimer.start(std::clamp(m_noDataLimitMs / 4, 10, 1000));
  return true;
}

void CMainDownloads::WatchData() {
  // A local copy keeps the facts alive for the whole check, even if m_facts is replaced meanwhile.
  const std::shared_ptr<DownloadFacts> facts = m_facts;
  CTransfer* transfer = m_transfer.get();
  if (!facts || !transfer || !transfer->HasTransferWriter()) {
    m_dataTimer.stop();
    return;
  }
  if (!m_dataWatch.Stalled(facts->usable.load(), DownloadDataWatch::Clock::now(),
                           std::chrono::milliseconds(m_noDataLimitMs)))
    return;
  // Nothing the set could take came for the whole time: the download ends
  // as a failed one, its set closed to the last record it has.
  m_dataTimer.stop();
  // kNoData reaches the report as DownloadEnd::kNoData through EndOf.
  transfer->StopTransfer(TransferEnd::kNoData);
}

HWND CMainDownloads::RecWriterWindow() const { return m_window.Window().GetSafeHwnd(); }

// Runs on the writer's thread, so it only posts a message; the handler then stops the transfer
// with kStopped.
void CMainDownloads::RecWriterFailed(const RecWriteFailure&) {
  // The writer keeps the failure for the report; the download is ended on
  // the user-interface thread, which the writer's end then reaches.
  PostMessage(m_window.Window().GetSafeHwnd(), WM_DOWNLOAD_WRITE_FAILED);
}

// StopOfStrip decides, from the job and whether there is a connection, which of the transfer and
// the copy the strip's stop ends.
CTransferProgressDlg* CMainDownloads::MakeStrip(TransferJob job, uint32_t totalKB) {
  auto stop = [this, job] {
    CTransfer* transfer = m_transfer.get();
    const StripStop s = StopOfStrip(job, transfer != nullptr);
    if (s.stopTransfer && transfer) transfer->StopTransfer(TransferEnd::kStopped);
    if (s.stopCopy) StopUsbBackup();
  };
  // The strip is placed over the display's screen rectangle, or given no place while there is no
  // display view.
  auto place = [this]() -> std::optional<QRect> {
    IMainDisplay* d = m_window.DisplayView();
    if (!d) return std::nullopt;
    return d->ScreenRect();
  };
  auto* strip = new CTransferProgressDlg(&m_window.Window(), job, stop, place);
  strip->Create();
  strip->Show();
  // The range is in KB, as are the positions that the POS messages carry in wParam.
  strip->SetRange(0, totalKB);
  return strip;
}

// Takes the member by reference so it is reset to null; closing an absent strip does nothing.
void CMainDownloads::CloseStrip(CTransferProgressDlg*& strip) {
  if (!strip) return;
  strip->DestroyWindow();
  delete strip;
  strip = nullptr;
}

void CMainDownloads::AddRoutes(CMessageRouter& router) {
  // Each message gets its own row, whose lambda captures msg so that OnMessage learns which
  // message came.
  for (UINT msg : {WM_DOWNLOAD_BEGIN, WM_DOWNLOAD_POS, WM_DOWNLOAD_END, WM_DOWNLOAD_WRITE_FAILED, WM_USBCOPY_BEGIN,
                   WM_USBCOPY_POS, WM_USBCOPY_END})
    router.Add(msg, [this, msg](WPARAM w, LPARAM l) { OnMessage(msg, w, l); });
}

bool CMainDownloads::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_DOWNLOAD_BEGIN:
      // A new strip replaces one still shown; none while disconnected.
      CloseStrip(m_pDownloadStrip);
      // wParam carries the download's total size in KB.
      if (m_transfer) m_pDownloadStrip = MakeStrip(TransferJob::kDownload, uint32_t(wParam));
      return true;
    case WM_DOWNLOAD_POS:
      if (m_pDownloadStrip) m_pDownloadStrip->SetPos(uint32_t(wParam));
      return true;
    case WM_DOWNLOAD_END:
      // The data watch stops before the report is built, so the watch cannot end a download that
      // has already ended.
      m_dataTimer.stop();
      CloseStrip(m_pDownloadStrip);
      OnDownloadEnd();
      return true;
    case WM_DOWNLOAD_WRITE_FAILED:
      if (CTransfer* transfer = m_transfer.get()) transfer->StopTransfer(TransferEnd::kStopped);
      return true;
    case WM_USBCOPY_BEGIN:
      CloseStrip(m_pCopyStrip);
      // Unlike the download strip, the copy strip is made even while disconnected.
      m_pCopyStrip = MakeStrip(TransferJob::kCopy, uint32_t(wParam));
      return true;
    case WM_USBCOPY_POS:
      if (m_pCopyStrip) m_pCopyStrip->SetPos(uint32_t(wParam));
      return true;
    case WM_USBCOPY_END:
      CloseStrip(m_pCopyStrip);
      StopUsbBackup();
      // Anything but a whole copy says so (a stand-in worker posts 0).
      if (wParam != 0) m_status.PostStatus(kStatusCopyEnded, int(wParam));
      return true;
    default:
      return false;
  }
}

void CMainDownloads::StopUsbBackup() {
  if (!m_pUsbBackup) return;
  // Sets the stop flag and checks every 100 ms until the worker clears m_nBusy; the user-interface
  // thread waits during that time.
  m_pUsbBackup->m_byStop = 1;
  while (m_pUsbBackup->m_nBusy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  delete m_pUsbBackup;
  m_pUsbBackup = nullptr;
}

void CMainDownloads::OnDownloadEnd() {
  // m_facts is moved out, so a second end message finds nothing and shows no second report.
  std::shared_ptr<DownloadFacts> facts = std::move(m_facts);
  if (!facts) return;
  DownloadEndFacts f;
  {
    std::lock_guard<std::mutex> g(facts->lock);
    // An end that arrives before the writer has marked its facts as ended produces no report.
    if (!facts->ended) return;
    f.cause = EndOf(facts->cause);
    f.writeFailure = facts->failure;
    f.sets = facts->sets;
    f.wholeTo = facts->wholeTo;
    f.announcedKB = facts->announcedKB;
    f.receivedBytes = facts->receivedBytes;
  }
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return m_status.FormatRecorderTime(t); };
  // PlanDownloadReport may decide that this end needs no report, and then nothing is queued.
  if (std::optional<DownloadReport> r = PlanDownloadReport(f, text, time)) {
    m_reports.Push(std::move(*r));
    ShowReports();
  }
}

void CMainDownloads::ShowReports() {
  // A report waits while another box (the recorder's refusal, say) is open.
  while (std::optional<DownloadReport> r = m_reports.Next(m_status.StatusBoxOpen())) {
    ShowBox(&m_window.Window(), r->lines);
  }
  // The timer runs only while reports are waiting, retrying every 200 ms.
  if (m_reports.Empty())
    m_reportTimer.stop();
  else if (!m_reportTimer.isActive())
    m_reportTimer.start();
}

}  // namespace vidarc
