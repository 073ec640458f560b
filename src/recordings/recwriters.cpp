/*
 * Runs one CRecSetWriter on a worker thread fed by a record queue. Producers wrap raw bytes in
 * TransRecords through AppendRecord, and the worker's Run loop takes them in order, passes
 * TRANS_DATA records to the OnDataRecord hook, writes each one with Put, and copies the engine's
 * counters into atomics through Publish so any thread can read them. A failure handler, set in the
 * constructor, stores the report under m_reportLock and then tells the owner. StopWriter waits
 * while the queue keeps draining, then ends the worker and counts what was left behind. The
 * download subclass adds progress messages to the owner's window, spaced at least kProgressStepMs
 * apart.
 */
#include "recordings/recwriters.h"

#include <pthread.h>

#include "net/protocol.h"
#include "platform/trace.h"

namespace vidarc {

namespace {

// The setup is taken by value, so each writer forces its own mode on a copy whatever the caller
// passed.
RecWriterSetup WithMode(RecWriterSetup s, RecWriterMode mode) {
  s.mode = mode;
  return s;
}

}  // namespace

CRecWriterThread::CRecWriterThread(IRecWriterOwner* owner, RecWriterSetup setup, const char* threadName,
                                   const char* endTrace)
    : m_pOwner(owner), m_writer(std::move(setup)), m_threadName(threadName), m_endTrace(endTrace) {
  // Runs on the worker's thread. The report is stored under the lock before m_failed is raised, so
  // a reader that sees Failed() and then calls Failure() gets the full report.
  m_writer.SetFailureHandler([this](const RecWriteFailure& f) {
    {
      std::lock_guard<std::mutex> g(m_reportLock);
      m_failure = f;
    }
    m_failed = true;
    if (m_pOwner) m_pOwner->RecWriterFailed(f);
  });
}

CRecWriterThread::~CRecWriterThread() { StopWorker(false); }

bool CRecWriterThread::AppendRecord(std::unique_ptr<uint8_t[]> bytes, size_t size) {
  // A null buffer is refused without being queued; otherwise Append's result (false once the
  // worker has ended) is passed back.
  if (!bytes) return false;
  auto rec = std::make_unique<TransRecord>();
  rec->bytes = std::move(bytes);
  rec->size = size;
  return Append(std::move(rec));
}

void CRecWriterThread::Publish() {
  m_frames = m_writer.FramesWritten();
  m_wholeTo = m_writer.WholeTo();
  m_audio = m_writer.AudioWritten();
  m_dropped = m_writer.RecordsDropped();
  // RecordsLost combines the engine's post-failure losses with the records stranded in the queue
  // by a stop.
  m_lost = m_writer.RecordsLost() + m_leftAtStop.load();
}

void CRecWriterThread::Run() {
  // Named for the tools that show where a process spends its time.
  pthread_setname_np(pthread_self(), m_threadName);
  while (!StopRequested()) {
    if (m_paused) {
      // SetPaused(false) and a stop end the wait; the limit only bounds a turn.
      WaitUntil(kIdleWaitMs, [this] { return !m_paused.load(); });
      continue;
    }
    if (!WaitForItem(kIdleWaitMs)) continue;
    // A pause set while the worker waited holds the item it woke for.
    if (m_paused) continue;
    size_t before = 0;
    std::unique_ptr<TransRecord> rec = TakeItem(&before);
    // This is the queue count before the take plus the two sentinel entries that QueueEntries also
    // counts; for example, 3 records queued before the take gives 5.
    m_lastSeen = before + 2;
    if (!rec) continue;
    if (rec->Command() == TRANS_DATA) {
      // Only TRANS_DATA payloads add to TotalBytes: the size minus the header, or 0 for a record
      // shorter than the header.
      m_total += rec->size >= kTransRecordHeadSize ? rec->size - kTransRecordHeadSize : 0;
      OnDataRecord(*rec);
    }
    const RecPut put = m_writer.Put(*rec);
    Publish();
    // Only a closing record ends the loop. After kFailed the loop keeps taking records, so the
    // engine counts each later one as lost.
    if (put == RecPut::kClosed) break;
  }
  // Close runs on both exits, stop or closing record, and comes before the final Publish so the
  // counts include the close.
  m_writer.Close();
  Publish();
  {
    std::lock_guard<std::mutex> g(m_reportLock);
    m_sets = m_writer.SetsWritten();
  }
  // Runs after the set is closed and the counts are final, so the download's WM_DOWNLOAD_END
  // follows everything that was written.
  OnWorkerEnd();
  Trace("%s", m_endTrace);
}

void CRecWriterThread::SetPaused(bool paused) {
  m_paused = paused;
  // Only unpausing wakes the worker; a pause takes effect at the worker's next check.
  if (!paused) WakeWorker();
}

void CRecWriterThread::StopWriter() {
  // Each record the worker takes restarts the stall limit; the wait ends at
  // once when the queue is empty or the worker has ended.
  bool drained = false;
  bool first = true;
  uint64_t seen = 0;
  // Returns true on the first call and whenever the taken count has moved since the previous call;
  // when it is unchanged it returns false, which lets the wait end at the stall limit.
  const auto settled = [&](size_t queued, uint64_t taken, bool running) {
    if (!running || queued == 0) return drained = true;
    if (first || taken != seen) {
      first = false;
      seen = taken;
      return true;  // progress (or the start): the limit starts over
    }
    return false;
  };
  while (!drained && WaitOnQueue(m_stallLimitMs.load(), settled)) {
  }
  // Counted before StopWorker, because the worker's last Publish never saw these records; they are
  // added to m_leftAtStop and published again.
  const size_t left = QueuedCount();
  StopWorker(false);
  if (left) {
    m_leftAtStop += left;
    Publish();
    DebugPrint("recording: %zu records dropped at the writer's stop\n", left);
  }
}

RecWriteFailure CRecWriterThread::Failure() const {
  std::lock_guard<std::mutex> g(m_reportLock);
  return m_failure;
}

std::vector<std::string> CRecWriterThread::SetsWritten() const {
  std::lock_guard<std::mutex> g(m_reportLock);
  return m_sets;
}

// ---- Live backup ----------------------------------------------------------

CLiveBackupThread::CLiveBackupThread(IRecWriterOwner* owner, RecWriterSetup setup)
    : CRecWriterThread(owner, WithMode(std::move(setup), RecWriterMode::kLiveBackup), kBackupThreadName,
                       "LiveBackup end...\n") {
  StartWorker();
}

CLiveBackupThread::~CLiveBackupThread() { StopWorker(false); }

// ---- Download -------------------------------------------------------------

CTransferThread::CTransferThread(IRecWriterOwner* owner, RecWriterSetup setup, uint32_t expectedKB, int shownSize,
                                 int unitFlag)
    : CTransferThread(StartLater{}, owner, std::move(setup), expectedKB, shownSize, unitFlag) {
  StartWorker();
}

CTransferThread::CTransferThread(StartLater, IRecWriterOwner* owner, RecWriterSetup setup, uint32_t expectedKB,
                                 int shownSize, int unitFlag)
    : CRecWriterThread(owner, WithMode(std::move(setup), RecWriterMode::kDownload), kTransferThreadName,
                       "Transfer end...\n"),
      m_file_size(expectedKB),
      m_nShownSize(shownSize),
      m_nSizeUnit(unitFlag) {
  // Posted before the public constructor calls StartWorker, so it always precedes any
  // WM_DOWNLOAD_POS.
  if (m_pOwner) PostMessage(m_pOwner->RecWriterWindow(), WM_DOWNLOAD_BEGIN, WPARAM(expectedKB), 0);
  Trace("m_file_size : %d\n", int(m_file_size));
}

CTransferThread::~CTransferThread() { StopWorker(false); }

void CTransferThread::PostPosition() {
  m_lastPost = std::chrono::steady_clock::now();
  m_posted = true;
  m_positionPending = false;
  // wParam is TotalBytes in KB; for example, 3,500,000 bytes posts 3417.
  if (m_pOwner) PostMessage(m_pOwner->RecWriterWindow(), WM_DOWNLOAD_POS, WPARAM(TotalBytes() >> 10), 0);
}

void CTransferThread::OnDataRecord(const TransRecord&) {
  const auto now = std::chrono::steady_clock::now();
  // The first data record posts at once, and later ones post only after kProgressStepMs. For
  // example, with records at 0, 40, 90 and 130 ms, posts go out at 0 and 130; the records at 40
  // and 90 only set the pending flag.
  if (!m_posted || now - m_lastPost >= std::chrono::milliseconds(kProgressStepMs))
    PostPosition();
  else
    m_positionPending = true;
}

void CTransferThread::OnWorkerEnd() {
  // A position withheld by the throttle is posted before the end message, so the last value shown
  // is the final total.
  if (m_positionPending) PostPosition();
  if (m_pOwner) PostMessage(m_pOwner->RecWriterWindow(), WM_DOWNLOAD_END, 0, 0);
}

}  // namespace vidarc
