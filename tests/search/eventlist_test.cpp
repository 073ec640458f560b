/*
 * Tests how day records become event entries and how the list model shows them one kind at a time.
 * BuildEventEntries filters records by the window's channel mask, caps their number and numbers
 * them per kind. The time and channel texts fill the cells. EventListModel is opened with an
 * optional remote play state, which picks the first filter and the remembered row; the tests then
 * drive selection, filter changes and PlayPlan in the order a user would.
 */
#include "search/eventlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "timegm.h"
namespace vidarc {
namespace {

// Builds a record with the given type bits and channel mask that lasts 60 seconds. The id goes
// into the first byte of eventId1 and the last byte of eventId2, so a play request can be traced
// back to its record.
DayRecord Ev(uint8_t kind, uint32_t mask, uint32_t start, uint8_t id = 0) {
  DayRecord r;
  r.channelMask = mask;
  r.typeBits = kind;
  r.eventId1 = {id, 0x11, 0x22, 0x33};
  r.eventId2 = {0x44, 0x55, 0x66, id};
  r.start = start;
  r.end = start + 60;
  return r;
}

// A fixed UTC instant whose expected texts below read 14:05:09 on 7 March 2009 in each date order.
const uint32_t T0 = uint32_t(Utc(2009, 3, 7, 14, 5, 9));

TEST(EventEntries, OrdinalsPerKindAndUnlistedKinds) {
  const std::vector<DayRecord> recs = {Ev(1, 1, T0), Ev(2, 1, T0), Ev(1, 1, T0), Ev(4, 1, T0), Ev(8, 1, T0),
                                       Ev(0, 1, T0), Ev(2, 1, T0)};
  const auto entries = BuildEventEntries(recs, 0xFFFF);
  ASSERT_EQ(entries.size(), 7u);
  // Ordinals count separately within kinds 1, 2 and 4, so the second kind-1 record and the second
  // kind-2 record are both 1. Kinds 8 and 0 get -1 but still become entries.
  const int want[] = {0, 0, 1, 0, -1, -1, 1};
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].ordinal, want[i]) << i;
  EXPECT_EQ(entries[4].kind, 8);
}

TEST(EventEntries, OnlyRecordsOnTheWindowsChannels) {
  const std::vector<DayRecord> recs = {Ev(1, 0x12, T0), Ev(1, 0x13, T0), Ev(1, 0x10000, T0), Ev(1, 0x10001, T0)};
  // With window mask 0x1, record 0x12 has only bits 1 and 4 and record 0x10000 only bit 16, so
  // both are dropped. Record 0x13 keeps its full mask, while 0x10001 is cut to its low 16 bits.
  const auto entries = BuildEventEntries(recs, 0x1);
  ASSERT_EQ(entries.size(), 2u) << "channels 2 and 5 only, or only above channel 16, are left out";
  EXPECT_EQ(entries[0].channelMask, 0x13u);
  EXPECT_EQ(entries[1].channelMask, 0x1u) << "bits above channel 16 are dropped";
  // Ordinals count only the kept entries, so the second kept record is 1.
  EXPECT_EQ(entries[0].ordinal, 0);
  EXPECT_EQ(entries[1].ordinal, 1);
}

TEST(EventEntries, AtMostAHundredThousand) {
  // Five more identical records than the cap are passed in. The surplus is cut, and ordinals run
  // from 0 to the cap minus one.
  const std::vector<DayRecord> recs(kMaxDayRecords + 5, Ev(2, 1, T0));
  const auto entries = BuildEventEntries(recs, 1);
  ASSERT_EQ(entries.size(), kMaxDayRecords);
  EXPECT_EQ(entries.back().ordinal, int32_t(kMaxDayRecords - 1));
}

TEST(EventTexts, TimeByDateSettingAndChannels) {
  // Setting 0 is year-month-day, 1 is month-day-year and 2 is day-month-year; any other setting
  // gives empty text.
  EXPECT_EQ(FormatEventTime(0, T0), "2009-03-07 14:05:09");
  EXPECT_EQ(FormatEventTime(1, T0), "03-07-2009 14:05:09");
  EXPECT_EQ(FormatEventTime(2, T0), "07-03-2009 14:05:09");
  EXPECT_EQ(FormatEventTime(3, T0), "");
  EXPECT_EQ(FormatEventTime(-1, T0), "");
  // Times from 0x80000000 upward show the epoch, not a date before 1970.
  EXPECT_EQ(FormatEventTime(0, 0x80000000u), "1970-01-01 00:00:00");
  EXPECT_EQ(FormatEventTime(0, 0xFFFFFFFFu), "1970-01-01 00:00:00");
  // Channels are one-based, two digits each, and each is followed by a space. Mask 0x5 has bits 0
  // and 2, so it shows channels 01 and 03; bits above 16 are ignored.
  EXPECT_EQ(ChannelListText(0x5), "01 03 ");
  EXPECT_EQ(ChannelListText(0x8000), "16 ");
  EXPECT_EQ(ChannelListText(0xFFFF0000u), "");
  EXPECT_EQ(ChannelListText(0), "");
}

