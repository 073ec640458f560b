#include "util/timeconv.h"

#include <cstdio>
#include <ctime>

namespace vidarc {

UtcOffset ComputeUtcOffset(int64_t nowUtc) {
  time_t t = static_cast<time_t>(nowUtc);
  struct tm lt {}, gt {};
  localtime_r(&t, &lt);
  gmtime_r(&t, &gt);
  // gmtime carries no daylight flag, so the difference is the standard offset.
  long d = static_cast<long>(mktime(&lt) - mktime(&gt));
  UtcOffset o;
  o.h = static_cast<int>(d / 3600);
  o.m = static_cast<int>((d % 3600) / 60);
  o.s = static_cast<int>(d % 60);
  return o;
}

UtcOffset ComputeUtcOffset() { return ComputeUtcOffset(static_cast<int64_t>(time(nullptr))); }

void TimeToFields(int32_t t, DateTimeFields* out) {
  if (t < 0 || out == nullptr) return;
  time_t tt = t;
  struct tm g {};
  if (gmtime_r(&tt, &g) == nullptr) return;
  out->year = g.tm_year + 1900;
  out->month = g.tm_mon;
  out->day = g.tm_mday - 1;
  out->hour = g.tm_hour;
  out->minute = g.tm_min;
  out->second = g.tm_sec;
}

int32_t FieldsToTime(const DateTimeFields* f, const UtcOffset& offset) {
  struct tm lt {};
  lt.tm_year = f->year - 1900;
  lt.tm_mon = f->month;
  lt.tm_mday = f->day + 1;
  lt.tm_hour = f->hour;
  lt.tm_min = f->minute;
  lt.tm_sec = f->second;
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  struct tm check {};
  localtime_r(&t, &check);
  int64_t v = static_cast<int64_t>(t);
  if (check.tm_isdst > 0) v += 3600;
  v += offset.Seconds();
  return static_cast<int32_t>(v);
}

int32_t LocalTimeValueNow(const UtcOffset& offset) {
  return static_cast<int32_t>(static_cast<int64_t>(time(nullptr)) + offset.Seconds());
}

std::string FormatDate(int dateFormat, int year, int month, int day) {
  char buf[32];
  switch (dateFormat) {
    case 1: std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month, day, year); break;
    case 2: std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", day, month, year); break;
    default: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day); break;
  }
  return buf;
}

}  // namespace vidarc
