// The recorder's answers to the remote search window: its month, day, event,
// log, system and status replies, their refusals, and the download's
// answers. The receive thread collects a reply in its own bounded buffer and
// hands the whole reply to the window's sink; it never writes the window.
#include <algorithm>
#include <cstring>

#include "net/screennet.h"
#include "platform/trace.h"
#include "net/transrecord.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr size_t kMonthRecordBytes = 376;
constexpr size_t kDayRecordBytes = 24;

// Whole records only: a partial record at the end is not kept.
std::vector<uint8_t> WholeRecords(const std::vector<uint8_t>& payload, size_t recordSize) {
  const size_t n = payload.size() / recordSize * recordSize;
  return std::vector<uint8_t>(payload.begin(), payload.begin() + ptrdiff_t(n));
}

}  // namespace

bool IsSearchReply(uint16_t command) {
  switch (command) {
    case PLAY_INFO_MONTH_ACK:
    case PLAY_INFO_DAY_ACK:
    case EVENT_INFO_ACK:
    case TRANS_INFO_MONTH_ACK:
    case TRANS_INFO_DAY_ACK:
    case LOG_INFO_ACK:
    case SYSTEM_INFO_ACK:
    case STATUS_INFO_ACK:
      return true;
    default:
      return false;
  }
}

void CScreenNet::InstallSearchHandlers() {
  for (uint16_t c : {PLAY_INFO_MONTH_ACK, PLAY_INFO_DAY_ACK, EVENT_INFO_ACK, TRANS_INFO_MONTH_ACK, TRANS_INFO_DAY_ACK,
                     LOG_INFO_ACK, SYSTEM_INFO_ACK, STATUS_INFO_ACK})
    m_handlers[c] = &CScreenNet::RecvFn_SearchReply;
  for (uint16_t c : {PLAY_INFO_MONTH_NACK, PLAY_INFO_DAY_NACK, EVENT_INFO_NACK, TRANS_INFO_MONTH_NACK,
                     TRANS_INFO_DAY_NACK, LOG_INFO_NACK, SYSTEM_INFO_NACK, STATUS_INFO_NACK})
    m_handlers[c] = &CScreenNet::RecvFn_SearchRefusal;
  m_handlers[TRANS_ON_ACK] = &CScreenNet::RecvFn_TransOnAck;
  m_handlers[TRANS_ON_NACK] = &CScreenNet::RecvFn_TransOnNack;
  m_handlers[TRANS_DATA] = &CScreenNet::RecvFn_TransData;
  m_handlers[TRANS_ON_DONE] = &CScreenNet::RecvFn_TransEnd;
  m_handlers[TRANS_ON_FAIL] = &CScreenNet::RecvFn_TransEnd;
  m_handlers[TRANS_OFF_NACK] = &CScreenNet::RecvFn_TransEnd;
}

bool CScreenNet::PostToSearchWindow(std::unique_ptr<RecorderReply> reply) {
  std::lock_guard<std::mutex> g(m_csSinks);
  IReplySink* sink = m_sinks[size_t(ReplyWindow::kRemoteSearch)];
  if (!sink) return false;
  sink->PostReply(std::move(reply));
  return true;
}

bool CScreenNet::StartSearchPlay(const SearchPlayStart& start) {
  if (start.saveTables) m_search.SaveTables();
  // The sub-toolbar sends an event's ids back as they came.
  if (start.command == EVENT_PLAY_REQ) m_play.SetPlayEventIds(start.body.data() + 8, start.body.data() + 12);
  return m_play.StartRequest(NetCommand(start.command), start.body.data(), start.state);
}

SystemInfoSource CScreenNet::SystemInfo() const {
  return MakeSystemInfoSource(m_szAddress, sizeof m_szAddress, m_nPort, m_szDescription, sizeof m_szDescription,
                              Hello());
}

