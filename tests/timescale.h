#pragma once
// How many times longer than usual the tests' waits may last. Under the
// thread sanitizer everything runs several times slower: scripts/test.sh
// sets VIDARC_TEST_TIME_SCALE for that run, and a thread-sanitizer build
// run without it still waits five times as long. A wait ends as soon as its
// condition holds, so a larger scale costs nothing when all goes well.
#include <chrono>
#include <cstdlib>

namespace testutil {

#if defined(__SANITIZE_THREAD__)
#define VIDARC_TEST_BUILT_SLOW 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VIDARC_TEST_BUILT_SLOW 1
#endif
#endif

inline int TimeScale() {
  static const int scale = [] {
#ifdef VIDARC_TEST_BUILT_SLOW
    int n = 5;
#else
    int n = 1;
#endif
    if (const char* v = std::getenv("VIDARC_TEST_TIME_SCALE")) n = std::atoi(v);
    return n < 1 ? 1 : (n > 100 ? 100 : n);
  }();
  return scale;
}

// A wait's limit of `ms` milliseconds, scaled.
inline std::chrono::milliseconds Scaled(int ms) { return std::chrono::milliseconds(ms) * TimeScale(); }

}  // namespace testutil
