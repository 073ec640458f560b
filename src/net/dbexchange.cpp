// The configuration record exchange, the relay-control block, the
// maintenance commands' refusals and the firmware replies.
//
// The receive thread collects DB_INFO_ACK and checks its CRC-32; a record
// that holds is staged under m_csDb and the main window is told. The main
// window takes it on its own thread when no setup frame is open, so the
// buffer a frame edits is never written behind its back; the record taken
// is the one whose length and tail go back with DB_UPDATE_REQ.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "net/noticerules.h"
#include "net/screennet.h"
#include "platform/trace.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace vidarc {

void CScreenNet::SendDbInfoRequest() {
  // Pending until the recorder answers: meanwhile the commands that would
  // touch the configuration stay silent. The answer's wait starts before
  // the flag is set, so that the receive thread never sees the flag with
  // an earlier wait.
  if (m_bDbRequestPending) return;
  m_dbAnswer.Arm();
  if (m_bDbRequestPending.exchange(true)) return;
  if (!Send(DB_INFO_REQ)) m_bDbRequestPending = false;
}

bool CScreenNet::RecvFn_DbInfoAck(const NetHeader& h) {
  const CCollector::Result r = m_DbBuf.Take(m_nSocket.load(), h, &m_bRecvStop);
  if (r == CCollector::kReadFailed) return false;
  if (r == CCollector::kMore) return true;
  if (!m_dbAnswer.Answered()) {
    // Too late: the operator was told that the recorder did not answer.
    Trace("connection: configuration record after its time dropped\n");
    m_DbBuf.Reset();
    return true;
  }
  // A record that overran the buffer or has no room for its CRC-32 is
  // damaged like one whose CRC-32 does not match.
  ConfigRecord record;
  const bool good = r == CCollector::kComplete && record.LoadPayload(m_DbBuf.Data(), m_DbBuf.Size());
  if (!good) {
    Trace("connection: configuration record of %zu bytes damaged\n", m_DbBuf.Size());
    m_DbBuf.Wipe();
    PostStatus(kStatusSetupDamaged, 0);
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

bool CScreenNet::TakeConfigRecord(uint8_t* configBuf) {
  {
    std::lock_guard<std::mutex> g(m_csDb);
    if (!m_bRecordStaged) return false;
    m_bRecordStaged = false;
    m_editRecord = std::move(m_stagedRecord);
    m_stagedRecord.Wipe();
    m_editRecord.ReadBytes(0, std::span<uint8_t>(configBuf, kConfigRecordMax));
  }
  return true;
}

void CScreenNet::DropEditedRecord() {
  std::lock_guard<std::mutex> g(m_csDb);
  m_editRecord.Wipe();
}

bool CScreenNet::SendDbUpdate(const uint8_t* configBuf) {
  std::vector<uint8_t> out;
  size_t length;
  {
    std::lock_guard<std::mutex> g(m_csDb);
    length = m_editRecord.Length();
    if (length > 0 && length + 4 <= kMaxPayload) {
      if (configBuf) {
        // The edited bytes in front, the part the main window does not
        // keep as it came; kept so that a refused record can go again.
        std::vector<uint8_t> whole = m_editRecord.Store();
        std::memcpy(whole.data(), configBuf, std::min(length, kConfigRecordMax));
        m_editRecord.Load(whole.data(), whole.size());
        WipeBytes(whole);
      }
      out = m_editRecord.StorePayload();
    } else {
      m_editRecord.Wipe();
    }
  }
  if (out.empty()) {
    // One message carries the whole record; one that does not fit is not
    // cut, the recorder would not put it together.
    Trace("connection: configuration record of %zu bytes too long to send\n", length);
    if (length > 0)
      PostStatus(kStatusSetupNotSent, kSetupTooLarge);
    else
      PostStatus(kStatusRequestRefused, 7);
    m_bDbRequestPending = false;
    return false;
  }
  m_dbAnswer.Arm();
  m_bDbRequestPending = true;
  const bool sent = Send(DB_UPDATE_REQ, out.data(), out.size());
  WipeBytes(out);
  if (!sent) {
    m_bDbRequestPending = false;
    DropEditedRecord();
  }
  return sent;
}

bool CScreenNet::ResendDbUpdate() {
  // Only this thread marks the exchange pending; the send does, once its
  // answer's wait has started.
  if (m_bDbRequestPending) return false;
  return SendDbUpdate(nullptr);
}

bool CScreenNet::RecvFn_DbInfoNack(const NetHeader& h) {
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalStatus(DB48_INFO_NACK, reason, st)) PostStatus(st.kind, st.code);
  // The refusal ends the request: left pending, every command that waits
  // for the exchange would stay locked until the next login.
  m_bDbRequestPending = false;
  return true;
}

bool CScreenNet::RecvFn_DbUpdateAnswer(const NetHeader& h) {
  if (h.Command() == DB_UPDATE_ACK) {
    if (!DropPayload(h.PayloadSize())) return false;
    DropEditedRecord();  // the recorder has it; nothing can go again
    m_bDbRequestPending = false;
    PostStatus(kStatusSetupSaved, 0);
    return true;
  }
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  // The record is kept while the box may still ask to send it again.
  if (RefusalStatus(DB_UPDATE_NACK, reason, st))
    PostStatus(st.kind, st.code);
  else
    DropEditedRecord();
  m_bDbRequestPending = false;
  return true;
}

bool CScreenNet::RecvFn_Refusal(const NetHeader& h) {
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  StatusReport st;
  if (RefusalStatus(h.Command(), reason, st)) PostStatus(st.kind, st.code);
  return true;
}

bool CScreenNet::RecvFn_DbUpdatable(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  if (size && !ReadPayload(p.data(), size)) return false;
  if (size != kDbUpdatableSize) {
    Trace("connection: relay block of %zu bytes dropped\n", size);
    return true;
  }
  {
    std::lock_guard<std::mutex> g(m_csDb);
    std::memcpy(m_DbUpdatable, p.data(), kDbUpdatableSize);
  }
  m_nRelayState = p[0];
  PostButtonLook(IDC_RELAYCTRL, RelayButtonLook(p[0]));
  return true;
}

void CScreenNet::SendSetDbUpdatable(uint8_t state) {
  // Set before the send, so that the answer can never come first (its wait
  // before the flag).
  if (m_bDbRequestPending) return;
  m_dbAnswer.Arm();
  if (m_bDbRequestPending.exchange(true)) return;
  uint8_t block[kDbUpdatableSize];
  {
    std::lock_guard<std::mutex> g(m_csDb);
    m_DbUpdatable[0] = state;
    std::memcpy(block, m_DbUpdatable, sizeof block);
  }
  if (!Send(SET_DB_UPDATABLE, block, sizeof block)) m_bDbRequestPending = false;
}

bool CScreenNet::RecvFn_SetDbUpdatableAnswer(const NetHeader& h) {
  if (h.Command() == SET_DB_UPDATABLE_ACK) {
    if (!DropPayload(h.PayloadSize())) return false;
  } else {
    const int reason = ReadReason(h);
    if (reason == kReasonReadFailed) return false;
    StatusReport st;
    if (RefusalStatus(SET_DB_UPDATABLE_NACK, reason, st)) PostStatus(st.kind, st.code);
  }
  m_bDbRequestPending = false;
  return true;
}

bool CScreenNet::RecvFn_FirmwareReply(const NetHeader& h) {
  const uint16_t command = h.Command();
  int reason = 0;
  if (FirmwareReplyHasReason(command)) {
    reason = ReadReason(h);
    if (reason == kReasonReadFailed) return false;
  } else if (!DropPayload(h.PayloadSize())) {
    return false;
  }
  // The firmware dialog takes the reply as its window message; with no
  // dialog open it is dropped.
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  reply->payload.resize(4);
  PutBE32(reply->payload.data(), uint32_t(reason));
  std::lock_guard<std::mutex> g(m_csSinks);
  if (IReplySink* sink = m_sinks[size_t(ReplyWindow::kFirmware)]) sink->PostReply(std::move(reply));
  return true;
}

std::array<uint8_t, kSysEtcInfoSize> CScreenNet::SysEtcInfo() const {
  std::array<uint8_t, kSysEtcInfoSize> r;
  std::lock_guard<std::mutex> g(m_csFacts);
  std::memcpy(r.data(), m_SysEtcInfo, r.size());
  return r;
}

EtcInfo CScreenNet::SysEtcInfoEx() const {
  std::lock_guard<std::mutex> g(m_csFacts);
  return m_etcInfo;
}

std::array<uint8_t, kPresetRightsSize> CScreenNet::PresetRights() const {
  std::array<uint8_t, kPresetRightsSize> r;
  std::lock_guard<std::mutex> g(m_csFacts);
  std::memcpy(r.data(), m_PresetRights, r.size());
  return r;
}

}  // namespace vidarc
