#pragma once
// Runs the event loop until a condition holds or a generous time-out passes,
// so that tests wait for posted messages and other threads without timing
// assumptions.
#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

#include "timescale.h"

namespace testutil {

inline bool Pump(const std::function<bool()>& pred, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + Scaled(timeoutMs);
  for (;;) {
    QCoreApplication::processEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testutil
