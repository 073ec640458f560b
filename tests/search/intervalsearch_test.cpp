/*
 * Tests the interval search model, which keeps a start and an end date-time edited through pick
 * lists and time popups. It refuses any choice that would not leave the start before the end. On
 * search it builds a range request whose times are the fields read as UTC. A fixture sets a zone
 * with summer time for every test. The last test checks that the go-to and date-range panels turn
 * the same fields into the same recorder time.
 */
#include "search/intervalsearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "search/daterange.h"
#include "search/gotodate.h"
#include "timegm.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;

// A zone with daylight saving for the whole test, so that the recorder
// times of the request are seen to be the wall-clock fields.
class IntervalSearch : public ::testing::Test {
 protected:
  // Saves TZ and whether it was set, then sets a zone with summer time; tzset makes the C library
  // read it again.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  // Restores TZ, or removes it if it was unset, so later tests see the original zone.
  void TearDown() override {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // Takes a one-based month and day. The 13:14:15 time shows that the defaults ignore the time of
  // day.
  IntervalSearchModel Model(int y, int mo1, int d1, int dateFormat = 0) const {
    return IntervalSearchModel(dateFormat, DateTimeFields{y, mo1 - 1, d1 - 1, 13, 14, 15});
  }
  // Formats fields as one-based YYYY-MM-DD HH:MM:SS for readable comparisons.
  static std::string Date(const DateTimeFields& f) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month + 1, f.day + 1, f.hour, f.minute,
                  f.second);
    return buf;
  }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST_F(IntervalSearch, DefaultsAreTodayFromMidnightToItsLastSecond) {
  IntervalSearchModel m = Model(2009, 3, 7);
  EXPECT_EQ(Date(m.Start()), "2009-03-07 00:00:00");
  EXPECT_EQ(Date(m.End()), "2009-03-07 23:59:59");
  EXPECT_EQ(m.TimeText(false), "00 : 00 : 00");
  EXPECT_EQ(m.TimeText(true), "23 : 59 : 59");
  // Positions 0 to 2 are the start fields and 4 to 6 the end fields, each ordered by the date
  // setting. Position 3 lies between them and has no text.
  const char* ymd[] = {"2009.", "03.", "07."};
  const char* mdy[] = {"03.", "07.", "2009."};
  const char* dmy[] = {"07.", "03.", "2009."};
  const IntervalSearchModel m1 = Model(2009, 3, 7, 1), m2 = Model(2009, 3, 7, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.DateFieldText(i), ymd[i]);
    EXPECT_EQ(m.DateFieldText(i + 4), ymd[i]);
    EXPECT_EQ(m1.DateFieldText(i + 4), mdy[i]);
    EXPECT_EQ(m2.DateFieldText(i), dmy[i]);
  }
  EXPECT_EQ(m.DateFieldText(3), "");
  EXPECT_TRUE(m.IsStartBeforeEnd());
  // Dates outside the pick lists' years start from the nearest end.
  EXPECT_EQ(Date(Model(1999, 6, 15).Start()), "2000-01-01 00:00:00");
  EXPECT_EQ(Date(Model(2040, 6, 15).End()), "2037-12-31 23:59:59");
}

TEST_F(IntervalSearch, ChoicesThatPutTheStartAtOrAfterTheEndAreRefused) {
  IntervalSearchModel m = Model(2009, 3, 7);
  // Year index 8 is 2008. An end year before the 2009 start is refused, and the label is kept.
  EXPECT_FALSE(m.OnListSelected(4, 2008 - 2000)) << "an end year before this year";
  EXPECT_EQ(m.End().year, 2009);
  EXPECT_EQ(m.DateFieldText(4), "2009.");
  // Equal times are refused too, because the start must be strictly before the end.
  EXPECT_FALSE(m.OnTimeSelected(kIntervalEndTimeKind, 0, 0, 0)) << "the end would equal the start";
  EXPECT_EQ(m.TimeText(true), "23 : 59 : 59");
  EXPECT_TRUE(m.OnTimeSelected(kIntervalEndTimeKind, 0, 0, 1));
  EXPECT_EQ(m.TimeText(true), "00 : 00 : 01");
  EXPECT_FALSE(m.OnTimeSelected(kIntervalStartTimeKind, 0, 0, 1));
  EXPECT_TRUE(m.OnListSelected(0, 2008 - 2000)) << "a start year earlier";
  EXPECT_EQ(m.Start().year, 2008);
  EXPECT_TRUE(m.OnTimeSelected(kIntervalStartTimeKind, 23, 0, 0));
  // Answers that no pick list gives change nothing.
  EXPECT_FALSE(m.OnListSelected(3, 0));
  EXPECT_FALSE(m.OnListSelected(7, 0));
  EXPECT_FALSE(m.OnListSelected(1, 12));
  EXPECT_FALSE(m.OnListSelected(0, 38));
  EXPECT_FALSE(m.OnListSelected(2, -1));
  EXPECT_FALSE(m.OnListSelected(6, 31)) << "March 2009 has no day 32";
  // Only the accepted changes remain: start year 2008 and start time 23:00:00 on the original day.
  EXPECT_EQ(Date(m.Start()), "2008-03-07 23:00:00");
}

