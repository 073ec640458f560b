// The local search window's models over sets written by the writer: the
// set summaries and their cache, the year marks with each day's segments,
// the calendar's year search on those marks, the time line's bars, the event
// and file lists, the first panel, the time texts, and the play list's order,
// chaining and cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "search/localpanels.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "recordings/recscan.h"
#include "recordings/setwriter.h"
#include "util/calendar.h"

using namespace vidarc;
using namespace rectest;

namespace {

int32_t T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return int32_t(WallValue(y, mo - 1, d, h, mi, s));
}

std::vector<std::shared_ptr<const SetSummary>> Scan(const TempDir& dir) {
  CSetSummaryCache cache;
  return cache.Scan(dir.path());
}

std::vector<std::string> Order(const CPlayList& l) {
  std::vector<std::string> v;
  for (PlayNode* n = l.First(); n; n = n->next)
    v.push_back(std::filesystem::path(n->vidPath).stem().string() + ":" + std::to_string(n->segment) +
                (n->fromPrevious ? "<" : "") + (n->intoNext ? ">" : ""));
  return v;
}

TEST(SetSummaries, ReadEveryTakenSetAndAreCachedBySizeAndTime) {
  TempDir dir;
  WriteSet(dir.path(), "a", {{T(2020, 5, 1, 10), T(2020, 5, 1, 10, 0, 3), 0x3, 1, 0}});
  WriteSet(dir.path(), "k", {{T(2020, 5, 2, 10), T(2020, 5, 2, 10, 0, 2), 0x1, 0, 0}}, RecCodec::kMpeg4);
  WriteSet(dir.path(), "w", {{T(2020, 5, 3), T(2020, 5, 3, 0, 0, 2)}});
  Bytes idx = ReadFile(dir.File("w.idx"));
  idx[16] ^= 0xFF;  // not the version magic
  WriteFile(dir.File("w.idx"), idx);
  // A truncated .idx (cut inside its blocks) gives no nodes and no crash.
  WriteSet(dir.path(), "t", {{T(2020, 5, 4), T(2020, 5, 4, 0, 0, 2)}});
  Bytes tidx = ReadFile(dir.File("t.idx"));
  tidx.resize(300);
  WriteFile(dir.File("t.idx"), tidx);

  CSetSummaryCache cache;
  auto sets = cache.Scan(dir.path());
  EXPECT_EQ(cache.LastReads(), 4);
  std::map<std::string, const SetSummary*> byName;
  for (const auto& s : sets) byName[s->name] = s.get();
  ASSERT_EQ(byName.size(), 2u);
  ASSERT_TRUE(byName.count("a") && byName.count("k"));
  const SetSummary& a = *byName["a"];
  EXPECT_EQ(a.start, T(2020, 5, 1, 10));
  EXPECT_EQ(a.end, T(2020, 5, 1, 10, 0, 3));
  ASSERT_EQ(a.segments.size(), 1u);
  EXPECT_EQ(a.segments[0].channels, 0x3);
  EXPECT_EQ(a.segments[0].kind, 1);
  EXPECT_EQ(byName["k"]->codec, RecCodec::kMpeg4);

  // Nothing changed: nothing is read again; one set rewritten: that one.
  cache.Scan(dir.path());
  EXPECT_EQ(cache.LastReads(), 0);
  for (const char* ext : {".idx", ".vid", ".aud"}) std::filesystem::remove(dir.File(std::string("a") + ext));
  WriteSet(dir.path(), "a", {{T(2021, 1, 1), T(2021, 1, 1, 0, 0, 1)}});
  sets = cache.Scan(dir.path());
  EXPECT_EQ(cache.LastReads(), 1);
  for (const auto& s : sets)
    if (s->name == "a") EXPECT_EQ(s->start, T(2021, 1, 1));
}

