#pragma once
// Two kinds of time value are in use and never mixed: true UTC times from the
// system clock, and local time values (the local wall-clock date and time
// written as seconds since 1970 as if they were UTC). The recorder, the local
// recording files, the local event log and every date field use the second.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vidarc {

// Month and day are zero-based.
struct DateTimeFields {
  int32_t year = 0;    // four digits
  int32_t month = 0;   // 0-11
  int32_t day = 0;     // day of the month minus one, 0-30
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

// The local standard-time offset to UTC, each part carrying the sign of the
// whole (C truncating division).
struct UtcOffset {
  int h = 0, m = 0, s = 0;
  int Seconds() const { return h * 3600 + m * 60 + s; }
};

// Computed from the time zone in force now; daylight saving is excluded.
UtcOffset ComputeUtcOffset(int64_t nowUtc);
UtcOffset ComputeUtcOffset();

// Local time value -> fields. A negative time leaves the fields untouched.
void TimeToFields(int32_t t, DateTimeFields* out);
// Fields -> local time value, through the system's local-time constructor so
// that daylight saving is decided by the system.
int32_t FieldsToTime(const DateTimeFields* f, const UtcOffset& offset);

// The program's standard-time offset, computed once at start, and the two
// conversions that go with it. Set on the user-interface thread before any
// worker starts; read from any thread after that.
class CLocalTimeOffset {
 public:
  void TimeToFields(int32_t t, DateTimeFields* out) const;
  int32_t FieldsToTime(const DateTimeFields* f) const;
  UtcOffset GetUtcOffset() const { return {m_nUtcOffsetH, m_nUtcOffsetM, m_nUtcOffsetS}; }
  void SetUtcOffset(const UtcOffset& o);

 private:
  int m_nUtcOffsetH = 0, m_nUtcOffsetM = 0, m_nUtcOffsetS = 0;
};

// The current time as a local time value with the standard-time offset only
// (what the local event log stores).
int32_t LocalTimeValueNow(const UtcOffset& offset);

// Fields read as UTC: what FieldsToTime gives for every wall-clock time that
// exists, without asking the system's time zone. Months and days past their
// ends roll over (an hour of 24 is 00:00:00 of the next day).
int64_t FieldsAsUtc(const DateTimeFields& f);
// Days from 1970-01-01 to a proleptic Gregorian date (month 1-12, day 1-31).
int64_t DaysFromCivil(int64_t year, int month, int day);

// The order of the date fields by the date-format setting: 0 year-month-day,
// 1 month-day-year, 2 day-month-year; any other setting orders as 0.
enum class DateField { kYear, kMonth, kDay };
std::array<DateField, 3> DateFieldOrder(int dateFormat);

// Date texts in that order, the year with four digits and month and day
// (one-based here) with two, joined by `separator`.
std::string FormatDate(int dateFormat, int year, int month, int day, std::string_view separator = "-");
// A local time value as "<date> hh:mm:ss", the date as FormatDate gives it
// with "-". A value of 2^31 or above (no time the recorder sends) shows as
// 1970-01-01 00:00:00.
std::string FormatDateTime(int dateFormat, uint32_t t);

}  // namespace vidarc