TEST(EventList, RowsOfTheShownKind) {
  const std::vector<DayRecord> recs = {Ev(1, 0x1, T0, 1), Ev(2, 0x3, T0 + 10, 2), Ev(1, 0x5, T0 + 20, 3),
                                       Ev(4, 0x8, T0 + 30, 4), Ev(8, 0x1, T0 + 40, 5)};
  // The third argument is the date setting, so the cells below read day-month-year.
  EventListModel list(recs, 0xFFFF, 2);
  list.Open(nullptr);
  EXPECT_EQ(list.ShownKind(), EventKind::kAlarm);
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.columnCount(), 3);
  // Kind-1 records show under kAlarm. Row 1 is the third record: it starts at T0+20, ends 60
  // seconds later and has channel mask 0x5.
  EXPECT_EQ(list.CellText(1, 0), "07-03-2009 14:05:29");
  EXPECT_EQ(list.CellText(1, 1), "07-03-2009 14:06:29");
  EXPECT_EQ(list.CellText(1, 2), "01 03 ");
  EXPECT_EQ(list.data(list.index(1, 2)).toString(), QString("01 03 "));
  // A row past the end gives empty text rather than failing.
  EXPECT_EQ(list.CellText(2, 0), "");
  EXPECT_EQ(list.KindCount(EventKind::kMotion), 1);
  EXPECT_EQ(list.KindCount(EventKind::kAudio), 1);
  // The second argument is a busy flag. When it is false the filter applies, and kAudio lists the
  // single kind-4 record.
  ASSERT_TRUE(list.SetFilter(EventKind::kAudio, false));
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.CellText(0, 2), "04 ");
  EXPECT_EQ(list.Entries().size(), 5u) << "the kind-8 event is an entry that no filter lists";
}

TEST(EventList, FirstFilterOnOpening) {
  struct Case {
    const char* name;
    std::vector<uint8_t> kinds;
    int stateActive;  // -1 no connection
    uint8_t stateKind;
    EventKind want;
  };
  // With active playback, the state's eventKind picks the filter: 0 is alarm, 1 motion, 2 audio,
  // and any other value alarm. Without playback, the filter is the first kind with entries in the
  // order alarm, motion, audio, or alarm if none has entries.
  const std::vector<Case> cases = {
      {"playback of a motion event", {1, 4}, 1, 1, EventKind::kMotion},
      {"playback of an audio event", {1}, 1, 2, EventKind::kAudio},
      {"playback of an alarm event", {2}, 1, 0, EventKind::kAlarm},
      {"an unknown play kind", {2}, 1, 9, EventKind::kAlarm},
      {"no playback: alarms first", {4, 2, 1}, 0, 2, EventKind::kAlarm},
      {"no playback: then motion", {4, 2}, 0, 0, EventKind::kMotion},
      {"no playback: then audio", {4, 8}, 0, 0, EventKind::kAudio},
      {"nothing at all", {}, 0, 0, EventKind::kAlarm},
      {"only unknown kinds", {8}, 0, 0, EventKind::kAlarm},
      {"no connection", {2}, -1, 0, EventKind::kMotion},
  };
  for (const Case& c : cases) {
    std::vector<DayRecord> recs;
    for (uint8_t k : c.kinds) recs.push_back(Ev(k, 1, T0));
    EventListModel list(recs, 1, 0);
    RemotePlayState rp;
    // active is set only for a positive stateActive; a negative one passes no state at all.
    rp.active = uint8_t(c.stateActive > 0);
    rp.eventKind = c.stateKind;
    rp.channelMask = 1;
    EXPECT_EQ(list.Open(c.stateActive < 0 ? nullptr : &rp).kind, c.want) << c.name;
    EXPECT_EQ(list.ShownKind(), c.want) << c.name;
  }
}

