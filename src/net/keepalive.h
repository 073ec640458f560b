#pragma once
// The connection's keep-alive: a thread of its own that sends KEEP_ALIVE
// through the connection's sender, then waits the interval, until it is
// stopped. The recorder answers nothing; the messages only tell it that the
// client is still there.
//
// Threads: the receive thread starts it (once the hello is answered) through
// the connection's thread gate, the user-interface thread stops it in the
// teardown, and the owner or a test sets the interval from any thread. The
// keep-alive thread only sends.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/netlink.h"
#include "net/threadgate.h"

namespace vidarc {

class CKeepAlive {
 public:
  // `gate` starts and joins the connection's threads; once the connection
  // is torn down nothing starts.
  CKeepAlive(INetLink& link, CThreadGate& gate) : m_link(link), m_gate(gate) {}
  ~CKeepAlive() { StopKeepAlive(); }
  CKeepAlive(const CKeepAlive&) = delete;
  CKeepAlive& operator=(const CKeepAlive&) = delete;

  void StartKeepAlive();
  void StopKeepAlive();
  // A new keep-alive interval takes effect at once.
  void SetKeepAliveInterval(int ms);

 private:
  void KeepAliveThread();

  INetLink& m_link;
  CThreadGate& m_gate;
  std::thread m_keepAliveThread;
  std::atomic<bool> m_bKeepAliveStop{true};
  std::mutex m_keepAliveLock;
  std::condition_variable m_keepAliveWake;
  std::atomic<int> m_keepAliveIntervalMs{10000};
  bool m_bKeepAliveRetime = false;  // under m_keepAliveLock
};

}  // namespace vidarc
