#pragma once
// The local player's millisecond tick and its waits, which its picture and
// sound readers share. A wait ends at the tick or as soon as `interrupt`
// holds; Wake makes waiting threads look at their condition again (a
// command changed). Tests give a clock whose waits jump its time.
#include <cstdint>
#include <functional>
#include <memory>

namespace vidarc {

class IPlayClock {
 public:
  virtual ~IPlayClock() = default;
  virtual int64_t Now() = 0;
  virtual void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) = 0;
  virtual void Wake() = 0;
};
// The steady clock, waits on a condition variable (no polling).
std::unique_ptr<IPlayClock> MakeSteadyPlayClock();

}  // namespace vidarc
