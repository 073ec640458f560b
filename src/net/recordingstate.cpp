/*
 * Tracks whether the recorder is recording and shows it on the record button. The status notice
 * and the answers to the record commands each read their whole payload, turn it into on or off,
 * store that in the atomic flag and post the button's look. Refusals of the record commands go to
 * the link's refusal report.
 */
#include "net/recordingstate.h"

#include <vector>

#include "net/noticerules.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Only a status notice of exactly this size changes the state.
constexpr size_t kRecStatusSize = 16;

}  // namespace

void CRecordingState::Register(CCommandTable& table) {
  table.Register(REC_STATUS, [this](const NetHeader& h) { return RecvFn_RecStatus(h); });
  table.Register({REC_ON_ACK, REC_OFF_ACK}, [this](const NetHeader& h) { return RecvFn_RecAnswer(h); });
  table.Register({REC_ON_NACK, REC_OFF_NACK}, [this](const NetHeader& h) { return m_link.ReportRefusal(h); });
}

bool CRecordingState::RecvFn_RecStatus(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  // The payload is read whatever its size, so the stream stays at the next header.
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  // Any other size is read and ignored, and the connection goes on.
  if (size != kRecStatusSize) return true;
  // The second big-endian word decides: 5 lights the button, 6 darkens it.
  const bool on = GetBE32(p.data() + 4) < 6;
  m_bRecordOn = on;
  m_link.PostButtonLook(IDC_PLAY_RECORD, on ? ButtonLook::kLit : ButtonLook::kNormal);
  return true;
}

bool CRecordingState::RecvFn_RecAnswer(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  if (size < 4) return true;  // no state in it
  // The answered command and the first big-endian word together give the state.
  const bool on = RecordingAfterAnswer(h.Command(), GetBE32(p.data()));
  m_bRecordOn = on;
  m_link.PostButtonLook(IDC_PLAY_RECORD, on ? ButtonLook::kLit : ButtonLook::kNormal);
  return true;
}

}  // namespace vidarc
