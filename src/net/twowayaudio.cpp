#include "net/twowayaudio.h"

#include <thread>

namespace vidarc {

void CTwoWayAudio::Register(CCommandTable& table) {
  table.Register(A_LISTEN_ACK, [this](const NetHeader& h) { return RecvFn_ListenAck(h); });
  table.Register(A_LISTEN_NACK, [this](const NetHeader& h) { return RecvFn_ListenNack(h); });
  // The stop's acceptance carries nothing; what a peer sends with it is
  // dropped so that the stream stays aligned.
  table.Register(A_LISTEN_STOP_ACK, [this](const NetHeader& h) { return m_link.DropPayload(h.PayloadSize()); });
}

void CTwoWayAudio::StartListen() {
  if (!m_owner->HasSoundDevice()) return;
  m_bListenRequested = true;
  if (!m_link.Send(A_LISTEN_REQ)) m_bListenRequested = false;
}

void CTwoWayAudio::StopListen() {
  m_bListenRequested = false;
  // The stop request goes whenever the uplink ran, sound device or not.
  if (m_bListenOn.exchange(false)) m_link.Send(A_LISTEN_STOP_REQ);
  m_link.PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
}

void CTwoWayAudio::OnListenStarted() {
  m_bListenOn = true;
  m_link.PostButtonLook(IDC_BTN_MIKE, ButtonLook::kLit);
}

void CTwoWayAudio::OnListenStopped() {
  m_bListenRequested = false;
  m_bListenOn = false;
  m_link.PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
}

void CTwoWayAudio::Shutdown() {
  m_bListenRequested = false;
  if (m_bListenOn) {
    m_bListenOn = false;  // the sender goes below without a stop request
    m_link.PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
  }
}

bool CTwoWayAudio::RecvFn_ListenAck(const NetHeader& h) {
  if (h.PayloadSize() && !m_link.DropPayload(h.PayloadSize())) return false;
  // Only the answer to our own request switches the microphone on.
  if (m_bListenRequested.exchange(false)) PostMessage(m_owner->NetOwnerWindow(), WM_A_LISTEN_ACK);
  return true;
}

bool CTwoWayAudio::RecvFn_ListenNack(const NetHeader& h) {
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  m_bListenRequested = false;
  StatusReport st;
  if (!RefusalStatus(A_LISTEN_NACK, reason, st)) {
    // A reason without a text: its number is shown, nothing is stopped.
    if (RefusalReport(A_LISTEN_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
    return true;
  }
  if (reason != 1 && reason != 54) {
    PostMessage(m_owner->NetOwnerWindow(), WM_A_LISTEN_STOP);
    std::this_thread::yield();
  }
  m_link.PostStatus(st.kind, st.code);
  return true;
}

}  // namespace vidarc
