// The city clock against the tz database: with the recorder's preset rules
// of London, New York and Adelaide and a DST offset of 1:00, the clock of
// zones 1, 20 and 24 shows those cities' wall clocks a minute either side
// of every change from 2008 to 2037, whatever the PC's own time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "setup/system/ntppage.h"
#include "systemfixtures.h"
#include "tzreference.h"
#include "util/calendar.h"

namespace vidarc {
namespace {

using test::FixtureRecord;

// The PC's time zone for the length of a test.
class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTz() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string m_old;
  bool m_had = false;
};

ConfigRecord WithDst(uint8_t mode, uint8_t offsetHour = 1, uint8_t offsetMinute = 0) {
  std::vector<uint8_t> b = test::FixtureBytes("system-3-5");
  b[3204] = mode;
  b[3218] = offsetHour;
  b[3219] = offsetMinute;
  ConfigRecord r;
  r.Load(b.data(), b.size());
  return r;
}

TEST(CityClock, WallClocksOfThreeZonesAroundEveryChange) {
  const DstInfoTable presets = test::FixtureDstInfo();
  struct Case {
    const char* zone;
    int cityZone;
    uint8_t mode;
  };
  const Case cases[] = {{"Europe/London", 1, 2}, {"America/New_York", 20, 3}, {"Australia/Adelaide", 24, 4}};
  for (const char* pcZone : {"UTC", "Europe/Berlin"}) {
    ScopedTz tz(pcZone);
    for (const Case& c : cases) {
      std::string error;
      const std::vector<test::TzTransition> changes = test::ZoneTransitions(c.zone, 2008, 2037, error);
      ASSERT_GE(changes.size(), 59u) << error;
      const ConfigRecord r = WithDst(c.mode);
      for (const test::TzTransition& t : changes) {
        for (int side : {-60, 60}) {
          const int64_t at = t.utc + side;
          const int offset = side < 0 ? t.offsetBefore : t.offsetAfter;
          const std::optional<int64_t> shown = CityTime(r, presets, c.cityZone, at);
          ASSERT_TRUE(shown);
          EXPECT_EQ(*shown, at + offset) << pcZone << ": " << c.zone << " " << FormatCityTime(at + offset, 0)
                                         << " shown as " << FormatCityTime(*shown, 0);
        }
      }
    }
  }
}

TEST(CityClock, ZonesWithoutDaylightSaving) {
  const ConfigRecord r = WithDst(0);
  const int64_t noon = WallValue(2024, 5, 15, 12, 0);
  EXPECT_EQ(*CityTime(r, {}, 14, noon), WallValue(2024, 5, 15, 1, 0));
  EXPECT_EQ(*CityTime(r, {}, 24, noon), WallValue(2024, 5, 15, 21, 30));
  EXPECT_EQ(*CityTime(r, {}, 1, noon), noon);
  EXPECT_EQ(*CityTime(r, {}, 23, noon), WallValue(2024, 5, 15, 10, 0));
  EXPECT_FALSE(CityTime(r, {}, 0, noon));
  EXPECT_FALSE(CityTime(r, {}, 25, noon));
  // The three date orders.
  const int64_t shown = WallValue(2024, 5, 15, 1, 0);
  EXPECT_EQ(FormatCityTime(shown, 1), "06-15-2024  01:00:00");
  EXPECT_EQ(FormatCityTime(shown, 2), "15-06-2024  01:00:00");
  EXPECT_EQ(FormatCityTime(shown, 0), "2024-06-15  01:00:00");
  EXPECT_EQ(FormatCityTime(shown, 9), "2024-06-15  01:00:00");
}

TEST(CityClock, ManualRulesInBothDirections) {
  std::vector<uint8_t> b = test::FixtureBytes("system-3-5");
  ConfigRecord r;
  const auto set = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    for (const auto& [at, v] : bytes) b[at] = v;
    r.Load(b.data(), b.size());
  };
  const int64_t july = WallValue(2024, 6, 10, 12, 0);
  const int64_t january = WallValue(2024, 0, 10, 12, 0);
  // March to October by date (the 10th), one hour.
  set({{3204, 1}, {3205, 1}, {3206, 2}, {3209, 9}, {3212, 9}, {3215, 9}});
  EXPECT_EQ(*CityTime(r, {}, 1, july), july + 3600);
  EXPECT_EQ(*CityTime(r, {}, 1, january), january);
  // October to March: January shifted, July not.
  set({{3206, 9}, {3212, 2}});
  EXPECT_EQ(*CityTime(r, {}, 1, january), january + 3600);
  EXPECT_EQ(*CityTime(r, {}, 1, july), july);
  // An offset of 0:30.
  set({{3218, 0}, {3219, 30}});
  EXPECT_EQ(*CityTime(r, {}, 1, january), january + 1800);
}

TEST(CityClock, AByWeekRuleUsesItsYearNotTheStoredDays) {
  // The fixture's day bytes say the 1st; the rule says the last Sunday.
  ConfigRecord r = FixtureRecord("system-3-5");
  ASSERT_EQ(r.Get(FieldId::kDstDay, 0), 0u);
  const int64_t midMarch = WallValue(2024, 2, 15, 12, 0);
  EXPECT_EQ(*CityTime(r, {}, 1, midMarch), midMarch);
  const int64_t afterStart = WallValue(2024, 2, 31, 1, 30);
  EXPECT_EQ(*CityTime(r, {}, 1, afterStart), afterStart + 3600);
}

TEST(CityClock, AnInvalidRuleShiftsNothing) {
  const DstInfoTable presets = test::FixtureDstInfo();
  const int64_t july = WallValue(2024, 6, 10, 12, 0);
  EXPECT_EQ(*CityTime(WithDst(5), presets, 1, july), july);    // a month of 12
  EXPECT_EQ(*CityTime(WithDst(40), presets, 1, july), july);   // no such mode
  EXPECT_EQ(*CityTime(WithDst(2, 1, 60), presets, 1, july), july);  // an offset of 1:60
  // Without a table the entry is all zero: its start and end meet, so it is
  // never in force.
  EXPECT_EQ(*CityTime(WithDst(2), DstInfoTable{}, 1, july), july);
}

TEST(CityClock, TicksBySecondsOfTheTick) {
  CityClock clock;
  EXPECT_FALSE(clock.OnTimer(5000));
  clock.Start(1000, 10500);  // base second 10
  EXPECT_FALSE(clock.OnTimer(10900));
  EXPECT_EQ(clock.OnTimer(11000), std::optional<int64_t>(1001));
  EXPECT_FALSE(clock.OnTimer(11999));
  EXPECT_EQ(clock.OnTimer(14200), std::optional<int64_t>(1004));
  EXPECT_EQ(clock.Time(), 1004);
  clock.Stop();
  EXPECT_FALSE(clock.OnTimer(20000));
}

TEST(CityClock, ZoneStrips) {
  EXPECT_EQ(CityZoneStrip(1), (CityStrip{23, 43}));
  EXPECT_EQ(CityZoneStrip(23), (CityStrip{382, 391}));
  EXPECT_FALSE(CityZoneStrip(24));
  EXPECT_FALSE(CityZoneStrip(0));
  EXPECT_EQ(CityZoneOffset(14), -39600);
  EXPECT_EQ(CityZoneOffset(24), 34200);
}

}  // namespace
}  // namespace vidarc