TEST(YearMarks, MarkTheDaysEachSegmentCoversWithItsNodes) {
  TempDir dir;
  // Over midnight; from the year before; into the next year; kinds 6 and 7
  // (month only); kind 9 (no bit, nodes kept); events on channels 1 and 3 of
  // channels 1-3.
  WriteSet(dir.path(), "m", {{T(2020, 3, 10, 23, 59, 58), T(2020, 3, 11, 0, 0, 1), 0x1, 1, 0}});
  WriteSet(dir.path(), "y", {{T(2019, 12, 31, 23, 59, 59), T(2020, 1, 1, 0, 0, 1), 0x1, 0, 0},
                             {T(2020, 12, 31, 23, 59, 59), T(2021, 1, 1, 0, 0, 1), 0x1, 2, 0}});
  WriteSet(dir.path(), "k", {{T(2020, 6, 5), T(2020, 6, 5, 0, 0, 1), 0x1, 6, 0},
                             {T(2020, 7, 5), T(2020, 7, 5, 0, 0, 1), 0x1, 7, 0},
                             {T(2020, 8, 5), T(2020, 8, 5, 0, 0, 1), 0x1, 9, 0}});
  WriteSet(dir.path(), "e", {{T(2020, 9, 1, 12), T(2020, 9, 1, 12, 0, 2), 0x7, 4, 0x5}});
  const auto sets = Scan(dir);
  LocalYearMarks marks;
  MarkYear(sets, 2020, &marks);
  EXPECT_EQ(marks.year, 2020);
  struct Case {
    int month, day;  // 1-based
    uint8_t bits;
    int nodes;
  };
  const Case cases[] = {
      {3, 10, 1 << 1, 1}, {3, 11, 1 << 1, 1}, {3, 12, 0, 0},  {1, 1, 1 << 0, 1}, {12, 31, 1 << 2, 1},
      {6, 5, 1 << 6, 1},  {7, 5, 1 << 7, 1},  {8, 5, 0, 1},   {9, 1, 1 << 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "-" << c.day);
    EXPECT_EQ(marks.marks[size_t(c.month - 1)][size_t(c.day - 1)], c.bits);
    EXPECT_EQ(marks.days[size_t(c.month - 1)][size_t(c.day - 1)].Count(), c.nodes);
  }
  // Kinds 6 and 7 make their month selectable but no day.
  const YearMarks y = CalendarMarks(marks);
  EXPECT_TRUE(y.months[5]);
  EXPECT_FALSE(y.days[5][4]);
  EXPECT_TRUE(y.months[6]);
  EXPECT_FALSE(y.months[7]);  // kind 9 marks nothing
  EXPECT_TRUE(y.days[2][9] && y.days[2][10]);
  // Per-channel nodes: the event channels keep the kind, the other gets 0.
  const DaySegmentNode* n = marks.days[8][0].Head();
  ASSERT_NE(n, nullptr);
  std::vector<std::pair<uint32_t, int>> got;
  for (; n; n = n->next) got.push_back({n->channelMask, n->kind});
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{1, 4}, {2, 0}, {4, 4}}));

  // Years before and after the sets touch nothing.
  MarkYear(sets, 2018, &marks);
  EXPECT_EQ(marks.year, 0);
  MarkYear(sets, 2022, &marks);
  EXPECT_EQ(marks.year, 0);
}

TEST(YearMarks, TheCalendarSearchesBackThroughThirtyEightYearsAtMost) {
  TempDir dir;
  WriteSet(dir.path(), "s", {{T(2036, 4, 2), T(2036, 4, 2, 0, 0, 1), 0x1, 0, 0}});
  const auto sets = Scan(dir);
  LocalYearMarks marks;
  int asked = 0;
  auto source = [&](int year) {
    ++asked;
    MarkYear(sets, year, &marks);
    return CalendarMarks(marks);
  };
  struct Case {
    int clock;
    int year;
  };
  // From 2001 back to 2000, then 2037, then 2036; a clock past 2037 starts
  // at 2037.
  for (const Case c : {Case{2001, 2036}, Case{2040, 2036}, Case{2036, 2036}}) {
    CalendarModel m(source);
    ASSERT_TRUE(m.Open(c.clock));
    EXPECT_EQ(m.ShownYear(), c.year);
    EXPECT_EQ(m.ShownMonth(), 3);
    EXPECT_TRUE(m.Day(1).marked);
  }
  // No set at all: every year is asked once and the opening reports nothing.
  TempDir empty;
  const auto none = Scan(empty);
  asked = 0;
  CalendarModel m([&](int year) {
    ++asked;
    MarkYear(none, year, &marks);
    return CalendarMarks(marks);
  });
  EXPECT_FALSE(m.Open(2040));
  EXPECT_TRUE(m.NoRecordings());
  EXPECT_LE(asked, 39);
}

