// The DST page: its rule in both forms kept in step, the lists and labels,
// values out of range, the recorder's clock, the confirmation before the
// page goes, and DVR_TIME_REQ.
#include "setup/system/dstpage.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"
#include "util/calendar.h"

namespace vidarc {
namespace {

using F = FieldId;
using test::FixtureRecord;

// The 3.5 fixture: manual, by week, March / last / Sunday 01:00 to October
// / last / Sunday 01:00, offset 1:00.
ConfigRecord Manual() { return FixtureRecord("system-3-5"); }

TEST(DstPage, OpeningByWeekWritesTheDaysOfTheYear) {
  ConfigRecord r = Manual();
  DstPageState s;
  // 31 March 2024 is a Sunday: day byte 30; in 2026 the 31st is a Tuesday: 28.
  DstOpen(r, s, 2024);
  EXPECT_TRUE(s.byWeek);
  EXPECT_FALSE(s.changed);
  EXPECT_EQ(r.Get(F::kDstDay, 0), 30u);
  EXPECT_EQ(r.Get(F::kDstDay, 1), 26u);  // 27 October 2024
  DstOpen(r, s, 2026);
  EXPECT_EQ(r.Get(F::kDstDay, 0), 28u);
  EXPECT_EQ(DstViewOf(r), DstView::kByWeek);
}

TEST(DstPage, ByDateSetsOrdinalsAndWeekdays) {
  ConfigRecord r = Manual();
  DstPageState s;
  DstOpen(r, s, 2024);
  DstSetForm(r, s, false, 2024);
  EXPECT_EQ(r.Get(F::kDstForm), 1u);
  EXPECT_FALSE(s.byWeek);
  ASSERT_TRUE(DstListChosen(r, s, 2024, 1, 3).written.size() >= 1);  // April
  struct Case {
    int day;  // 1-based
    uint32_t week, weekday;
  };
  // April 2024: 7th first Sunday; 21st third Sunday; 22nd fourth Monday;
  // 24th the last Wednesday.
  for (const Case c : {Case{7, 0, 0}, Case{21, 2, 0}, Case{22, 3, 1}, Case{24, 4, 3}}) {
    DstListChosen(r, s, 2024, 2, c.day - 1);
    EXPECT_EQ(r.Get(F::kDstDay, 0), uint32_t(c.day - 1));
    EXPECT_EQ(r.Get(F::kDstWeek, 0), c.week) << c.day;
    EXPECT_EQ(r.Get(F::kDstWeekday, 0), c.weekday) << c.day;
  }
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(DstValue(r, s, 2), Lit("24"));
}

TEST(DstPage, AMonthChangeLowersTheDayByDate) {
  ConfigRecord r = Manual();
  DstPageState s;
  DstOpen(r, s, 2023);
  DstSetForm(r, s, false, 2023);
  DstListChosen(r, s, 2023, 1, 0);   // January
  DstListChosen(r, s, 2023, 2, 30);  // the 31st
  DstListChosen(r, s, 2023, 1, 1);   // February: the 28th
  EXPECT_EQ(r.Get(F::kDstDay, 0), 27u);
  EXPECT_EQ(DstValue(r, s, 2), Lit("28"));
  DstListChosen(r, s, 2024, 2, 28);  // 29 February 2024
  DstListChosen(r, s, 2024, 1, 0);
  DstListChosen(r, s, 2024, 1, 1);
  EXPECT_EQ(r.Get(F::kDstDay, 0), 28u);
  // The day list follows the month (a grid), and nothing past it is taken.
  const std::optional<ListOffer> days = DstOffer(r, s, 2023, 2);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->entries.size(), 28u);
  EXPECT_TRUE(days->grid);
  EXPECT_EQ(days->width, 163);
  EXPECT_TRUE(DstListChosen(r, s, 2023, 2, 28).written.empty());
}

TEST(DstPage, ListsAndLabels) {
  ConfigRecord r = Manual();
  DstPageState s;
  DstOpen(r, s, 2024);
  const ListOffer modes = *DstOffer(r, s, 2024, 0);
  EXPECT_EQ(modes.entries.size(), 30u);
  EXPECT_EQ(modes.entries[0], Res(5340));
  EXPECT_EQ(modes.entries[29], Res(5278));
  EXPECT_TRUE(modes.grid);
  EXPECT_EQ(modes.width, 700);
  EXPECT_EQ(modes.current, 1);
  EXPECT_EQ(DstOffer(r, s, 2024, 1)->entries.size(), 12u);
  EXPECT_EQ(DstOffer(r, s, 2024, 6)->entries, (std::vector<PageText>{Res(5305), Res(5306), Res(5307), Res(5308),
                                                                      Res(5309)}));
  EXPECT_EQ(DstOffer(r, s, 2024, 7)->width, 150);
  EXPECT_FALSE(DstOffer(r, s, 2024, 4));
  EXPECT_EQ(DstValue(r, s, 0), Res(5250));
  EXPECT_EQ(DstValue(r, s, 1), Res(5292));
  EXPECT_EQ(DstValue(r, s, 2), Res(5309));
  EXPECT_EQ(DstValue(r, s, 3), Res(5313));
  EXPECT_EQ(DstValue(r, s, 4), Lit("01 : 00"));
  EXPECT_EQ(DstValue(r, s, 9), Lit("01 : 00"));
  const TimeRequest t = *DstTimeOffer(r, 8);
  EXPECT_EQ(t.row, 8);
  EXPECT_EQ(t.rows, 2);
  EXPECT_EQ(t.width, 358);
  EXPECT_EQ(t.values, (std::array<int, 3>{1, 0, 0}));
  // The layout by form.
  EXPECT_EQ(PlanDstPage(DstView::kModeOnly).values.size(), 1u);
  const DstLayout byWeek = PlanDstPage(DstView::kByWeek);
  EXPECT_EQ(byWeek.values.size(), 10u);
  EXPECT_EQ(byWeek.buttonLooks, (OnOffLooks{1, 0}));
  const DstLayout byDate = PlanDstPage(DstView::kByDate);
  EXPECT_EQ(byDate.values.size(), 8u);
  EXPECT_EQ(byDate.values[1], (ControlPlace{796, 150, 54, 100, 14}));
}

TEST(DstPage, ModeChoicesAndTimes) {
  ConfigRecord r = Manual();
  DstPageState s;
  DstOpen(r, s, 2024);
  // A preset mode shows the mode row only and writes the mode alone.
  EXPECT_EQ(DstListChosen(r, s, 2024, 0, 4).written, (std::vector<FieldRef>{{F::kDstMode, 0}}));
  EXPECT_EQ(DstViewOf(r), DstView::kModeOnly);
  EXPECT_TRUE(DstListChosen(r, s, 2024, 1, 3).written.empty());
  EXPECT_FALSE(DstTimeOffer(r, 4));
  EXPECT_TRUE(DstTimeChosen(r, s, 4, 2, 30).written.empty());
  // Back to manual: the form's derived bytes for the year.
  const PageChange back = DstListChosen(r, s, 2025, 0, 1);
  EXPECT_EQ(back.written.front(), (FieldRef{F::kDstMode, 0}));
  EXPECT_EQ(r.Get(F::kDstDay, 0), 29u);  // 30 March 2025
  EXPECT_EQ(DstTimeChosen(r, s, 4, 2, 30).written.size(), 2u);
  EXPECT_EQ(r.Get(F::kDstHour, 0), 2u);
  EXPECT_EQ(r.Get(F::kDstMinute, 0), 30u);
  // A value the slider box could not move into range stays as it was.
  EXPECT_EQ(DstTimeChosen(r, s, 9, 30, 15).written, (std::vector<FieldRef>{{F::kDstOffsetMinute, 0}}));
  EXPECT_EQ(r.Get(F::kDstOffsetHour), 1u);
  EXPECT_TRUE(DstListChosen(r, s, 2025, 0, 30).written.empty());
}

TEST(DstPage, BytesOutOfRangeShowThePlaceholderAndDeriveNothing) {
  ConfigRecord r = FixtureRecord("system-odd");
  DstPageState s;
  s.byWeek = true;
  EXPECT_EQ(DstViewOf(r), DstView::kModeOnly);  // mode 40
  for (int k : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(DstValue(r, s, k), Lit("-")) << k;
  // Made manual, the rule still derives nothing and opening writes only the form.
  std::vector<uint8_t> b = r.Store();
  b[3204] = 1;
  r.Load(b.data(), b.size());
  const std::vector<uint8_t> before = r.Store();
  const PageChange c = DstOpen(r, s, 2024);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{F::kDstForm, 0}}));
  EXPECT_EQ(r.Store(), before);  // the form byte was 0 already
  DstPeriod p;
  EXPECT_FALSE(DstPeriodOfYear(r, DstInfoTable{}, 2024, p));
  EXPECT_FALSE(IsDstEndNear(r, WallValue(2024, 11, 31, 0, 0)));
  s.byWeek = false;
  EXPECT_FALSE(DstOffer(r, s, 2024, 2));  // no days for month 12
}

