/*
 * Converts between UTC, local time values and date fields. Local time values go to fields through
 * gmtime, since they are the wall clock written as UTC. They come back through mktime, which lets
 * the system decide daylight saving. FieldsAsUtc and DaysFromCivil do the same by arithmetic,
 * without the time zone, and CLocalTimeOffset keeps the offset that FieldsToTime needs.
 */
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
  // Each part is truncated toward zero, so the sign carries into all three: UTC-3:30 gives d =
  // -12600, h = -3, m = -30, s = 0.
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
  // gmtime, not localtime, because the value already holds the local wall clock; if it fails the
  // fields stay untouched.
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
  // -1 lets mktime decide whether daylight saving is in force for these fields.
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  struct tm check {};
  localtime_r(&t, &check);
  int64_t v = static_cast<int64_t>(t);
  // mktime took a daylight-saving date back by the daylight hour. Adding 3600 and then the
  // standard offset turns the UTC result back into the wall clock written as UTC.
  if (check.tm_isdst > 0) v += 3600;
  v += offset.Seconds();
  return static_cast<int32_t>(v);
}

int32_t LocalTimeValueNow(const UtcOffset& offset) {
  return static_cast<int32_t>(static_cast<int64_t>(time(nullptr)) + offset.Seconds());
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Counts March-based years so that the leap day closes a year.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Check: 1970-01-01 gives year 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
  // 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

int64_t FieldsAsUtc(const DateTimeFields& f) {
  // Months past December roll into later years; days, hours, minutes and
  // seconds are simply added on.
  int64_t months = int64_t(f.year) * 12 + f.month;
  // Floor division keeps the month in 0-11 for a negative count: months = -1 gives year -1 and
  // month 11, while 2009 with month 13 gives 2010 and month 1.
  int64_t year = months >= 0 ? months / 12 : (months - 11) / 12;
  int month = int(months - year * 12);
  return DaysFromCivil(year, month + 1, 1) * 86400 + int64_t(f.day) * 86400 + int64_t(f.hour) * 3600 +
         int64_t(f.minute) * 60 + f.second;
}

std::array<DateField, 3> DateFieldOrder(int dateFormat) {
  switch (dateFormat) {
    case 1: return {DateField::kMonth, DateField::kDay, DateField::kYear};
    case 2: return {DateField::kDay, DateField::kMonth, DateField::kYear};
    default: return {DateField::kYear, DateField::kMonth, DateField::kDay};
  }
}

std::string FormatDate(int dateFormat, int year, int month, int day, std::string_view separator) {
  std::string out;
  for (DateField field : DateFieldOrder(dateFormat)) {
    char buf[16];
    switch (field) {
      case DateField::kYear: std::snprintf(buf, sizeof buf, "%04d", year); break;
      case DateField::kMonth: std::snprintf(buf, sizeof buf, "%02d", month); break;
      case DateField::kDay: std::snprintf(buf, sizeof buf, "%02d", day); break;
    }
    if (!out.empty()) out += separator;
    out += buf;
  }
  return out;
}

std::string FormatDateTime(int dateFormat, uint32_t t) {
  DateTimeFields f;
  TimeToFields(t <= 0x7FFFFFFFu ? int32_t(t) : 0, &f);
  // The fields count month and day from 0; the text counts them from 1.
  char clock[16];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", f.hour, f.minute, f.second);
  return FormatDate(dateFormat, f.year, f.month + 1, f.day + 1) + clock;
}

void CLocalTimeOffset::TimeToFields(int32_t t, DateTimeFields* out) const { vidarc::TimeToFields(t, out); }
int32_t CLocalTimeOffset::FieldsToTime(const DateTimeFields* f) const {
  return vidarc::FieldsToTime(f, GetUtcOffset());
}
void CLocalTimeOffset::SetUtcOffset(const UtcOffset& o) {
  m_nUtcOffsetH = o.h;
  m_nUtcOffsetM = o.m;
  m_nUtcOffsetS = o.s;
}

}  // namespace vidarc