TEST_F(IntervalSearch, DayIsBroughtIntoItsMonth) {
  // Starting from 31 January, an end month of March keeps day 31. A start month of February clamps
  // the start day to 28 in 2009 and to 29 in 2008.
  for (auto [year, lastFeb] : {std::pair{2009, "28."}, std::pair{2008, "29."}}) {
    IntervalSearchModel m = Model(year, 1, 31);
    EXPECT_TRUE(m.OnListSelected(5, 2)) << "end month March";
    EXPECT_EQ(m.DateFieldText(6), "31.");
    EXPECT_TRUE(m.OnListSelected(1, 1)) << "start month February";
    EXPECT_EQ(m.DateFieldText(2), lastFeb);
    EXPECT_EQ(m.Start().month, 1);
  }
  // A leap day's year changed: 29 February 2008 becomes 28 February 2009.
  IntervalSearchModel m = Model(2008, 2, 29);
  EXPECT_TRUE(m.OnListSelected(4, 9));
  EXPECT_EQ(Date(m.End()), "2009-02-28 23:59:59");
}

TEST_F(IntervalSearch, TheDayIsClampedBeforeTheOrderIsJudged) {
  // Start 1 March 2023 12:00:00, end 31 March 2023 23:59:59: an end month
  // of February is 28 February once inside its month, before the start.
  IntervalSearchModel m = Model(2023, 3, 1);
  ASSERT_TRUE(m.OnTimeSelected(kIntervalStartTimeKind, 12, 0, 0));
  // End day index 30 is the 31st.
  ASSERT_TRUE(m.OnListSelected(6, 30));
  // An end month of February would clamp the end to 28 February 23:59:59, which is before the 1
  // March 12:00 start. The choice is refused and both fields stay unchanged.
  EXPECT_FALSE(m.OnListSelected(5, 1));
  EXPECT_EQ(Date(m.End()), "2023-03-31 23:59:59");
  EXPECT_TRUE(m.IsStartBeforeEnd());
  EXPECT_EQ(m.DateFieldText(5), "03.");
}

TEST_F(IntervalSearch, PopupsOfTheFieldsAndNothingWhileBusy) {
  IntervalSearchModel m = Model(2009, 2, 10);
  // The second argument is a busy flag; a busy call opens no popup.
  auto year = m.OnDateField(4, false);
  ASSERT_TRUE(year);
  EXPECT_EQ(year->kind, 4);
  EXPECT_EQ(year->request.Count(), 38);
  EXPECT_EQ(year->request.szText.front(), "2000");
  EXPECT_EQ(year->request.nWidth, 210);
  EXPECT_TRUE(year->fourColumns);
  auto month = m.OnDateField(1, false);
  ASSERT_TRUE(month);
  EXPECT_EQ(month->request.Count(), 12);
  EXPECT_EQ(month->request.nWidth, 50);
  EXPECT_FALSE(month->fourColumns);
  // The end is in February 2009, so its day list has 28 entries.
  auto day = m.OnDateField(6, false);
  ASSERT_TRUE(day);
  EXPECT_EQ(day->request.Count(), 28);
  EXPECT_EQ(day->request.nWidth, 180);
  EXPECT_TRUE(day->fourColumns);
  EXPECT_FALSE(m.OnDateField(3, false));
  EXPECT_FALSE(m.OnDateField(0, true));

  // OnTimeField(true, ...) opens the end time with its current values, 23:59:59.
  auto t = m.OnTimeField(true, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->kind, kIntervalEndTimeKind);
  EXPECT_EQ(t->request.nCount, 3);
  EXPECT_EQ(t->request.nValue[0], 23);
  EXPECT_EQ(t->request.nValue[2], 59);
  EXPECT_EQ(t->request.nWidth, 358);
  EXPECT_EQ(m.OnTimeField(false, false)->kind, kIntervalStartTimeKind);
  EXPECT_FALSE(m.OnTimeField(false, true));
  EXPECT_FALSE(m.OnSearch(true));
}