TEST(DstPage, RecorderClock) {
  RecorderClock clock;
  clock.Start(WallValue(2024, 5, 1, 12, 0), 1000);
  EXPECT_EQ(clock.Now(3999), WallValue(2024, 5, 1, 12, 0, 2));
  EXPECT_FALSE(clock.OnTimeAck(0, 3600, 5000));  // 0 is ignored
  EXPECT_EQ(clock.Now(3999), WallValue(2024, 5, 1, 12, 0, 2));
  ASSERT_TRUE(clock.OnTimeAck(uint32_t(WallValue(2024, 9, 27, 0, 30)), 3600, 10000));
  EXPECT_EQ(clock.Now(10500), WallValue(2024, 9, 27, 0, 30));
  EXPECT_EQ(clock.Now(12000), WallValue(2024, 9, 27, 0, 30, 2));
  // Past 2037-01-01, and with the sign bit set: 2037-01-01.
  for (uint32_t late : {2114380801u, 0x80000000u, 0xFFFFFFFFu}) {
    clock.OnTimeAck(late, 3600, 0);
    EXPECT_EQ(clock.Now(0), int64_t(kLatestRecorderTime)) << late;
    EXPECT_EQ(WallFields(clock.Now(0)).year, 2037);
  }
  // Below the PC's offset to UTC: the offset.
  clock.OnTimeAck(5, 3600, 0);
  EXPECT_EQ(clock.Now(0), 3600);
  // The tick wraps: still whole seconds forward.
  clock.OnTimeAck(1000000, 0, UINT64_MAX - 499);
  EXPECT_EQ(clock.Now(1500), 1000002);
}

