#include "util/timeconv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vidarc {
namespace {

// Sets a POSIX time zone for the duration of a test.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

DateTimeFields F(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }

// A UTC time for a calendar date, independent of the zone.
int64_t Utc(int y, int mo1, int d1, int h, int mi) {
  struct tm t {};
  t.tm_year = y - 1900; t.tm_mon = mo1 - 1; t.tm_mday = d1; t.tm_hour = h; t.tm_min = mi;
  return timegm(&t);
}

TEST(TimeToFields, NegativeLeavesFieldsAndZeroIsEpoch) {
  DateTimeFields f = F(1, 2, 3, 4, 5, 6);
  TimeToFields(-1, &f);
  EXPECT_EQ(f.year, 1);
  EXPECT_EQ(f.second, 6);
  TimeToFields(0, &f);
  EXPECT_EQ(f.year, 1970);
  EXPECT_EQ(f.month, 0);
  EXPECT_EQ(f.day, 0);
  EXPECT_EQ(f.hour, 0);
  EXPECT_EQ(f.minute, 0);
  EXPECT_EQ(f.second, 0);
}

TEST(TimeToFields, ZeroBasedMonthAndDay) {
  DateTimeFields f;
  TimeToFields(int32_t(Utc(2008, 6, 15, 12, 30)), &f);
  EXPECT_EQ(f.year, 2008);
  EXPECT_EQ(f.month, 5);
  EXPECT_EQ(f.day, 14);
  EXPECT_EQ(f.hour, 12);
  EXPECT_EQ(f.minute, 30);
}

TEST(UtcOffset, HalfHourZoneWinterAndSummer) {
  // Newfoundland: UTC-03:30, daylight saving from March to November.
  ZoneGuard z("NST3:30NDT,M3.2.0,M11.1.0");
  for (int64_t now : {Utc(2024, 1, 10, 12, 0), Utc(2024, 7, 10, 12, 0)}) {
    UtcOffset o = ComputeUtcOffset(now);
    EXPECT_EQ(o.h, -3);
    EXPECT_EQ(o.m, -30);
    EXPECT_EQ(o.s, 0);
    EXPECT_EQ(o.Seconds(), -(3 * 3600 + 1800));
  }
}

TEST(UtcOffset, PositiveHalfHourZone) {
  ZoneGuard z("IST-5:30");
  UtcOffset o = ComputeUtcOffset(Utc(2024, 3, 1, 0, 0));
  EXPECT_EQ(o.h, 5);
  EXPECT_EQ(o.m, 30);
}

TEST(FieldsToTime, WorkedExampleCentralEuropeSummer) {
  ZoneGuard z("CET-1CEST,M3.5.0,M10.5.0/3");
  UtcOffset o = ComputeUtcOffset(Utc(2008, 6, 15, 12, 0));
  EXPECT_EQ(o.Seconds(), 3600);
  DateTimeFields f = F(2008, 5, 14, 12, 0, 0);
  EXPECT_EQ(FieldsToTime(&f, o), Utc(2008, 6, 15, 12, 0));
}

// The offset the program keeps is the one its conversion uses.
TEST(LocalTimeOffset, ConvertsWithTheOffsetItHolds) {
  ZoneGuard z("CET-1CEST,M3.5.0,M10.5.0/3");
  CLocalTimeOffset held;
  held.SetUtcOffset({1, 0, 0});
  EXPECT_EQ(held.GetUtcOffset().Seconds(), 3600);
  DateTimeFields f = F(2008, 5, 14, 12, 0, 0);
  EXPECT_EQ(held.FieldsToTime(&f), FieldsToTime(&f, UtcOffset{1, 0, 0}));
  EXPECT_EQ(held.FieldsToTime(&f), Utc(2008, 6, 15, 12, 0));
  held.SetUtcOffset({-5, -30, 0});
  EXPECT_EQ(held.GetUtcOffset().Seconds(), -(5 * 3600 + 30 * 60));
  EXPECT_EQ(held.FieldsToTime(&f), Utc(2008, 6, 15, 12, 0) - 3600 - (5 * 3600 + 30 * 60));
}

// For every ordinary wall-clock time the fields come back unchanged, in
// winter, in summer and on both sides of the daylight-saving changes.
TEST(FieldsToTime, RoundTripAcrossDaylightSavingInHalfHourZone) {
  ZoneGuard z("NST3:30NDT,M3.2.0,M11.1.0");
  UtcOffset o = ComputeUtcOffset(Utc(2024, 1, 1, 0, 0));
  const DateTimeFields cases[] = {
      F(2024, 0, 14, 8, 15, 0),   // winter
      F(2024, 6, 20, 23, 59, 59), // summer
      F(2024, 2, 9, 23, 0, 0),    // the evening before the spring change
      F(2024, 2, 10, 4, 0, 0),    // after the spring change
      F(2024, 10, 2, 23, 30, 0),  // the evening before the autumn change
      F(2024, 10, 3, 3, 0, 0),    // after the autumn change
      F(2000, 1, 28, 12, 0, 0),   // leap day
  };
  for (const auto& in : cases) {
    int32_t t = FieldsToTime(&in, o);
    DateTimeFields out;
    TimeToFields(t, &out);
    EXPECT_EQ(out.year, in.year);
    EXPECT_EQ(out.month, in.month);
    EXPECT_EQ(out.day, in.day);
    EXPECT_EQ(out.hour, in.hour) << in.month << "/" << in.day;
    EXPECT_EQ(out.minute, in.minute);
    EXPECT_EQ(out.second, in.second);
  }
}

TEST(FormatDate, ThreeOrders) {
  EXPECT_EQ(FormatDate(0, 2024, 3, 9), "2024-03-09");
  EXPECT_EQ(FormatDate(1, 2024, 3, 9), "03-09-2024");
  EXPECT_EQ(FormatDate(2, 2024, 3, 9), "09-03-2024");
  EXPECT_EQ(FormatDate(7, 2024, 3, 9), "2024-03-09");
}

TEST(FormatDate, Separator) {
  EXPECT_EQ(FormatDate(0, 2009, 3, 7, " - "), "2009 - 03 - 07");
  EXPECT_EQ(FormatDate(1, 2009, 3, 7, " - "), "03 - 07 - 2009");
  EXPECT_EQ(FormatDate(2, 2009, 3, 7, " - "), "07 - 03 - 2009");
}

// The date of a time value is its own calendar date whatever the PC's zone:
// the value already is wall-clock time.
TEST(FormatDateTime, DayMonthAndYearEndsInEveryZone) {
  struct Case {
    int64_t t;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00:00"},
      {Utc(2024, 3, 9, 23, 59) + 59, "2024-03-09 23:59:59"},  // before midnight
      {Utc(2024, 3, 10, 0, 0), "2024-03-10 00:00:00"},        // midnight
      {Utc(2024, 1, 31, 23, 59), "2024-01-31 23:59:00"},      // month end
      {Utc(2024, 2, 1, 0, 0), "2024-02-01 00:00:00"},
      {Utc(2024, 2, 29, 12, 0), "2024-02-29 12:00:00"},       // leap day
      {Utc(2023, 12, 31, 23, 59) + 59, "2023-12-31 23:59:59"},  // year end
      {Utc(2024, 1, 1, 0, 0), "2024-01-01 00:00:00"},
      {Utc(2024, 3, 10, 2, 30), "2024-03-10 02:30:00"},      // an hour a spring change skips
      {0x7FFFFFFF, "2038-01-19 03:14:07"},
      {0x80000000ll, "1970-01-01 00:00:00"},                  // no time of the recorder's
  };
  for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
    ZoneGuard z(zone);
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(0, uint32_t(c.t)), c.text) << zone << " " << c.t;
  }
  EXPECT_EQ(FormatDateTime(1, uint32_t(Utc(2023, 12, 31, 23, 59))), "12-31-2023 23:59:00");
  EXPECT_EQ(FormatDateTime(2, uint32_t(Utc(2023, 12, 31, 23, 59))), "31-12-2023 23:59:00");
}

