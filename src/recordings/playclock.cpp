/*
 * Gives the local player its clock over the steady clock: Now counts milliseconds since that
 * clock's epoch, WaitUntil sleeps on a condition variable until that tick or until the interrupt
 * holds, and Wake rouses every waiter to check again.
 */
#include "recordings/playclock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vidarc {

namespace {

class CSteadyPlayClock : public IPlayClock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    std::unique_lock<std::mutex> lock(m_lock);
    // The tick is turned back into a steady clock time point, so only ticks taken from Now mean
    // the intended moment.
    const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(tick));
    while (!interrupt() && std::chrono::steady_clock::now() < until) {
      // Control wakes the wait; the bounded step covers a command that
      // came between the check and the wait.
      m_cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cv.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
};

}  // namespace

std::unique_ptr<IPlayClock> MakeSteadyPlayClock() { return std::make_unique<CSteadyPlayClock>(); }

}  // namespace vidarc
