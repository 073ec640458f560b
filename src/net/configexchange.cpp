// The configuration record exchange, the relay-control block and the
// maintenance commands' refusals.
//
// The receive thread collects DB_INFO_ACK and checks its CRC-32; a record
// that holds is staged under m_csDb and the main window is told. The main
// window takes it on its own thread when no setup frame is open, so the
// record a frame edits is never written behind its back; the frame's OK
// hands the same record, edited, back to SendDbUpdate.
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "net/noticerules.h"
#include "net/configexchange.h"
#include "platform/trace.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace vidarc {

CConfigExchange::CConfigExchange(INetLink& link, INetOwner* owner)
    : m_link(link), m_owner(owner), m_DbBuf(kDbBufSize) {}

void CConfigExchange::Register(CCommandTable& table) {
  table.Register(DB_INFO_ACK, [this](const NetHeader& h) { return RecvFn_DbInfoAck(h); });
  table.Register(DB48_INFO_NACK, [this](const NetHeader& h) { return RecvFn_DbInfoNack(h); });
  table.Register({DB_UPDATE_ACK, DB_UPDATE_NACK}, [this](const NetHeader& h) { return RecvFn_DbUpdateAnswer(h); });
  table.Register(DB_UPDATABLE, [this](const NetHeader& h) { return RecvFn_DbUpdatable(h); });
  table.Register({SET_DB_UPDATABLE_ACK, SET_DB_UPDATABLE_NACK},
                 [this](const NetHeader& h) { return RecvFn_SetDbUpdatableAnswer(h); });
  // The maintenance commands' answers: an acceptance carries nothing (what
  // a peer sends with it is dropped so that the stream stays aligned), a
  // refusal its status box.
  table.Register({DB_INIT_ACK, SEND_TEST_MAIL_ACK, REBOOT_ACK, POWEROFF_ACK},
                 [this](const NetHeader& h) { return m_link.DropPayload(h.PayloadSize()); });
  table.Register({DB_INIT_NACK, SEND_TEST_MAIL_NACK, REBOOT_NACK, POWEROFF_NACK},
                 [this](const NetHeader& h) { return m_link.ReportRefusal(h); });
}

void CConfigExchange::ExpireRequest() {
  // A configuration request whose whole answer does not come ends, so that
  // RSetup and the commands that wait for the exchange work again.
  int request = 0;
  if (m_bDbRequestPending && m_dbAnswer.Expire(CAnswerWatch::Clock::now(), &request)) {
    Trace("connection: no whole answer to the configuration request\n");
    // The fragments of a record that was arriving hold its passwords, and
    // an update that got no answer is not offered again.
    m_DbBuf.Wipe();
    if (request == kUpdateRequest) DropEditedRecord();
    m_bDbRequestPending = false;
    m_link.PostStatus(kStatusNoAnswer, kNoAnswerSetup);
  }
}

bool CConfigExchange::TakeAnswer(DbRequest request, const char* what) {
  switch (m_dbAnswer.Take(request)) {
    case CAnswerWatch::Answer::kTaken:
      return true;
    case CAnswerWatch::Answer::kLate:
      // The operator was told that the recorder did not answer.
      Trace("connection: %s after its time dropped\n", what);
      return false;
    case CAnswerWatch::Answer::kUnasked:
      break;
  }
  Trace("connection: %s that no request waits for dropped\n", what);
  return false;
}

void CConfigExchange::ToggleRelay() { SendSetDbUpdatable(m_nRelayState == 1 ? 2 : 1); }

void CConfigExchange::SendReboot() { m_link.Send(REBOOT_REQ); }

void CConfigExchange::SendDbInit() {
  m_link.Send(DB_INIT_REQ);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  m_link.Sinks().CloseWindow(ReplyWindow::kRemoteSetup);
}

size_t CConfigExchange::EditedRecordLength() const {
  std::lock_guard<std::mutex> g(m_csDb);
  return m_editLength;
}

