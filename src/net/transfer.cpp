#include "net/transfer.h"

#include <algorithm>

#include "platform/trace.h"
#include "net/transrecord.h"
#include "util/bytes.h"

namespace vidarc {

void CTransfer::Register(CCommandTable& table) {
  table.Register(TRANS_ON_ACK, [this](const NetHeader& h) { return RecvFn_TransOnAck(h); });
  table.Register(TRANS_ON_NACK, [this](const NetHeader& h) { return RecvFn_TransOnNack(h); });
  table.Register(TRANS_DATA, [this](const NetHeader& h) { return RecvFn_TransData(h); });
  table.Register({TRANS_ON_DONE, TRANS_ON_FAIL, TRANS_OFF_NACK}, [this](const NetHeader& h) { return RecvFn_TransEnd(h); });
  // The stop's acceptance carries nothing; what a peer sends with it is
  // dropped so that the stream stays aligned.
  table.Register(TRANS_OFF_ACK, [this](const NetHeader& h) { return m_link.DropPayload(h.PayloadSize()); });
}

void CTransfer::StopTransfer(TransferEnd why) {
  if (m_bTransferOn.exchange(false)) m_link.Send(TRANS_OFF_REQ);
  // The writer drains what it has (bounded by its own stall limit), closes
  // the set and posts its end; what arrives later is dropped.
  std::unique_ptr<IDownloadWriter> writer;
  {
    std::lock_guard<std::mutex> g(m_csTransfer);
    writer = std::move(m_pTransfer);
  }
  if (writer) writer->Stop(why);
}

bool CTransfer::StartTransfer(std::unique_ptr<IDownloadWriter> writer, const void* body, size_t length) {
  StopTransfer();  // one download at a time
  {
    std::lock_guard<std::mutex> g(m_csTransfer);
    m_pTransfer = std::move(writer);
  }
  m_bTransferOn = true;
  if (m_link.Send(TRANS_DATA_REQ, body, length)) return true;
  m_bTransferOn = false;
  StopTransfer();
  return false;
}

bool CTransfer::HasTransferWriter() const {
  std::lock_guard<std::mutex> g(m_csTransfer);
  return m_pTransfer != nullptr;
}

SpaceReport CTransfer::TakeSpaceReport() {
  SpaceReport r{m_nNeedSpace.load(), m_nFreeSpace.load()};
  if (r.need > 0 && r.free > 0) {
    m_nNeedSpace = 0;
    m_nFreeSpace = 0;
  }
  return r;
}

bool CTransfer::RecvFn_TransOnAck(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  if (size && !m_link.ReadPayload(payload.data(), size)) return false;
  // Only the first four bytes mean something: the size in KB. Less than
  // that gives no size.
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  if (size >= 4) reply->payload.assign(payload.begin(), payload.begin() + 4);
  m_link.Sinks().PostReply(ReplyWindow::kRemoteSearch, std::move(reply));
  return true;
}

bool CTransfer::RecvFn_TransOnNack(const NetHeader& h) {
  uint8_t extra[8] = {};
  const bool withSpace = h.PayloadSize() == 12;
  const int reason = m_link.ReadReason(h, extra);
  if (reason == kReasonReadFailed) return false;
  if (reason == 87 && withSpace) {
    m_nNeedSpace = int32_t(GetBE32(extra));
    m_nFreeSpace = int32_t(GetBE32(extra + 4));
  }
  StatusReport st;
  if (RefusalReport(TRANS_ON_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  m_link.Sinks().PostReply(ReplyWindow::kRemoteSearch, ReasonReply(h, reason));
  return true;
}

bool CTransfer::RecvFn_TransData(const NetHeader& h) {
  const CCollector::Result r = m_link.Collect(m_transCollector, h);
  if (r == CCollector::kReadFailed) return false;
  if (r == CCollector::kMore) return true;
  const bool whole = r == CCollector::kComplete;
  const uint8_t* data = m_transCollector.Data();
  const size_t n = m_transCollector.Size();
  size_t seen = 0;
  bool queued = false;
  {
    std::lock_guard<std::mutex> g(m_csTransfer);
    // Without a writer, or for a message that overran its buffer, the data
    // is dropped; the set keeps what it has.
    if (m_pTransfer && whole && n > 0) {
      const uint8_t kind = n >= 20 && GetBE32(data + 16) == kFrameRecordMagic ? kTransKindFrame : kTransKindAudio;
      size_t size = 0;
      auto rec = MakeTransRecord(h.word, TRANS_DATA, kind, data, n, nullptr, 0, &size);
      queued = m_pTransfer->Append(std::move(rec), size);
      seen = m_pTransfer->SeenQueueCount();
    }
  }
  m_transCollector.Reset();
  if (!whole) Trace("connection: TRANS_DATA over %zu bytes dropped\n", m_transCollector.Capacity());
  // The receive thread gives the writer time in step with its queue.
  if (queued) {
    const int ms = TransferPauseMs(seen);
    if (ms > 0) m_transferSleep(ms);
  }
  return true;
}

int CTransfer::TransferPauseMs(size_t queueCount) {
  // Limited before narrowing: a count past the int range must not wrap to
  // no pause at all.
  return int(std::min<size_t>(queueCount / 8, size_t(kTransferPauseLimitMs)));
}

bool CTransfer::RecvFn_TransEnd(const NetHeader& h) {
  const uint16_t command = h.Command();
  if (command == TRANS_ON_DONE) {
    if (!m_link.DropPayload(h.PayloadSize())) return false;
    StopTransfer(TransferEnd::kDone);
    return true;
  }
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  // The reason box is posted before the download ends: the end's report
  // then waits behind it, where a box posted after the report would find a
  // box open and be dropped.
  StatusReport st;
  if (RefusalReport(command, reason, st)) m_link.PostStatus(st.kind, st.code);
  if (command == TRANS_ON_FAIL) StopTransfer(TransferEnd::kRecorderFailed);
  return true;
}

}  // namespace vidarc
