#pragma once
// Runs the event loop until a condition holds or a generous time-out passes,
// so that tests wait for posted messages and other threads without timing
// assumptions.
#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace testutil {

// The thread sanitizer runs everything several times slower: waits stretch
// with it. A wait still ends as soon as its condition holds.
#if defined(__SANITIZE_THREAD__)
constexpr int kWaitScale = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kWaitScale = 5;
#else
constexpr int kWaitScale = 1;
#endif
#else
constexpr int kWaitScale = 1;
#endif

inline bool Pump(const std::function<bool()>& pred, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs) * kWaitScale;
  for (;;) {
    QCoreApplication::processEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testutil