bool CScreenNet::RecvFn_SearchReply(const NetHeader& h) {
  const uint16_t command = h.Command();
  // A fragment of another reply than the one being collected starts anew:
  // the recorder answers one request at a time.
  if (m_nSearchCollecting != command) {
    m_searchCollector.Reset();
    m_nSearchCollecting = command;
  }
  const CCollector::Result r = m_searchCollector.Take(m_nSocket.load(), h, &m_bRecvStop);
  if (r == CCollector::kReadFailed) return false;
  if (r == CCollector::kMore) return true;
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  // A reply that overran the buffer was read to its end and arrives empty.
  if (r == CCollector::kComplete)
    reply->payload.assign(m_searchCollector.Data(), m_searchCollector.Data() + m_searchCollector.Size());
  m_searchCollector.Reset();
  m_nSearchCollecting = 0;
  Trace("connection: %s, %zu bytes\n", CommandName(command), reply->payload.size());
  if (command == PLAY_INFO_MONTH_ACK) m_search.SetMonthCopy(WholeRecords(reply->payload, kMonthRecordBytes));
  if (command == PLAY_INFO_DAY_ACK || command == EVENT_INFO_ACK)
    m_search.SetDayCopy(WholeRecords(reply->payload, kDayRecordBytes));
  // A status too short to read opens no panel: the operator is told there
  // is no data (the window stops waiting when it sees the reply).
  if (command == STATUS_INFO_ACK && !ParseStatusInfo(reply->payload.data(), reply->payload.size()))
    PostStatus(kStatusNoData, 0);
  PostToSearchWindow(std::move(reply));
  return true;
}

bool CScreenNet::RecvFn_SearchRefusal(const NetHeader& h) {
  const uint16_t command = h.Command();
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  Trace("connection: %s, reason %d\n", CommandName(command), reason);
  // A month refused for want of data opens an empty calendar instead of a
  // report.
  const bool emptyMonth = (command == PLAY_INFO_MONTH_NACK || command == TRANS_INFO_MONTH_NACK) && reason == 83;
  StatusReport st;
  if (!emptyMonth && RefusalStatus(command, reason, st)) PostStatus(st.kind, st.code);
  if (command == LOG_INFO_NACK || command == SYSTEM_INFO_NACK || command == STATUS_INFO_NACK) {
    CloseWindow(ReplyWindow::kRemoteSearch);
    return true;
  }
  // The window learns of it as a reply carrying the reason, so that it
  // stops waiting (or opens its empty panel).
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  reply->payload.resize(4);
  PutBE32(reply->payload.data(), uint32_t(reason));
  PostToSearchWindow(std::move(reply));
  return true;
}

bool CScreenNet::RecvFn_TransOnAck(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  if (size && !ReadPayload(payload.data(), size)) return false;
  // Only the first four bytes mean something: the size in KB. Less than
  // that gives no size.
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  if (size >= 4) reply->payload.assign(payload.begin(), payload.begin() + 4);
  PostToSearchWindow(std::move(reply));
  return true;
}

bool CScreenNet::RecvFn_TransOnNack(const NetHeader& h) {
  uint8_t extra[8] = {};
  const bool withSpace = h.PayloadSize() == 12;
  const int reason = ReadReason(h, extra);
  if (reason == kReasonReadFailed) return false;
  if (reason == 87 && withSpace) {
    m_nNeedSpace = int32_t(GetBE32(extra));
    m_nFreeSpace = int32_t(GetBE32(extra + 4));
  }
  StatusReport st;
  if (RefusalStatus(TRANS_ON_NACK, reason, st)) PostStatus(st.kind, st.code);
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  reply->payload.resize(4);
  PutBE32(reply->payload.data(), uint32_t(reason));
  PostToSearchWindow(std::move(reply));
  return true;
}

bool CScreenNet::RecvFn_TransData(const NetHeader& h) {
  const CCollector::Result r = m_transCollector.Take(m_nSocket.load(), h, &m_bRecvStop);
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

int CScreenNet::TransferPauseMs(size_t queueCount) {
  // Limited before narrowing: a count past the int range must not wrap to
  // no pause at all.
  return int(std::min<size_t>(queueCount / 8, size_t(kTransferPauseLimitMs)));
}

bool CScreenNet::RecvFn_TransEnd(const NetHeader& h) {
  const uint16_t command = h.Command();
  if (command == TRANS_ON_DONE) {
    if (!DropPayload(h.PayloadSize())) return false;
    StopTransfer(TransferEnd::kDone);
    return true;
  }
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  // The reason box is posted before the download ends: the end's report
  // then waits behind it, where a box posted after the report would find a
  // box open and be dropped.
  StatusReport st;
  if (RefusalStatus(command, reason, st)) PostStatus(st.kind, st.code);
  if (command == TRANS_ON_FAIL) StopTransfer(TransferEnd::kRecorderFailed);
  return true;
}

}  // namespace vidarc
