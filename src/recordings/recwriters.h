#pragma once
// The two recording writers, one engine (CRecSetWriter) on a worker thread:
// CLiveBackupThread writes what live video sends while the operator backs
// it up; CTransferThread writes what a download brings and reports its
// progress.
//
// Threads and lifetime:
// - Producers (the connection's receive thread) append records from any
//   thread; a writer whose worker has ended takes nothing more.
// - The worker takes the records in order and writes them; it alone touches
//   the engine and the files. It ends at the owner's stop, or at a
//   TRANS_ON_DONE / TRANS_ON_FAIL record; either way the open set is closed.
// - The owner (user-interface thread) constructs, pauses and stops. Stop
//   waits as long as the worker keeps taking records (a queue that drains is
//   never cut short, a stuck one is after kStallLimitMs without progress),
//   then ends the worker; records still queued are dropped and counted.
// - Reports: a failed write reaches the owner once, on the worker's thread,
//   through IRecWriterOwner::RecWriterFailed; the download's progress goes
//   to the owner's window as posted messages (WM_DOWNLOAD_BEGIN, then
//   WM_DOWNLOAD_POS at most ten a second, WM_DOWNLOAD_END when it ends).
// - The counters may be read from any thread; the failure and the set
//   names once the worker has ended.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/decode/threadholder.h"
#include "net/netowner.h"
#include "recordings/recwriter.h"

namespace vidarc {

class IRecWriterOwner {
 public:
  virtual ~IRecWriterOwner() = default;
  // The window that gets the download's progress messages (any thread).
  virtual HWND RecWriterWindow() const = 0;
  // A write failed: the report says what was kept; the writer drops
  // everything after it. Called once, on the writer's thread.
  virtual void RecWriterFailed(const RecWriteFailure& failure) = 0;
};

// The workers' thread names (at most 15 characters).
constexpr const char* kBackupThreadName = "vidarc-backup";
constexpr const char* kTransferThreadName = "vidarc-transfer";

class CRecWriterThread : protected ThreadHolder<TransRecord> {
 public:
  // How long a stop waits for a worker that takes no record.
  static constexpr int kStallLimitMs = 5000;
  // The least time between two progress messages.
  static constexpr int kProgressStepMs = 100;

  ~CRecWriterThread() override;

  // Producer side (any thread): takes the record; false when the writer
  // has ended (the record is freed).
  bool AppendRecord(std::unique_ptr<uint8_t[]> bytes, size_t size);
  // Entries queued now, with the two sentinel entries of the queue's
  // original form counted, as the live backup's admission expects.
  size_t QueueEntries() const { return QueuedCount() + 2; }
  // The same count as the worker saw it before its last take (the
  // download's producer paces itself by it).
  size_t LastSeenQueueCount() const { return m_lastSeen.load(); }
  // While paused the worker takes nothing.
  void SetPaused(bool paused);
  // Owner side: the stop described above. Safe to call more than once.
  void StopWriter();
  // How long the stop waits for a worker that takes nothing (tests).
  void SetStallLimit(int ms) { m_stallLimitMs = ms; }
  bool WorkerRunning() const { return IsRunning(); }

  uint64_t TotalBytes() const { return m_total.load(); }
  uint64_t FramesWritten() const { return m_frames.load(); }
  uint64_t AudioWritten() const { return m_audio.load(); }
  uint64_t RecordsDropped() const { return m_dropped.load(); }  // malformed or of another command
  uint64_t RecordsLost() const { return m_lost.load(); }        // after a failure, or left at the stop
  // Recorder seconds of the last frame the sets hold whole (0: none).
  uint32_t WholeTo() const { return m_wholeTo.load(); }
  bool Failed() const { return m_failed.load(); }
  RecWriteFailure Failure() const;
  std::vector<std::string> SetsWritten() const;

 protected:
  CRecWriterThread(IRecWriterOwner* owner, RecWriterSetup setup, const char* threadName, const char* endTrace);
  void Run() override;
  // Worker side, for each TRANS_DATA record before it is written.
  virtual void OnDataRecord(const TransRecord& rec) { (void)rec; }
  // Worker side, once its loop has ended and the set is closed.
  virtual void OnWorkerEnd() {}

  IRecWriterOwner* m_pOwner;

 private:
  void Publish();

  CRecSetWriter m_writer;  // the worker's alone
  const char* m_threadName;
  const char* m_endTrace;
  std::atomic<bool> m_paused{false};
  std::atomic<int> m_stallLimitMs{kStallLimitMs};
  std::atomic<size_t> m_lastSeen{2};
  std::atomic<uint64_t> m_total{0};
  std::atomic<uint64_t> m_frames{0}, m_audio{0}, m_dropped{0}, m_lost{0};
  std::atomic<uint64_t> m_leftAtStop{0};
  std::atomic<uint32_t> m_wholeTo{0};
  std::atomic<bool> m_failed{false};
  mutable std::mutex m_reportLock;
  RecWriteFailure m_failure;
  std::vector<std::string> m_sets;
};

// Live backup: segments follow the live stream serial.
class CLiveBackupThread : public CRecWriterThread, public ILiveBackupWriter {
 public:
  // setup.mode is taken as live backup whatever it says.
  CLiveBackupThread(IRecWriterOwner* owner, RecWriterSetup setup);
  ~CLiveBackupThread() override;

  size_t QueueCount() const override { return QueueEntries(); }
  void Append(std::unique_ptr<uint8_t[]> record, size_t size) override { AppendRecord(std::move(record), size); }
  void Stop() override { StopWriter(); }
};

// Download: segments also break at gaps of two seconds; progress reported.
class CTransferThread : public CRecWriterThread, public IDownloadWriter {
 public:
  // Posts WM_DOWNLOAD_BEGIN (wParam the expected size in KB) before
  // anything else. setup.mode is taken as download whatever it says.
  CTransferThread(IRecWriterOwner* owner, RecWriterSetup setup, uint32_t expectedKB, int shownSize, int unitFlag);
  ~CTransferThread() override;

 protected:
  // For a class that overrides what the worker calls: the worker is not
  // started here; the derived constructor calls StartWorker() last, so that
  // the worker never runs over a half-made object (whose overrides it would
  // miss while they are being set up).
  struct StartLater {};
  CTransferThread(StartLater, IRecWriterOwner* owner, RecWriterSetup setup, uint32_t expectedKB, int shownSize,
                  int unitFlag);

 public:

  size_t SeenQueueCount() const override { return LastSeenQueueCount(); }
  bool Append(std::unique_ptr<uint8_t[]> record, size_t size) override {
    return AppendRecord(std::move(record), size);
  }
  void Stop(TransferEnd why) override {
    m_end = why;
    StopWriter();
  }
  // How the download ended (kStopped until Stop says otherwise).
  TransferEnd End() const { return m_end.load(); }

  uint32_t m_file_size;  // expected size in KB
  int m_nShownSize;      // what the download panel showed; kept, not used
  int m_nSizeUnit;

 protected:
  void OnDataRecord(const TransRecord& rec) override;
  void OnWorkerEnd() override;

 private:
  void PostPosition();
  std::chrono::steady_clock::time_point m_lastPost{};
  bool m_posted = false;
  bool m_positionPending = false;
  std::atomic<TransferEnd> m_end{TransferEnd::kStopped};
};

}  // namespace vidarc
