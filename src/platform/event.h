#pragma once
// A manual-reset event: set wakes every waiter and stays set until reset.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vidarc {

class CEvent {
 public:
  void Set() {
    { std::lock_guard<std::mutex> g(m_lock); m_set = true; }
    m_cv.notify_all();
  }
  void Reset() { std::lock_guard<std::mutex> g(m_lock); m_set = false; }
  bool IsSet() { std::lock_guard<std::mutex> g(m_lock); return m_set; }
  // True when the event was set within the time-out.
  bool Wait(int timeoutMs) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  bool m_set = false;
};

}  // namespace vidarc
