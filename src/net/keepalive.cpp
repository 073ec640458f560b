/*
 * A thread sends KEEP_ALIVE, then waits the interval on a condition variable; StopKeepAlive and
 * SetKeepAliveInterval wake it early.
 */
#include "net/keepalive.h"

#include <chrono>

namespace vidarc {

void CKeepAlive::StartKeepAlive() {
  m_gate.Start(m_keepAliveThread, [this] {
    // Cleared before the thread starts, or a stop left over from an earlier run would end the new
    // loop at once.
    m_bKeepAliveStop = false;
    return std::thread(&CKeepAlive::KeepAliveThread, this);
  });
}

void CKeepAlive::KeepAliveThread() {
  std::unique_lock<std::mutex> lk(m_keepAliveLock);
  while (!m_bKeepAliveStop) {
    lk.unlock();
    m_link.Send(KEEP_ALIVE);
    lk.lock();
    // A retimed wait ends early, so the loop sends at once and then waits the new interval.
    m_keepAliveWake.wait_for(lk, std::chrono::milliseconds(m_keepAliveIntervalMs.load()),
                             [this] { return m_bKeepAliveStop.load() || m_bKeepAliveRetime; });
    m_bKeepAliveRetime = false;
  }
}

void CKeepAlive::SetKeepAliveInterval(int ms) {
  {
    std::lock_guard<std::mutex> g(m_keepAliveLock);
    m_keepAliveIntervalMs = ms;
    m_bKeepAliveRetime = true;
  }
  m_keepAliveWake.notify_all();
}

void CKeepAlive::StopKeepAlive() {
  {
    std::lock_guard<std::mutex> g(m_keepAliveLock);
    m_bKeepAliveStop = true;
  }
  m_keepAliveWake.notify_all();
  m_gate.Join(m_keepAliveThread);
}

}  // namespace vidarc