TEST(LocalTimeLineBars, CompareWholeDates) {
  DaySegmentList list;
  // From the day before to 01:00, from 23:00 to the next day, and a month
  // long one starting on the 10th of the previous month at 12:00.
  list.Append(0x1, 1, T(2020, 2, 9, 22), T(2020, 2, 10, 1));
  list.Append(0x2, 2, T(2020, 2, 10, 23), T(2020, 2, 11, 1));
  list.Append(0x4, 9, T(2020, 1, 10, 12), T(2020, 3, 10, 12));
  const auto sources = LocalBarSources(list);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[2].marker, 0);  // kinds above 5 draw kind 0
  TimeLineChart chart;
  const auto bars = chart.Bars(sources, DayStartTime(2020, 1, 9));
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].x1, kChartLeft);
  EXPECT_EQ(bars[0].x2, kChartLeft + 3600 / 300);
  EXPECT_EQ(bars[1].x1, kChartLeft + 23 * 3600 / 300);
  // To 23:59:59, the chart's last column.
  EXPECT_EQ(bars[1].x2, kChartLeft + kChartWidth - 1);
  // The whole day, not from 12:00 as the day of the month alone would say.
  EXPECT_EQ(bars[2].x1, kChartLeft);
  EXPECT_EQ(bars[2].x2, kChartLeft + kChartWidth - 1);
  EXPECT_EQ(bars[2].row, 2);
}

TEST(LocalEventList, ListsKindsOneTwoFourNewestFirst) {
  TempDir dir;
  // "late" starts after "early"; kinds 0, 3, 5 and a zero-length segment
  // are not events.
  WriteSet(dir.path(), "late", {{T(2020, 5, 2, 10), T(2020, 5, 2, 10, 0, 2), 0x1, 1, 0},
                                {T(2020, 5, 2, 11), T(2020, 5, 2, 11, 0, 2), 0x1, 2, 0},
                                {T(2020, 5, 2, 12), T(2020, 5, 2, 12, 0, 2), 0x1, 1, 0}});
  WriteSet(dir.path(), "early", {{T(2020, 5, 1, 10), T(2020, 5, 1, 10, 0, 2), 0x1, 1, 0},
                                 {T(2020, 5, 1, 11), T(2020, 5, 1, 11, 0, 2), 0x1, 0, 0},
                                 {T(2020, 5, 1, 12), T(2020, 5, 1, 12, 0, 2), 0x1, 3, 0},
                                 {T(2020, 5, 1, 13), T(2020, 5, 1, 13, 0, 2), 0x1, 5, 0},
                                 {T(2020, 5, 1, 14), T(2020, 5, 1, 14), 0x1, 4, 0}});
  const LocalEventTable t = ExtractLocalEvents(Scan(dir));
  EXPECT_EQ(t.Count(1), 3);
  EXPECT_EQ(t.Count(2), 1);
  EXPECT_EQ(t.Count(4), 0);
  const auto rows = t.Rows(1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->start, T(2020, 5, 2, 12));
  EXPECT_EQ(rows[0]->name, "late");
  EXPECT_EQ(rows[0]->ordinal, 2);
  EXPECT_EQ(rows[2]->start, T(2020, 5, 1, 10));
  EXPECT_EQ(rows[2]->name, "early");
  EXPECT_EQ(rows[2]->ordinal, 0);
  // The row of an ordinal and back.
  EXPECT_EQ(OrdinalOfRow(3, 0), 2);
  EXPECT_EQ(t.Find(1, OrdinalOfRow(3, 1))->start, T(2020, 5, 2, 10));
  EXPECT_EQ(t.Find(2, 1), nullptr);

  LocalPlayOrigin o;
  EXPECT_EQ(FirstEventKind(t, o), 1);
  o.active = 1;
  o.panel = kPlayPanelEvent;
  for (auto [kind, want] : std::vector<std::pair<int, int>>{{2, 2}, {4, 4}, {3, 1}}) {
    o.eventKind = uint8_t(kind);
    EXPECT_EQ(FirstEventKind(t, o), want);
  }
}

