#pragma once
// The gate every thread of a connection starts and is joined through, and
// the teardown's flag: once the teardown has begun nothing starts any more,
// and a thread is never started while the teardown takes it out to join it.
//
// Threads: the user-interface thread starts the connect thread, the connect
// thread starts the receive thread, the receive thread starts the
// keep-alive; the user-interface thread closes the gate as the teardown
// begins and then joins each of them. Any thread reads whether the teardown
// has begun. Made and destroyed with the connection, while none of its
// threads runs.
#include <atomic>
#include <mutex>
#include <thread>

namespace vidarc {

class CThreadGate {
 public:
  CThreadGate() = default;
  CThreadGate(const CThreadGate&) = delete;
  CThreadGate& operator=(const CThreadGate&) = delete;

  // The teardown has begun (any thread).
  bool IsClosing() const { return m_bClosing.load(); }
  // The teardown begins: nothing starts from now on. False when it had
  // begun already.
  bool Close() { return !m_bClosing.exchange(true); }

  // Runs `step` inside the gate unless the teardown has begun; its answer,
  // or false.
  template <class Step>
  bool Pass(Step&& step) {
    std::lock_guard<std::mutex> g(m_lock);
    return !m_bClosing.load() && step();
  }
  // Starts the thread `make` returns on `slot`, unless a thread is there
  // already or the teardown has begun.
  template <class Make>
  bool Start(std::thread& slot, Make&& make) {
    return Pass([&] {
      if (slot.joinable()) return false;
      slot = make();
      return true;
    });
  }
  // Takes the thread out of `slot` inside the gate and waits for it to end
  // outside it.
  void Join(std::thread& slot) {
    std::thread t;
    {
      std::lock_guard<std::mutex> g(m_lock);
      t = std::move(slot);
    }
    if (t.joinable()) t.join();
  }

 private:
  std::mutex m_lock;
  std::atomic<bool> m_bClosing{false};
};

}  // namespace vidarc
