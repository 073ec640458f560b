#pragma once
// Recorder times for the tests, made by the C library (timegm) rather than
// by the code under test. Month and day are one-based.
#include <cstdint>
#include <ctime>

namespace vidarc {

inline int64_t Utc(int y, int mo1, int d1, int h = 0, int mi = 0, int s = 0) {
  struct tm t {};
  t.tm_year = y - 1900; t.tm_mon = mo1 - 1; t.tm_mday = d1; t.tm_hour = h; t.tm_min = mi; t.tm_sec = s;
  return int64_t(timegm(&t));
}

}  // namespace vidarc
