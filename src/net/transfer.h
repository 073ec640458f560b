#pragma once
// The download capability of a connection: the backup request
// (TRANS_DATA_REQ with its range), the recorder's answers to it (the size,
// the refusal with the space it lacks, the end, the failure), the
// TRANS_DATA messages collected whole for the download writer, the pause
// that gives the writer time, and the stop.
//
// Threads: the user-interface thread starts and stops; the receive thread
// runs the handlers. The writer is replaced and used under m_csTransfer;
// the message being collected is the receive thread's alone.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"

namespace vidarc {

// The sizes of the last space shortage, in megabytes.
struct SpaceReport {
  int32_t need = 0;
  int32_t free = 0;
};

class CTransfer {
 public:
  explicit CTransfer(INetLink& link) : m_link(link) {}
  CTransfer(const CTransfer&) = delete;
  CTransfer& operator=(const CTransfer&) = delete;

  void Register(CCommandTable& table);

  // Backup: the download writer takes the TRANS_DATA messages from now on,
  // the transfer is on and the data is asked for (TRANS_DATA_REQ with the
  // range body). False, the writer stopped and gone, when the request could
  // not be sent.
  bool StartTransfer(std::unique_ptr<IDownloadWriter> writer, const void* body, size_t length);
  // Ends the download; `why` goes to its writer.
  void StopTransfer(TransferEnd why = TransferEnd::kStopped);
  bool HasTransferWriter() const;
  bool IsTransferOn() const { return m_bTransferOn.load(); }

  // The main window's figures for the status box of too little room.
  void SetSpaceReport(int32_t need, int32_t free) {
    m_nNeedSpace = need;
    m_nFreeSpace = free;
  }
  // The sizes of the last space shortage, used once: a report with both
  // sizes is cleared by taking it.
  SpaceReport TakeSpaceReport();

  // The receive thread's pause after each TRANS_DATA message the writer
  // took is the writer's queue count / 8 ms, at most this long: a writer that
  // stops taking never holds the receive thread for good.
  static constexpr int kTransferPauseLimitMs = 200;
  static int TransferPauseMs(size_t queueCount);
  // How the receive thread takes the download's pause (set before it runs;
  // tests record the pauses instead of sleeping).
  void SetTransferSleep(std::function<void(int ms)> sleep) { m_transferSleep = std::move(sleep); }

 private:
  friend struct CScreenNetTestAccess;

  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_TransOnAck(const NetHeader& h);
  bool RecvFn_TransOnNack(const NetHeader& h);
  bool RecvFn_TransData(const NetHeader& h);
  bool RecvFn_TransEnd(const NetHeader& h);

  INetLink& m_link;
  std::atomic<bool> m_bTransferOn{false};
  // The sizes of the last space shortage (megabytes), stored before the
  // status report that shows them and cleared by it.
  std::atomic<int32_t> m_nNeedSpace{0};
  std::atomic<int32_t> m_nFreeSpace{0};
  mutable std::mutex m_csTransfer;
  std::unique_ptr<IDownloadWriter> m_pTransfer;
  static constexpr size_t kTransDataCapacity = 2400000;
  CCollector m_transCollector{kTransDataCapacity};
  std::function<void(int ms)> m_transferSleep = [](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
};

}  // namespace vidarc
