#include "net/receiveloop.h"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/trace.h"

namespace vidarc {

CReceiveLoop::CReceiveLoop(IReceiveHost& host, CHelloWatch& hello, const NetIntervals& intervals, CThreadGate& gate)
    : m_host(host),
      m_hello(hello),
      m_intervals(intervals),
      m_gate(gate),
      m_commands([this](const NetHeader& h) { return RecvFn_Unknown(h); }) {
  m_commands.Register({LIVE_STOP_ACK, PLAY_OFF_ACK}, [this](const NetHeader& h) { return RecvFn_Ack(h); });
}

int CReceiveLoop::MessageReadLimitMs() const {
  return std::min(m_hello.ReadLimitMs(), std::max(m_intervals.silenceLimitMs.load(), 1));
}

void CReceiveLoop::Run() {
  using Clock = std::chrono::steady_clock;
  pthread_setname_np(pthread_self(), "vidarc-receive");
  int s = m_nSocket.load();
  bool lost = true;
  // The last moment something arrived, or the watch for silence began.
  Clock::time_point heard = Clock::now();
  bool watching = false;
  while (!m_bStop) {
    if (m_hello.HelloOverdue()) m_hello.ReportHelloTimeOut();
    // Keep-alives get no answer, and TCP keep-alive only notices a host that
    // is gone: a recorder that keeps the connection open but stops sending
    // during live video or remote playback is noticed here.
    const bool expecting = m_host.IsStreaming();
    if (expecting && !watching) heard = Clock::now();
    watching = expecting;
    if (watching && Clock::now() - heard >= std::chrono::milliseconds(m_intervals.silenceLimitMs.load())) {
      Trace("connection: nothing arrived for %d ms; the connection counts as lost\n",
            m_intervals.silenceLimitMs.load());
      m_host.LogLostConnection();
      break;
    }
    m_host.ExpireWaits();
    pollfd p{s, POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r == 0) continue;
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    heard = Clock::now();
    // Pending bytes are read before a close is acted on, so that a goodbye
    // with its reason that came with the close is still handled.
    if (!ReceiveMessage()) {
      if (m_hello.HelloOverdue()) {
        // The hello's time ran out inside a read: reported as the hello
        // time-out, on which the owner disconnects without a second box.
        m_hello.ReportHelloTimeOut();
        lost = false;
      } else if (!m_bStop && Clock::now() - heard >= std::chrono::milliseconds(m_intervals.silenceLimitMs.load())) {
        // The recorder stopped in the middle of a message: the same end as
        // silence between messages.
        Trace("connection: a message stopped halfway for %d ms; the connection counts as lost\n",
              m_intervals.silenceLimitMs.load());
        m_host.LogLostConnection();
      }
      break;
    }
  }
  if (m_gate.IsClosing()) lost = false;  // a deliberate disconnect is no lost connection
  m_bStop = true;
  m_nSocket = -1;
  m_host.ReceiveEnded(lost);
}

bool CReceiveLoop::ReceiveMessage() {
  uint8_t raw[kNetHeaderSize];
  if (!LoopReceive(m_nSocket.load(), raw, sizeof(raw), &m_bStop, MessageReadLimitMs())) return false;
  NetHeader h = DecodeHeader(raw);
  // Bits 0-5 of playback data carry its speed, not the audio bit.
  if (h.Command() != PLAY_DATA) m_host.ApplyAudioBit(h);
  const uint16_t command = h.Command();
  // Before the hello is answered only its answer or a refusal means
  // anything; whatever else comes is dropped within the hello's time.
  if (m_hello.IsPending() && command != HELLO48_ACK && command != BYE48) return RecvFn_Unknown(h);
  return m_commands.Dispatch(h);
}

void CReceiveLoop::Stop() {
  m_bStop = true;
  m_gate.Join(m_thread);
  m_nSocket = -1;
}

bool CReceiveLoop::RecvFn_Unknown(const NetHeader& h) {
  Trace("connection: dropped %s (%u), %u bytes\n", CommandName(h.Command()), h.Command(), h.PayloadSize());
  return DropPayload(h.PayloadSize());
}

bool CReceiveLoop::RecvFn_Ack(const NetHeader& h) {
  // These replies carry nothing; whatever a peer sends with them is dropped
  // so that the stream stays aligned.
  return DropPayload(h.PayloadSize());
}

}  // namespace vidarc