void CConfigExchange::SendDbInfoRequest() {
  // Pending until the recorder answers: meanwhile the commands that would
  // touch the configuration stay silent. The answer's wait starts before
  // the flag is set, so that the receive thread never sees the flag with
  // an earlier wait.
  if (m_bDbRequestPending) return;
  m_dbAnswer.Arm(kInfoRequest);
  if (m_bDbRequestPending.exchange(true)) return;
  if (!m_link.Send(DB_INFO_REQ)) m_bDbRequestPending = false;
}

bool CConfigExchange::RecvFn_DbInfoAck(const NetHeader& h) {
  const CCollector::Result r = m_link.Collect(m_DbBuf, h);
  if (r == CCollector::kReadFailed) return false;
  if (r == CCollector::kMore) {
    // The pieces of a record that no request waits for (one after its time,
    // or one nobody asked for) are not kept until a last piece that may
    // never come: they hold passwords.
    if (!m_dbAnswer.Awaits(kInfoRequest)) m_DbBuf.Wipe();
    return true;
  }
  if (!TakeAnswer(kInfoRequest, "configuration record")) {
    m_DbBuf.Wipe();  // it holds passwords as much as a record in time
    return true;
  }
  // A record that overran the buffer or has no room for its CRC-32 is
  // damaged like one whose CRC-32 does not match.
  ConfigRecord record;
  const bool good = r == CCollector::kComplete && record.LoadPayload(m_DbBuf.Data(), m_DbBuf.Size());
  if (!good) {
    Trace("connection: configuration record of %zu bytes damaged\n", m_DbBuf.Size());
    m_DbBuf.Wipe();
    m_link.PostStatus(kStatusSetupDamaged, 0);
    m_bDbRequestPending = false;
    return true;
  }
  {
    std::lock_guard<std::mutex> g(m_csDb);
    m_stagedRecord = std::move(record);
    m_bRecordStaged = true;
  }
  // The record holds passwords: the staged copy is the only one left.
  m_DbBuf.Wipe();
  PostMessage(m_owner->NetOwnerWindow(), WM_DB_INFO_ACK, 0, 0);
  return true;
}

bool CConfigExchange::TakeConfigRecord(ConfigRecord& record) {
  std::lock_guard<std::mutex> g(m_csDb);
  if (!m_bRecordStaged) return false;
  m_bRecordStaged = false;
  // A record kept to go again will not: a newer one is being edited.
  m_editRecord.Wipe();
  record = std::move(m_stagedRecord);
  m_editLength = record.Length();
  return true;
}

void CConfigExchange::DropEditedRecord() {
  std::lock_guard<std::mutex> g(m_csDb);
  m_editRecord.Wipe();
  m_editLength = 0;
}

bool CConfigExchange::SendDbUpdate(ConfigRecord&& edited) {
  {
    std::lock_guard<std::mutex> g(m_csDb);
    m_editRecord = std::move(edited);
    m_editLength = m_editRecord.Length();
  }
  return SendKeptRecord();
}

bool CConfigExchange::ResendDbUpdate() {
  // Only this thread marks the exchange pending; the send does, once its
  // answer's wait has started.
  if (m_bDbRequestPending) return false;
  return SendKeptRecord();
}

bool CConfigExchange::SendKeptRecord() {
  std::vector<uint8_t> out;
  size_t length;
  {
    std::lock_guard<std::mutex> g(m_csDb);
    length = m_editRecord.Length();
    if (length > 0 && length + 4 <= kMaxPayload) {
      out = m_editRecord.StorePayload();
    } else {
      m_editRecord.Wipe();
      m_editLength = 0;
    }
  }
  if (out.empty()) {
    // One message carries the whole record; one that does not fit is not
    // cut, the recorder would not put it together.
    Trace("connection: configuration record of %zu bytes too long to send\n", length);
    if (length > 0)
      m_link.PostStatus(kStatusSetupNotSent, kSetupTooLarge);
    else
      m_link.PostStatus(kStatusRequestRefused, 7);
    m_bDbRequestPending = false;
    return false;
  }
  m_dbAnswer.Arm(kUpdateRequest);
  m_bDbRequestPending = true;
  const bool sent = m_link.Send(DB_UPDATE_REQ, out.data(), out.size());
  WipeBytes(out);
  if (!sent) {
    m_bDbRequestPending = false;
    DropEditedRecord();
  }
  return sent;
}

