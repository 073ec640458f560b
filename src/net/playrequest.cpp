/*
 * Sends the request that starts a remote playback and tracks whether it still waits, using a flag
 * and a steady-clock time stamp. StartRequest sets the flag; the receive handlers or Answered
 * clear it, and IsRequestPending clears it once the time-out passes. The last time and the event
 * ids share one mutex, so readers get whole copies.
 */
#include "net/playrequest.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "net/searchstore.h"
#include "platform/trace.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Steady time, so a change of the wall clock neither shortens nor stretches the request time-out.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CPlayRequest::CPlayRequest(INetLink& link, INetOwner* owner, CSearchStore& search)
    : m_link(link), m_owner(owner), m_search(search) {}

void CPlayRequest::Register(CCommandTable& table) {
  table.Register(PLAY_ON_NACK, [this](const NetHeader& h) { return RecvFn_PlayRefused(h); });
  table.Register(PLAY_OFF_NACK, [this](const NetHeader& h) { return RecvFn_PlayRefused(h); });
  table.Register(PLAY_ABSTIME_CHANGE, [this](const NetHeader& h) { return RecvFn_PlayAbsTime(h); });
}

bool CPlayRequest::StartRequest(NetCommand command, const uint8_t body[24], const RemotePlayState& state) {
  if (m_owner->HasLocalPlayer()) return false;
  m_search.SetPlayState(state);
  // The searched channel mask is read by GetBE32 from the body's first four bytes.
  m_nSearchChannelMask = GetBE32(body);
  // Everything the answer reads is written before the request goes out.
  m_requestAt = SteadyMs();
  // Were the flag set after Send, an answer arriving in between could clear it first, and the
  // request would then look pending until the time-out.
  m_bRequestPending = true;
  if (!m_link.Send(command, body, 24)) {
    m_bRequestPending = false;
    return false;
  }
  return true;
}

bool CPlayRequest::IsRequestPending() {
  if (!m_bRequestPending.load()) return false;
  // With the default of 30000 ms, a request made at 1000 stays pending until 31000.
  if (SteadyMs() - m_requestAt.load() < m_requestTimeoutMs) return true;
  // The recorder never answered: the request is forgotten.
  if (m_bRequestPending.exchange(false)) Trace("connection: play request unanswered, dropped\n");
  return false;
}

bool CPlayRequest::AbsTime(uint8_t out[8]) const {
  std::lock_guard<std::mutex> g(m_csAbsTime);
  std::memcpy(out, m_PlayAbsTime, 8);
  return m_bAbsTimeValid;
}

void CPlayRequest::SetPlayEventIds(const uint8_t id1[4], const uint8_t id2[4]) {
  std::lock_guard<std::mutex> g(m_csAbsTime);
  std::memcpy(m_playEventId1, id1, 4);
  std::memcpy(m_playEventId2, id2, 4);
}

void CPlayRequest::PlayEventIds(uint8_t id1[4], uint8_t id2[4]) const {
  std::lock_guard<std::mutex> g(m_csAbsTime);
  std::memcpy(id1, m_playEventId1, 4);
  std::memcpy(id2, m_playEventId2, 4);
}

bool CPlayRequest::RecvFn_PlayRefused(const NetHeader& h) {
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  if (h.Command() == PLAY_ON_NACK) {
    OnRefused(reason);
  } else {
    // PLAY_OFF_NACK leaves the pending flag alone and posts a status only when RefusalReport
    // yields one.
    StatusReport st;
    if (RefusalReport(h.Command(), reason, st)) m_link.PostStatus(st.kind, st.code);
  }
  return true;
}

bool CPlayRequest::RecvFn_PlayAbsTime(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  if (size && !m_link.ReadPayload(payload.data(), size)) return false;
  OnAbsTime(payload.data(), size);
  return true;
}

void CPlayRequest::OnRefused(int reason) {
  m_bRequestPending = false;
  StatusReport st;
  if (RefusalReport(PLAY_ON_NACK, reason, st)) m_link.PostStatus(st.kind, st.code);
}

void CPlayRequest::OnAbsTime(const uint8_t* payload, size_t size) {
  // A payload of any other size is ignored, and the previous time stays.
  if (size != 8) return;
  std::lock_guard<std::mutex> g(m_csAbsTime);
  std::memcpy(m_PlayAbsTime, payload, 8);
  m_bAbsTimeValid = true;
}

}  // namespace vidarc
