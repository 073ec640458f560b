#include "net/hellowatch.h"

#include <algorithm>
#include <cstdint>

#include "platform/trace.h"
#include "ui/statusbox.h"

namespace vidarc {

int CHelloWatch::ReadLimitMs() const {
  if (!m_bHelloPending) return kReceiveTimeoutMs;
  // Bytes that come before the answer (a stray message, a cut header) may
  // hold the reads no longer than the hello may take.
  // Rounded up, so that a read that runs out of time has reached the
  // deadline and is reported as the hello's time-out, not as a lost
  // connection.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_helloDeadline - std::chrono::steady_clock::now());
  return int(std::clamp<int64_t>(left.count(), 0, kReceiveTimeoutMs));
}

bool CHelloWatch::HelloOverdue() const {
  return m_bHelloPending && std::chrono::steady_clock::now() >= m_helloDeadline;
}

void CHelloWatch::ReportHelloTimeOut() {
  m_bHelloPending = false;
  Trace("connection: no answer to hello\n");
  m_link.PostStatus(kStatusConnectionLost, kLostQuiet);
  m_link.PostStatus(kStatusConnectFailed, kConnectNoHelloAnswer);
}

}  // namespace vidarc
