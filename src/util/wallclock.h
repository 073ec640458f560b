#pragma once
// The PC's clocks as the program reads them, behind one seam so that rules
// that depend on "now" are tested at any moment: the system time, the local
// wall clock (daylight saving included, as the system decides it) and a
// monotonic millisecond tick.
#include <cstdint>

namespace vidarc {

class IWallClock {
 public:
  virtual ~IWallClock() = default;
  // Seconds since 1970-01-01 00:00 UTC.
  virtual int64_t UtcNow() const = 0;
  // The local date and time now as a wall-clock value (util/calendar.h).
  virtual int64_t LocalNow() const = 0;
  // Milliseconds of a steady clock; only differences mean anything.
  virtual uint64_t TickMs() const = 0;
};

// The system's clocks. Safe from any thread.
IWallClock& SystemWallClock();

}  // namespace vidarc