TEST(DateFieldOrder, BySetting) {
  using D = DateField;
  EXPECT_EQ(DateFieldOrder(0), (std::array<D, 3>{D::kYear, D::kMonth, D::kDay}));
  EXPECT_EQ(DateFieldOrder(1), (std::array<D, 3>{D::kMonth, D::kDay, D::kYear}));
  EXPECT_EQ(DateFieldOrder(2), (std::array<D, 3>{D::kDay, D::kMonth, D::kYear}));
  EXPECT_EQ(DateFieldOrder(-4), (std::array<D, 3>{D::kYear, D::kMonth, D::kDay}));
}

// The fields read as UTC against the C library, over every day from 1970 to
// 2100 at a time that moves through the day, and with fields that roll over.
TEST(FieldsAsUtc, AgreesWithTimegm) {
  for (int64_t day = 0; day < 47500; ++day) {
    const int64_t t = day * 86400 + (day * 7919) % 86400;
    time_t tt = time_t(t);
    struct tm g {};
    gmtime_r(&tt, &g);
    const DateTimeFields f = F(g.tm_year + 1900, g.tm_mon, g.tm_mday - 1, g.tm_hour, g.tm_min, g.tm_sec);
    ASSERT_EQ(FieldsAsUtc(f), t) << day;
    ASSERT_EQ(DaysFromCivil(g.tm_year + 1900, g.tm_mon + 1, g.tm_mday), day);
  }
  EXPECT_EQ(FieldsAsUtc(F(2009, 2, 6, 24, 0, 0)), Utc(2009, 3, 8, 0, 0));
  EXPECT_EQ(FieldsAsUtc(F(2009, 12, 0, 0, 0, 0)), Utc(2010, 1, 1, 0, 0));
  EXPECT_EQ(FieldsAsUtc(F(2009, 1, 30, 0, 0, 0)), Utc(2009, 3, 3, 0, 0));
  EXPECT_EQ(FieldsAsUtc(F(1969, 11, 31, 0, 0, 0)), 0);
}

// In a zone with daylight saving, FieldsToTime gives the same value for
// every existing wall-clock time.
TEST(FieldsAsUtc, SameAsFieldsToTimeOutsideTheSpringGap) {
  ZoneGuard z("CET-1CEST,M3.5.0,M10.5.0/3");
  const UtcOffset o = ComputeUtcOffset(Utc(2009, 1, 10, 12, 0));
  for (const DateTimeFields& f : {F(2009, 0, 14, 8, 30, 0), F(2009, 5, 14, 12, 0, 0), F(2009, 2, 28, 23, 59, 59),
                                  F(2009, 9, 24, 2, 30, 0)}) {
    EXPECT_EQ(FieldsAsUtc(f), FieldsToTime(&f, o));
  }
}

}  // namespace
}  // namespace vidarc