TEST_F(IntervalSearch, RequestBytes) {
  struct Case {
    int y, mo, d;  // today
    int64_t start, end;
  };
  // The second case lies in summer time under the fixture's zone, yet the times sent still equal
  // timegm of the fields.
  const Case cases[] = {
      {2009, 3, 7, Utc(2009, 3, 7), Utc(2009, 3, 7, 23, 59, 59)},
      {2009, 7, 1, Utc(2009, 7, 1), Utc(2009, 7, 1, 23, 59, 59)},  // summer time
  };
  for (const Case& c : cases) {
    const IntervalSearchModel m = Model(c.y, c.mo, c.d);
    const auto plan = m.OnSearch(false);
    ASSERT_TRUE(plan);
    uint8_t header[kNetHeaderSize];
    EncodeHeader(MakeHeader(plan->command, kSearchRangeBodySize), header);
    Bytes msg(header, header + kNetHeaderSize);
    const auto body = EncodeSearchRangeBody(plan->body);
    msg.insert(msg.end(), body.begin(), body.end());
    const uint32_t s = uint32_t(c.start), e = uint32_t(c.end);
    // The last eight bytes of the body are the start and the end, most significant byte first.
    const Bytes want = {0x00, 0x00, 0xA6, 0x00, 0x00, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x00, 0x00, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s),
                        uint8_t(e >> 24), uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e)};
    EXPECT_EQ(msg, want) << c.y << "-" << c.mo << "-" << c.d;
  }
}

// The same date and time fields are the same recorder time in the interval
// search as in the go-to and the download panels, also for an hour that
// the PC's daylight saving skips or repeats: the recorder's clock is the
// fields themselves.
TEST_F(IntervalSearch, TheSameFieldsGiveTheSameStartInEveryPanel) {
  struct Case {
    int y, mo, d, h, mi;
    const char* what;
  };
  // Hours that the spring change skips or the autumn change repeats under the fixture's zone still
  // map to timegm of the fields in all three panels.
  const Case cases[] = {
      {2009, 3, 29, 2, 30, "skipped by the spring change"},
      {2009, 10, 25, 2, 30, "repeated by the autumn change"},
      {2009, 3, 29, 3, 0, "just after the spring change"},
      {2009, 7, 1, 12, 0, "summer"},
      {2009, 1, 15, 0, 0, "winter midnight"},
  };
  for (const Case& c : cases) {
    IntervalSearchModel interval = Model(c.y, c.mo, c.d);
    ASSERT_TRUE(interval.OnTimeSelected(kIntervalStartTimeKind, c.h, c.mi, 0)) << c.what;
    const DateTimeFields day{c.y, c.mo - 1, c.d - 1, 0, 0, 0};
    GoToDateModel goTo(0, day);
    goTo.OnTimeSelected(0, c.h, c.mi, 0);
    DateRangeEditor range(0, day);
    // The same check for DateRangeEditor, whose last argument is passed as false.
    ASSERT_EQ(RangeEdit::kAccepted, range.OnTimeSelected(DateRangeEditor::kStartTimeKind, c.h, c.mi, 0, false))
        << c.what;
    const uint32_t want = uint32_t(Utc(c.y, c.mo, c.d, c.h, c.mi, 0));
    EXPECT_EQ(want, interval.OnSearch(false)->body.start) << c.what;
    EXPECT_EQ(want, goTo.PlayStart()) << c.what;
    EXPECT_EQ(want, range.StartTime()) << c.what;
  }
}

}  // namespace
}  // namespace vidarc
