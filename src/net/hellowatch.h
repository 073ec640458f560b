#pragma once
// The time the recorder has to answer the hello, and the limits the
// connection's threads keep to. The connection owns both.
#include <atomic>
#include <chrono>

#include "net/netlink.h"

namespace vidarc {

// The connection's limits: set by the owner or a test, read by the threads.
struct NetIntervals {
  std::atomic<int> helloTimeoutMs{60000};
  std::atomic<int> connectTimeoutMs{21000};
  // How long a send may make no progress before the connection ends.
  std::atomic<int> sendStallMs{10000};
  // How long nothing at all may arrive while live video or remote playback
  // is on before the connection counts as lost; also how long a message
  // that has begun may stop before its rest arrives, whatever runs.
  std::atomic<int> silenceLimitMs{60000};
};

// The hello's deadline. Until the answer (or a goodbye) comes, every read
// of the receive thread ends at the deadline, and a deadline that passes is
// reported as the hello's time-out.
//
// Threads: the connect thread arms it before it starts the receive thread;
// from then on only the receive thread uses it.
class CHelloWatch {
 public:
  explicit CHelloWatch(INetLink& link) : m_link(link) {}
  CHelloWatch(const CHelloWatch&) = delete;
  CHelloWatch& operator=(const CHelloWatch&) = delete;

  // The hello goes out: its answer is due within `ms`.
  void Arm(int ms) {
    m_helloDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    m_bHelloPending = true;
  }
  // The answer or a goodbye came.
  void Answered() { m_bHelloPending = false; }
  bool IsPending() const { return m_bHelloPending; }
  // How long one read may wait.
  int ReadLimitMs() const;
  // Whether the hello deadline has passed with no answer (receive thread).
  bool HelloOverdue() const;
  void ReportHelloTimeOut();

 private:
  INetLink& m_link;
  std::atomic<bool> m_bHelloPending{false};
  std::chrono::steady_clock::time_point m_helloDeadline;
};

}  // namespace vidarc
