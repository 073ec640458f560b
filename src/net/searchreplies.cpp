// The recorder's answers to the remote search window: its month, day, event,
// log, system and status replies and their refusals.
#include <algorithm>
#include <cstring>

#include "net/searchreplies.h"
#include "platform/trace.h"
#include "net/statusinfo.h"
#include "net/transrecord.h"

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

void CSearchReplies::Register(CCommandTable& table) {
  table.Register({PLAY_INFO_MONTH_ACK, PLAY_INFO_DAY_ACK, EVENT_INFO_ACK, TRANS_INFO_MONTH_ACK, TRANS_INFO_DAY_ACK,
                  LOG_INFO_ACK, SYSTEM_INFO_ACK, STATUS_INFO_ACK},
                 [this](const NetHeader& h) { return RecvFn_SearchReply(h); });
  table.Register({PLAY_INFO_MONTH_NACK, PLAY_INFO_DAY_NACK, EVENT_INFO_NACK, TRANS_INFO_MONTH_NACK,
                  TRANS_INFO_DAY_NACK, LOG_INFO_NACK, SYSTEM_INFO_NACK, STATUS_INFO_NACK},
                 [this](const NetHeader& h) { return RecvFn_SearchRefusal(h); });
}

bool CSearchReplies::RecvFn_SearchReply(const NetHeader& h) {
  const uint16_t command = h.Command();
  // A fragment of another reply than the one being collected starts anew:
  // the recorder answers one request at a time.
  if (m_nSearchCollecting != command) {
    m_searchCollector.Reset();
    m_nSearchCollecting = command;
  }
  const CCollector::Result r = m_link.Collect(m_searchCollector, h);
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
    m_link.PostStatus(kStatusNoData, 0);
  m_link.Sinks().PostReply(ReplyWindow::kRemoteSearch, std::move(reply));
  return true;
}

bool CSearchReplies::RecvFn_SearchRefusal(const NetHeader& h) {
  const uint16_t command = h.Command();
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  Trace("connection: %s, reason %d\n", CommandName(command), reason);
  // A month refused for want of data opens an empty calendar instead of a
  // report.
  const bool emptyMonth = (command == PLAY_INFO_MONTH_NACK || command == TRANS_INFO_MONTH_NACK) && reason == 83;
  StatusReport st;
  if (!emptyMonth && RefusalReport(command, reason, st)) m_link.PostStatus(st.kind, st.code);
  if (command == LOG_INFO_NACK || command == SYSTEM_INFO_NACK || command == STATUS_INFO_NACK) {
    m_link.Sinks().CloseWindow(ReplyWindow::kRemoteSearch);
    return true;
  }
  // The window learns of it as a reply carrying the reason, so that it
  // stops waiting (or opens its empty panel).
  m_link.Sinks().PostReply(ReplyWindow::kRemoteSearch, ReasonReply(h, reason));
  return true;
}

}  // namespace vidarc