TEST(LocalFileList, SortsBySetStartAndShowsContinuationsApart) {
  TempDir dir;
  WriteSet(dir.path(), "b", {{T(2020, 5, 3), T(2020, 5, 3, 0, 0, 5)}}, RecCodec::kH264, 64 + 3 * 232);
  WriteSet(dir.path(), "a", {{T(2020, 5, 4), T(2020, 5, 4, 0, 0, 1)}});
  WriteSet(dir.path(), "c", {{T(2020, 5, 1), T(2020, 5, 1, 0, 0, 1)}});
  const auto list = BuildFileList(Scan(dir));
  std::vector<std::string> names;
  for (const auto& e : list) {
    names.push_back(e.name);
    EXPECT_EQ(e.ordinal, int(names.size()) - 1);
    EXPECT_LE(e.start, e.end);
  }
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names.front(), "c");
  EXPECT_EQ(names[1], "b");
  EXPECT_EQ(names.back(), "a");
  // The continuation of b is a row of its own, starting where b stopped.
  EXPECT_EQ(names[2].rfind("b_", 0), 0u);
  EXPECT_GT(list[2].start, list[1].start);
}

TEST(LocalFirstPanel, FollowsModesAndTheOrigin) {
  struct Case {
    bool bookmark, player;
    uint8_t active, panel;
    LocalPanel want;
  };
  const Case cases[] = {
      {true, false, 1, kPlayPanelEvent, LocalPanel::kBookmark},
      {false, true, 1, kPlayPanelEvent, LocalPanel::kCalendar},
      {false, false, 0, kPlayPanelFileList, LocalPanel::kDateTime},
      {false, false, 1, kPlayPanelEvent, LocalPanel::kEvent},
      {false, false, 1, kPlayPanelTimeLine, LocalPanel::kCalendar},
      {false, false, 1, kPlayPanelBookmark, LocalPanel::kBookmark},
      {false, false, 1, kPlayPanelFileList, LocalPanel::kFileList},
      {false, false, 1, 7, LocalPanel::kDateTime},
  };
  for (const Case& c : cases) {
    LocalPlayOrigin o;
    o.active = c.active;
    o.panel = c.panel;
    EXPECT_EQ(FirstLocalPanel(c.bookmark, c.player, o), c.want) << int(c.panel);
  }
}

TEST(LocalTimeTexts, FollowTheDateFormat) {
  const int32_t t = T(2009, 3, 7, 5, 4, 3);
  EXPECT_EQ(FormatLocalTime(t, 0), "2009-03-07 05:04:03");
  EXPECT_EQ(FormatLocalTime(t, 1), "03-07-2009 05:04:03");
  EXPECT_EQ(FormatLocalTime(t, 2), "07-03-2009 05:04:03");
  EXPECT_EQ(FormatLocalTime(t, 3), "");
  EXPECT_EQ(FormatLocalTime(-5, 0), "1970-01-01 00:00:00");
  EXPECT_EQ(FormatLocalTime(0, 2), "01-01-1970 00:00:00");
}

// ---- Play list ----

