#pragma once
// The main window's side of downloads from the recorder: it answers the
// download panels (room on the data folder's drive, live backup, the boxes
// and the name prompt), makes the download writer and hands it to the
// connection, keeps the progress strips of the download and of the copy to
// removable media and the copy's worker, which the local search window's
// copy panel starts (IUsbCopyWorker), and tells how a download that did not
// finish ended. A download on which no usable record arrives for a while
// (the recorder stopped sending, or sends nothing the set can take) is
// ended by its watch as a failed download. The main window owns it and
// hands it the window's facts (the display the strips stand over, where
// the writer posts, the parent of its boxes), the local settings (the data
// folder), the status reporter, the live backups and, of the connection,
// the download itself and the session (the recorder's model).
//
// User-interface thread, but for the writer's failure report (any thread).
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "recordings/recwriters.h"
#include "search/downloadend.h"
#include "search/downloadhost.h"
#include "search/transferprogress.h"

namespace vidarc {

class IMainWindowFacts;
class CSessionView;
class CTransfer;
class CMessageRouter;

// What a download's writer leaves for its report; written by the writer's
// thread before it posts WM_DOWNLOAD_END, read after.
struct DownloadFacts {
  // Records written to the set so far (the writer's thread counts, the
  // watch reads).
  std::atomic<uint64_t> usable{0};
  std::mutex lock;
  bool ended = false;
  TransferEnd cause = TransferEnd::kStopped;
  std::vector<std::string> sets;
  std::optional<RecWriteFailure> failure;
  uint32_t wholeTo = 0;
  uint32_t announcedKB = 0;
  uint64_t receivedBytes = 0;
};

class CMainDownloads : public IDownloadHost, public IRecWriterOwner, public IUsbCopyWorker {
 public:
  // What downloads use; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    ILocalSettings& settings;    // the data folder and the prompt's opacity
    IStatusReporter& status;     // status boxes and the recorder time's format
    ILiveBackups& liveBackup;    // whether a live backup runs
    // Of the connection, each null while disconnected:
    NetReach<CTransfer> transfer;          // the download and its space report
    NetReach<const CSessionView> session;  // the recorder's model (the set's codec)
  };
  explicit CMainDownloads(const Parts& parts);
  ~CMainDownloads() override;

  // IDownloadHost
  std::optional<uint64_t> DataFolderFreeBytes() const override;
  bool LiveBackupRuns() const override;
  bool DownloadRuns() const override;
  void ReportNoRoom(const SpaceCheck& space) override;
  void ShowBox(QWidget* over, const std::vector<std::string>& lines) override;
  std::optional<std::string> AskBaseName(QWidget* over) override;
  bool StartDownload(const BackupStart& start) override;

  // IRecWriterOwner (the download's writer)
  HWND RecWriterWindow() const override;
  void RecWriterFailed(const RecWriteFailure& failure) override;

  // The removable-media copy worker started by the local search window
  // (this object stops and deletes it).
  CUsbBackupThread* UsbBackup() const override { return m_pUsbBackup; }
  void SetUsbBackup(CUsbBackupThread* worker) override { m_pUsbBackup = worker; }
  // Stops and deletes it.
  void StopUsbBackup() override;

  // Rows for the two jobs' messages in the main window's table.
  void AddRoutes(CMessageRouter& router);
  // The main window's messages of the two jobs; true when handled.
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  CTransferProgressDlg* DownloadStrip() const { return m_pDownloadStrip; }
  CTransferProgressDlg* CopyStrip() const { return m_pCopyStrip; }
  // Reports waiting for the status box to be free.
  bool ReportsWaiting() const { return !m_reports.Empty(); }

  // Tests: the free space seen (none: an optical drive).
  void SetFreeBytesForTest(std::optional<std::optional<uint64_t>> free) { m_freeForTest = free; }
  // Tests: where the writer writes (its file system).
  void SetWriterFsForTest(IRecFileSystem* fs) { m_fsForTest = fs; }
  // How long a download may go without a usable record.
  void SetNoDataLimit(int ms) { m_noDataLimitMs = ms; }

 private:
  CTransferProgressDlg* MakeStrip(TransferJob job, uint32_t totalKB);
  void CloseStrip(CTransferProgressDlg*& strip);
  void OnDownloadEnd();
  void ShowReports();
  void WatchData();

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  ILiveBackups& m_liveBackup;
  CUsbBackupThread* m_pUsbBackup = nullptr;
  NetReach<CTransfer> m_transfer;
  NetReach<const CSessionView> m_session;
  CTransferProgressDlg* m_pDownloadStrip = nullptr;
  CTransferProgressDlg* m_pCopyStrip = nullptr;
  std::shared_ptr<DownloadFacts> m_facts;  // of the download under way
  DownloadReportQueue m_reports;
  QTimer m_reportTimer;
  QTimer m_dataTimer;  // runs while a download does
  DownloadDataWatch m_dataWatch;
  int m_noDataLimitMs = kDownloadNoDataLimitMs;
  std::optional<std::optional<uint64_t>> m_freeForTest;
  IRecFileSystem* m_fsForTest = nullptr;
};

}  // namespace vidarc