TEST(DstPage, EndNearByTheRecordersClockAlone) {
  ConfigRecord r = Manual();
  DstPageState s;
  DstOpen(r, s, 2024);
  // End: 27 October 2024 01:00; offset 1:00.
  const int64_t end = WallValue(2024, 9, 27, 1, 0);
  struct Case {
    int64_t at;
    bool near;
  };
  for (const Case c : {Case{end - 1800, true}, Case{end - 3600, true}, Case{end, true}, Case{end - 3601, false},
                       Case{end - 7200, false}, Case{end + 1, false}}) {
    EXPECT_EQ(IsDstEndNear(r, c.at), c.near) << c.at - end;
  }
  // The end of the recorder's year, not the PC's: in 2025 the last Sunday
  // of October is the 26th.
  EXPECT_TRUE(IsDstEndNear(r, WallValue(2025, 9, 26, 0, 30)));
  // Asked only after a change in manual mode.
  EXPECT_FALSE(DstCommitNeeded(r, s, end - 1800));
  DstListChosen(r, s, 2024, 7, 0);
  EXPECT_TRUE(s.changed);
  EXPECT_TRUE(DstCommitNeeded(r, s, end - 1800));
  EXPECT_FALSE(DstCommitNeeded(r, s, end - 7200));
  const std::vector<uint8_t> before = r.Store();
  EXPECT_EQ(DstConfirmed(r, true).written, (std::vector<FieldRef>{{F::kDstConfirm, 0}}));
  EXPECT_EQ(test::ChangedBytes(before, r.Store()), (std::map<size_t, uint8_t>{{3220, 1}}));
  DstConfirmed(r, false);
  EXPECT_EQ(r.Get(F::kDstConfirm), 0u);
}

TEST(DstPage, DvrTimeRequestIsAHeaderOnly) {
  const std::array<uint8_t, 16> want = {0x00, 0x00, 0x3F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(DvrTimeRequest(), want);
}

TEST(DstPage, PeriodsOfPresetsAndManualRules) {
  const DstInfoTable presets = test::FixtureDstInfo();
  ConfigRecord r = Manual();
  DstPeriod p;
  ASSERT_TRUE(DstPeriodOfYear(r, presets, 2024, p));
  EXPECT_EQ(p.start, WallValue(2024, 2, 31, 1, 0));
  EXPECT_EQ(p.end, WallValue(2024, 9, 27, 1, 0));
  EXPECT_EQ(p.offsetSeconds, 3600);
  // A by-week rule is computed for the year asked, whatever the day bytes
  // hold.
  ASSERT_TRUE(DstPeriodOfYear(r, presets, 2026, p));
  EXPECT_EQ(p.start, WallValue(2026, 2, 29, 1, 0));
  EXPECT_TRUE(DstInForce(p, WallValue(2026, 6, 1, 0, 0)));
  EXPECT_FALSE(DstInForce(p, WallValue(2026, 0, 1, 0, 0)));
  // Presets through the accessor; an invalid one gives no period.
  std::vector<uint8_t> b = r.Store();
  for (const auto& [mode, valid] : {std::pair{2, true}, {4, true}, {5, false}, {29, true}, {30, false}}) {
    b[3204] = uint8_t(mode);
    r.Load(b.data(), b.size());
    EXPECT_EQ(DstPeriodOfYear(r, presets, 2024, p), valid) << mode;
  }
  b[3204] = 4;  // Adelaide: October to April, across the new year
  r.Load(b.data(), b.size());
  ASSERT_TRUE(DstPeriodOfYear(r, presets, 2024, p));
  EXPECT_TRUE(DstInForce(p, WallValue(2024, 0, 15, 0, 0)));
  EXPECT_FALSE(DstInForce(p, WallValue(2024, 6, 15, 0, 0)));
  EXPECT_TRUE(DstInForce(p, WallValue(2024, 11, 15, 0, 0)));
}

}  // namespace
}  // namespace vidarc