TEST(PlayListOrder, ChainsInAnyDirectoryOrder) {
  // Sets by latest end; a continuation follows the set naming it even when
  // another set lies between in time, and a continuation whose name sorts
  // first still comes after.
  std::vector<RecSetEntry> sets(4);
  sets[0] = {"z_cont", "", RecCodec::kH264, 77, 0, 150, 300};
  sets[1] = {"m", "", RecCodec::kH264, 5, 0, 120, 200};
  sets[2] = {"z", "", RecCodec::kH264, 9, 77, 100, 149};
  sets[3] = {"a", "", RecCodec::kH264, 3, 0, 10, 20};
  std::vector<size_t> perm = {0, 1, 2, 3};
  do {
    std::vector<RecSetEntry> s;
    for (size_t i : perm) s.push_back(sets[i]);
    std::vector<std::string> names;
    for (size_t i : PlayOrder(s)) names.push_back(s[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "z", "z_cont", "m"}));
  } while (std::next_permutation(perm.begin(), perm.end()));
  // A continuation ending before the set that names it is not moved back.
  std::vector<RecSetEntry> back = {{"x", "", RecCodec::kH264, 1, 2, 0, 50}, {"y", "", RecCodec::kH264, 2, 0, 0, 40}};
  std::vector<std::string> names;
  for (size_t i : PlayOrder(back)) names.push_back(back[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{"y", "x"}));
}

TEST(PlayListOrder, FlagsJoinOnlySetsThatGiveNodes) {
  TempDir dir;
  // b rolls over into a continuation; n lies between them in time.
  const auto b = WriteSet(dir.path(), "b", {{5000, 5005}}, RecCodec::kH264, 64 + 3 * 232);
  ASSERT_EQ(b.size(), 2u);
  WriteSet(dir.path(), "n", {{5003, 5003, 0x2}});
  // A set whose offsets leave its files gives no nodes and no flags.
  WriteSet(dir.path(), "x", {{4000, 4001}});
  Bytes vid = ReadFile(dir.File("x.vid"));
  vid.resize(100);
  WriteFile(dir.File("x.vid"), vid);
  RecordingEntry e;
  e.playFrom = 0;
  // b and its continuation are neighbours with their flags, wherever n
  // falls by its end.
  auto check = [&](bool flagged) {
    CPlayList l;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    const auto order = Order(l);
    ASSERT_EQ(order.size(), 3u);
    const auto at = std::find(order.begin(), order.end(), flagged ? "b:0>" : "b:0");
    ASSERT_NE(at, order.end());
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), b[1] + (flagged ? ":0<" : ":0"));
    EXPECT_NE(std::find(order.begin(), order.end(), "n:0"), order.end());
  };
  check(true);
  // b never closed: it names no continuation, so nothing is flagged.
  UncloseSet(dir.path(), "b");
  check(false);
}

// The node a play list built for `name` (empty: the time line) at second
// `t` starts with, as "set:segment", and where in it; "" when none is found.
std::string HeadOf(const std::string& folder, const char* name, int32_t t, CPlayList* l, int32_t* playFrom) {
  RecordingEntry e;
  std::snprintf(e.baseName, sizeof e.baseName, "%s", name);
  e.playFrom = t;
  if (!BuildPlayList(folder, e, l)) return "";
  const PlayNode* n = l->m_pPlayHead;
  *playFrom = n->playFrom;
  return std::filesystem::path(n->vidPath).stem().string() + ":" + std::to_string(n->segment);
}

