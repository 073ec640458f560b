/*
 * The system-backed clock behind IWallClock, kept as one static instance.
 */
#include "util/wallclock.h"

#include <chrono>
#include <ctime>

#include "util/calendar.h"

namespace vidarc {

namespace {

class SystemClock final : public IWallClock {
 public:
  int64_t UtcNow() const override { return int64_t(std::time(nullptr)); }
  int64_t LocalNow() const override {
    const time_t t = std::time(nullptr);
    struct tm lt {};
    // If the local time cannot be had, the UTC seconds are returned in place of the wall value.
    if (!localtime_r(&t, &lt)) return int64_t(t);
    // tm_mday is already 1-31, the day form WallValue takes; only month and year are adjusted.
    return WallValue(lt.tm_year + 1900, lt.tm_mon, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
  }
  uint64_t TickMs() const override {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
};

}  // namespace

IWallClock& SystemWallClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace vidarc