TEST(EventList, RememberedRowOnlyWhenTheListHasIt) {
  struct Case {
    const char* name;
    int alarms;
    int32_t row;
    uint32_t stateMask;
    int select;
    bool reset;
  };
  // The remembered eventRow is selected only when it lies inside the list and the state's channel
  // mask equals the window's 0x3. A different mask selects row 0 and asks for the remembered row
  // to be reset.
  const std::vector<Case> cases = {
      {"an empty state selects the first row", 3, 0, 0x3, 0, false},
      {"the row played", 3, 2, 0x3, 2, false},
      {"a row the list does not have", 3, 5, 0x3, -1, false},
      {"a negative row", 3, -7, 0x3, -1, false},
      {"no row remembered", 3, -1, 0x3, -1, false},
      {"an empty list", 0, 0, 0x3, -1, false},
      {"the channels changed since", 3, 2, 0x1, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<DayRecord> recs(size_t(c.alarms), Ev(1, 1, T0));
    EventListModel list(recs, 0x3, 0);
    RemotePlayState rp;
    rp.eventRow = c.row;
    rp.channelMask = c.stateMask;
    const EventListModel::Opening o = list.Open(&rp);
    EXPECT_EQ(o.selectRow, c.select) << c.name;
    EXPECT_EQ(list.SelectedRow(), c.select) << c.name;
    EXPECT_EQ(o.resetRememberedRow, c.reset) << c.name;
  }
  // Without a state nothing is selected, even though the list has rows.
  EventListModel none(std::vector<DayRecord>(2, Ev(1, 1, T0)), 1, 0);
  EXPECT_EQ(none.Open(nullptr).selectRow, -1) << "no connection, nothing remembered";
}

TEST(EventList, FiltersIgnoredWhileBusyAndClearTheSelection) {
  const std::vector<DayRecord> recs = {Ev(1, 1, T0), Ev(1, 1, T0), Ev(2, 1, T0)};
  EventListModel list(recs, 1, 0);
  list.Open(nullptr);
  // While busy, the filter request is refused and both the shown kind and the selection stay.
  list.OnSelectionChanged(1, true);
  EXPECT_FALSE(list.SetFilter(EventKind::kMotion, true));
  EXPECT_EQ(list.ShownKind(), EventKind::kAlarm);
  EXPECT_EQ(list.SelectedRow(), 1);
  // Once not busy, the filter changes and the old row number is dropped, so PlayPlan has nothing
  // to play.
  ASSERT_TRUE(list.SetFilter(EventKind::kMotion, false));
  EXPECT_EQ(list.SelectedRow(), -1) << "a row number of another kind plays nothing";
  EXPECT_FALSE(list.PlayPlan().has_value());
}

TEST(EventList, SelectionAndPlay) {
  const std::vector<DayRecord> recs = {Ev(2, 0x1, T0, 0xA1), Ev(1, 0x1, T0 + 5, 0xA2), Ev(2, 0x3, T0 + 9, 0xA3)};
  EventListModel list(recs, 0x3, 0);
  list.Open(nullptr);
  ASSERT_TRUE(list.SetFilter(EventKind::kMotion, false));
  EXPECT_FALSE(list.PlayEnabled(false));
  struct Case { int row; bool selectedAndFocused; int want; };
  // Only a row that is selected, focused and inside the list is taken; the first three cases leave
  // no selection.
  for (Case c : {Case{1, false, -1}, Case{5, true, -1}, Case{-1, true, -1}, Case{1, true, 1}}) {
    list.OnSelectionChanged(c.row, c.selectedAndFocused);
    EXPECT_EQ(list.SelectedRow(), c.want) << c.row;
  }
  EXPECT_TRUE(list.PlayEnabled(false));
  // PlayEnabled needs a selection and no local player.
  EXPECT_FALSE(list.PlayEnabled(true)) << "a local player disables Play";
  const EventEntry* e = list.FindPlayedEntry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->eventId1[0], 0xA3);
  // The plan copies the entry's channel mask, ids and times. For kMotion the request's typeMask is
  // 0x04, and the remembered state holds eventKind 1 and row 1, the values that Open reads back.
  const auto plan = list.PlayPlan();
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->command, EVENT_PLAY_REQ);
  EXPECT_EQ(plan->body.typeMask, 0x04);
  EXPECT_EQ(plan->body.channelMask, 0x3u);
  EXPECT_EQ(plan->body.eventId1, (EventId{0xA3, 0x11, 0x22, 0x33}));
  EXPECT_EQ(plan->body.eventId2, (EventId{0x44, 0x55, 0x66, 0xA3}));
  EXPECT_EQ(plan->body.start, T0 + 9);
  EXPECT_EQ(plan->body.end, T0 + 69);
  EXPECT_EQ(plan->state.eventKind, 1);
  EXPECT_EQ(plan->state.eventRow, 1);
}

}  // namespace
}  // namespace vidarc