bool CConfigExchange::RecvFn_DbInfoNack(const NetHeader& h) {
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  if (!TakeAnswer(kInfoRequest, "refusal of the configuration record")) return true;
  StatusReport st;
  if (RefusalReport(DB48_INFO_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  // The refusal ends the request: left pending, every command that waits
  // for the exchange would stay locked until the next login.
  m_bDbRequestPending = false;
  return true;
}

bool CConfigExchange::RecvFn_DbUpdateAnswer(const NetHeader& h) {
  if (h.Command() == DB_UPDATE_ACK) {
    if (!m_link.DropPayload(h.PayloadSize())) return false;
    // A late or unasked acceptance leaves alone the record a newer frame
    // edits, the newer request's wait and the operator's last box.
    if (!TakeAnswer(kUpdateRequest, "acceptance of the configuration record")) return true;
    DropEditedRecord();  // the recorder has it; nothing can go again
    m_bDbRequestPending = false;
    m_link.PostStatus(kStatusSetupSaved, 0);
    return true;
  }
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  if (!TakeAnswer(kUpdateRequest, "refusal of the configuration record")) return true;
  StatusReport st;
  // The record is kept while the box may still ask to send it again.
  if (RefusalStatus(DB_UPDATE_NACK, reason, st)) {
    m_link.PostStatus(st.kind, st.code);
  } else {
    DropEditedRecord();
    if (RefusalReport(DB_UPDATE_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  }
  m_bDbRequestPending = false;
  return true;
}

bool CConfigExchange::RecvFn_DbUpdatable(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  if (size != kDbUpdatableSize) {
    Trace("connection: relay block of %zu bytes dropped\n", size);
    return true;
  }
  {
    std::lock_guard<std::mutex> g(m_csDb);
    std::memcpy(m_DbUpdatable, p.data(), kDbUpdatableSize);
  }
  m_nRelayState = p[0];
  m_link.PostButtonLook(IDC_RELAYCTRL, RelayButtonLook(p[0]));
  return true;
}

void CConfigExchange::SendSetDbUpdatable(uint8_t state) {
  // Set before the send, so that the answer can never come first (its wait
  // before the flag).
  if (m_bDbRequestPending) return;
  m_dbAnswer.Arm(kRelayRequest);
  if (m_bDbRequestPending.exchange(true)) return;
  uint8_t block[kDbUpdatableSize];
  {
    std::lock_guard<std::mutex> g(m_csDb);
    m_DbUpdatable[0] = state;
    std::memcpy(block, m_DbUpdatable, sizeof block);
  }
  if (!m_link.Send(SET_DB_UPDATABLE, block, sizeof block)) m_bDbRequestPending = false;
}

bool CConfigExchange::RecvFn_SetDbUpdatableAnswer(const NetHeader& h) {
  if (h.Command() == SET_DB_UPDATABLE_ACK) {
    if (!m_link.DropPayload(h.PayloadSize())) return false;
    if (!TakeAnswer(kRelayRequest, "acceptance of the relay block")) return true;
  } else {
    const int reason = m_link.ReadReason(h);
    if (reason == kReasonReadFailed) return false;
    if (!TakeAnswer(kRelayRequest, "refusal of the relay block")) return true;
    StatusReport st;
    if (RefusalReport(SET_DB_UPDATABLE_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
  }
  m_bDbRequestPending = false;
  return true;
}

}  // namespace vidarc