TEST(PlayListCursor, PlacesTheCursorByNameAndTime) {
  TempDir dir;
  // s: 100-110, 200-210, 300-310; r: 210-350 (starts where s's second
  // segment ends, ends after s, so it plays after s); q: 400-410.
  WriteSet(dir.path(), "s", {{100, 110}, {200, 210}, {300, 310}});
  WriteSet(dir.path(), "r", {{210, 350}});
  WriteSet(dir.path(), "q", {{400, 410}});
  struct Case {
    const char* name;
    int32_t t;
    const char* node;  // "" none
    int32_t playFrom;
  };
  const Case cases[] = {
      {"", 50, "s:0", 100},     // before everything: the first segment
      {"", 150, "s:1", 200},    // a gap: the next segment after it
      {"", 205, "s:1", 205},    // inside
      {"", 500, "", 0},         // after everything
      {"s", 150, "", 0},        // named, in a gap
      {"s", 305, "s:2", 305},   // named, inside
      {"s", 310, "", 0},        // named, its last end, but r's node after it starts before
      {"s", 110, "s:0", 110},   // named, an end with the next node later
      {"q", 205, "", 0},        // named, outside the set
      {"r", 215, "r:0", 215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.t);
    CPlayList l;
    int32_t playFrom = 0;
    ASSERT_EQ(HeadOf(dir.path(), c.name, c.t, &l, &playFrom), c.node);
    if (c.node[0] == 0) continue;
    EXPECT_EQ(playFrom, c.playFrom);
  }
  // An end where the next node starts at that time: the next node plays.
  CPlayList l;
  RecordingEntry e;
  e.playFrom = 210;
  std::snprintf(e.baseName, sizeof e.baseName, "s");
  ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
  // s:1 ends at 210 and the node after it (s:2) starts later: s:1 plays.
  EXPECT_EQ(l.m_pPlayHead->segment, 1);
  // A running list reaches a time until its last node ends.
  EXPECT_TRUE(PlayListReaches(l, 409));
  EXPECT_FALSE(PlayListReaches(l, 410));
}

// A set whose frames all fall in one second (a crash-repaired set can be
// one) plays from its start, as the file list asks, also when a set that
// ends later starts before it; and from its second, as the time line asks,
// also when it is the last thing recorded.
TEST(PlayListCursor, ASetOfOneSecondPlaysLikeAnyOther) {
  TempDir dir;
  // o: 305 alone; s: 100-110 and 300-310 (ends later, starts before o);
  // p: 500 alone, the last; m: 50-50 then 50-60 in one set.
  WriteSet(dir.path(), "o", {{305, 305}});
  WriteSet(dir.path(), "s", {{100, 110}, {300, 310}});
  WriteSet(dir.path(), "p", {{500, 500}});
  WriteSet(dir.path(), "m", {{50, 50}, {50, 60}});
  struct Case {
    const char* name;
    int32_t t;
    const char* node;  // "" none
  };
  const Case cases[] = {
      {"o", 305, "o:0"},  // the file list: o's start; the node after it (s:0) starts before
      {"", 305, "o:0"},   // the time line at o's second: o comes first in play order
      {"p", 500, "p:0"},
      {"", 500, "p:0"},   // the time line at the last second recorded
      {"", 501, ""},
      {"s", 305, "s:1"},  // a longer segment is found as before
      {"s", 310, "s:1"},  // its end, the next node (p) later
      {"m", 50, "m:0"},   // a set that opens with a one-second segment starts there
      {"", 50, "m:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.name << "' " << c.t);
    CPlayList l;
    int32_t playFrom = 0;
    ASSERT_EQ(HeadOf(dir.path(), c.name, c.t, &l, &playFrom), c.node);
    if (c.node[0] == 0) continue;
    EXPECT_EQ(playFrom, c.t);
    // A running list reaches the second it was asked for: a Play there
    // from the time line is not refused.
    EXPECT_TRUE(PlayListReaches(l, c.t));
  }
  CPlayList l;
  RecordingEntry e;
  e.playFrom = 0;
  ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
  EXPECT_TRUE(PlayListReaches(l, 500));
  EXPECT_FALSE(PlayListReaches(l, 501));
}

TEST(PlayListCursor, AnEndFollowedAtOnceByTheNextNodeMovesOn) {
  TempDir dir;
  WriteSet(dir.path(), "s", {{100, 110}, {110, 120}});
  CPlayList l;
  RecordingEntry e;
  std::snprintf(e.baseName, sizeof e.baseName, "s");
  e.playFrom = 110;
  ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
  EXPECT_EQ(l.m_pPlayHead->segment, 1);
  EXPECT_EQ(l.m_pPlayHead->playFrom, 110);
}

}  // namespace
