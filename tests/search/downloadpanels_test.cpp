/*
 * Tests the three download panel models: time range, date and time, and event. It checks the
 * request bodies each panel sends, then how the time range is edited by clicks, keys, drags and
 * the time popup, how the chart is painted, and how the event list picks its kind and row. Each
 * model wraps a DownloadCycle, so any change of range, row or kind must drop an earlier size
 * before Backup can start. The helpers drive a model through its public calls in the order a user
 * would: pick the edited end, then choose a time, then Calculate, answer and Backup.
 */
#include "search/downloadpanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timegm.h"

namespace vidarc {
namespace {

// Ten gigabytes of free space, so that the free-space reserve never refuses a size here.
constexpr uint64_t kRoom = 10ull << 30;

// Seconds since midnight. For example, Sec(10, 30) is 37800.
int Sec(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }
std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }
std::vector<uint8_t> Of(const std::array<uint8_t, kSearchRangeBodySize>& a) { return {a.begin(), a.end()}; }

// A click on the chart at x.
bool Click(TimeRangeModel& m, int x, bool busy = false) {
  m.PressLeft(x, 200, busy);
  return m.ReleaseLeft(x, busy).rangeChanged;
}

// Sets the range through the time popup: the start, then the end.
void SetRange(TimeRangeModel& m, int start, int end) {
  // The end is first pushed to 23:59:59. The start can never pass the end, so without this a start
  // later than the old end would be refused. The end is then set last so that it is not refused
  // for lying before the old start. Kinds 3 and 1 select the end and start popups.
  m.OnEndCheck();
  m.OnTimeSelected(3, 23, 59, 59, false);
  m.OnStartCheck();
  m.OnTimeSelected(1, start / 3600, start % 3600 / 60, start % 60, false);
  m.OnEndCheck();
  m.OnTimeSelected(3, end / 3600, end % 3600 / 60, end % 60, false);
  // Asserts that both ends took, so a later case never starts from a range it did not ask for.
  ASSERT_EQ(m.Start(), start);
  ASSERT_EQ(m.End(), end);
}

// ---- Request bodies, typed from the table of the three panels ----

// Calculate, a size answer and Backup on a panel: the two requests' bodies
// and how long the window waits before it closes.
void ExpectRequests(DownloadPanelModel& m, const std::vector<uint8_t>& sizeBody,
                    const std::vector<uint8_t>& dataBody, int closeDelayMs) {
  // Calculate must produce a size request, here a TRANS_ON_REQ.
  const std::optional<DownloadRequest> size = m.OnCalculate(false);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->command, TRANS_ON_REQ);
  EXPECT_EQ(Of(size->body), sizeBody);
  // 2048 KB, 2 MB, with ten gigabytes of room, so Backup opens.
  ASSERT_EQ(m.OnBackupSizeInfo(2048, kRoom, false).answer, SizeAnswer::kShown);
  // The context is connected with nothing else running, the only one that lets a backup start.
  const BackupStart start = m.StartBackup("x", {true, false, false, false});
  ASSERT_TRUE(start.start);
  EXPECT_EQ(start.request.command, TRANS_DATA_REQ);
  EXPECT_EQ(Of(start.request.body), dataBody);
  EXPECT_EQ(start.closeDelayMs, closeDelayMs);
}

TEST(DownloadBodies, TimeRangeSendsTheShownDayTwice) {
  // Month and day are zero-based: 2 and 6 give 7 March.
  TimeRangeModel m(0x0000000F, 2009, 2, 6);  // 7 March 2009
  SetRange(m, Sec(10, 0), Sec(10, 30));
  // The range is held as UTC seconds of the shown day plus the chosen seconds.
  EXPECT_EQ(m.Range().start, uint32_t(Utc(2009, 3, 7, 10, 0, 0)));
  // Bytes 2 and 3 carry the channel mask 0x000F. The last eight bytes are 10:00 and 10:30 of that
  // day, big-endian: 0x49B245A0 is 1236420000, and 0x49B24CA8 is 1800 seconds later.
  const std::vector<uint8_t> body = Bytes({0x00, 0x00, 0x00, 0x0F, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0x49, 0xB2, 0x45, 0xA0, 0x49, 0xB2, 0x4C, 0xA8});
  // On the time-range panel both requests carry the same body, and the window closes 50 ms after
  // the start.
  ExpectRequests(m, body, body, 50);
}

TEST(DownloadBodies, TheWholeDayEndsAtTheNextDaysMidnight) {
  TimeRangeModel m(0x00000003, 2009, 2, 6);
  EXPECT_EQ(m.Range().start, uint32_t(Utc(2009, 3, 7)));
  EXPECT_EQ(m.Range().end, uint32_t(Utc(2009, 3, 7, 23, 59, 59)));
  m.OnEndCheck();
  // One step right from 23:59:59 lands on 24:00:00 rather than 00:05 of the next day.
  ASSERT_TRUE(m.StepRangeEnd(+1, false));
  EXPECT_EQ(m.EndLabel(), "24 : 00 : 00");
  const std::optional<DownloadRequest> size = m.OnCalculate(false);
  ASSERT_TRUE(size.has_value());
  // The start is 0x49B1B900, midnight of 7 March, and the end is 0x49B30A80, 86400 seconds later,
  // the next day's midnight.
  EXPECT_EQ(Of(size->body), Bytes({0x00, 0x00, 0x00, 0x03, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0x49, 0xB1, 0xB9, 0x00, 0x49, 0xB3, 0x0A, 0x80}));
}

TEST(DownloadBodies, DateAndTimeSendsItsTwoEnds) {
  // Month and day are zero-based again, and the pair gives the A-B range in UTC seconds. The 2 is
  // the date-order setting.
  BackupDateTimeModel m(0x0000FFFF, 2, {2009, 2, 6, 0, 0, 0},
                        std::make_pair(uint32_t(Utc(2009, 3, 7, 14, 5, 9)), uint32_t(Utc(2009, 3, 7, 14, 20, 0))));
  // 14:05:09 is 14709 seconds after 10:00, hence 0x49B27F15. 14:20:00 gives 0x49B28290. The mask
  // 0xFFFF fills bytes 2 and 3.
  const std::vector<uint8_t> body = Bytes({0x00, 0x00, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0x49, 0xB2, 0x7F, 0x15, 0x49, 0xB2, 0x82, 0x90});
  ExpectRequests(m, body, body, 50);
  // Setting 2 puts the day first.
  EXPECT_EQ(m.Range().DateLabel(0), "07.") << "setting 2: day first";
}

// A day record of the given kind and channels. The id fills the first event id and the last byte
// of the second, so records stay distinct.
DayRecord Event(uint8_t kind, uint32_t mask, uint32_t start, uint32_t end, uint8_t id) {
  DayRecord r;
  r.channelMask = mask;
  r.typeBits = kind;
  // Each event id is set to non-zero bytes, so a body of zeros in those positions shows that the
  // ids were not copied.
  r.eventId1 = {id, id, id, id};
  r.eventId2 = {0xEE, 0xEE, 0xEE, id};
  r.start = start;
  r.end = end;
  return r;
}

TEST(DownloadBodies, EventSizedByItsKindAndFetchedWithTypeZero) {
  // Kinds 2, 2, 1 on channels 2 and 5; the window shows channels 1-4.
  const std::vector<DayRecord> records = {
      Event(2, 0x12, 0x01000000, 0x01000010, 1),
      Event(2, 0x12, 0x49B245A0, 0x49B24CA8, 2),
      Event(1, 0x12, 0x02000000, 0x02000010, 3),
  };
  // The model's channel mask 0x0F differs from the records' 0x12 on purpose, to show which of the
  // two reaches the body.
  BackupEventModel m(records, 0x0000000F, 0);
  // Two kinds have records, and the list opens on alarm, the earlier of them.
  EXPECT_EQ(m.Open(), EventKind::kAlarm);
  EXPECT_EQ(m.List().rowCount(), 1);
  // The motion list holds the two kind-2 records. Row 1 is the one at 10:00 to 10:30.
  ASSERT_TRUE(m.OnKindButton(EventKind::kMotion, false));
  EXPECT_EQ(m.List().rowCount(), 2);
  m.OnSelectionChanged(1, true, false);
  // The window's channels, not the event's; no event ids; the event panel
  // closes the window at once.
  ExpectRequests(m,
                 Bytes({0x00, 0x00, 0x00, 0x0F, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x49, 0xB2, 0x45, 0xA0, 0x49, 0xB2, 0x4C, 0xA8}),
                 Bytes({0x00, 0x00, 0x00, 0x0F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x49, 0xB2, 0x45, 0xA0, 0x49, 0xB2, 0x4C, 0xA8}),
                 0);

  // Alarm and audio have their own type bits.
  for (auto [kind, bit] : {std::pair{EventKind::kAlarm, 0x02}, std::pair{EventKind::kAudio, 0x10}}) {
    // The kind's own value is used as the record's type bits.
    const std::vector<DayRecord> one = {Event(uint8_t(kind), 1, 5, 6, 9)};
    BackupEventModel e(one, 1, 0);
    EXPECT_EQ(e.Open(), kind);
    e.OnSelectionChanged(0, true, false);
    const std::optional<DownloadRequest> r = e.OnCalculate(false);
    ASSERT_TRUE(r.has_value());
    // Byte 4 of the size body carries the kind's type bit: 0x02 for alarm, 0x10 for audio, and
    // 0x04 for motion above.
    EXPECT_EQ(r->body[4], bit);
  }
}

// ---- Time range: clicks, keys and the popup ----

TEST(TimeRange, OpensOnTheWholeDayEditingTheStart) {
  // The model opens on the whole day, 00:00:00 to 23:59:59, editing the start.
  TimeRangeModel m(1, 2009, 2, 6);
  EXPECT_EQ(m.Start(), 0);
  EXPECT_EQ(m.End(), Sec(23, 59, 59));
  EXPECT_EQ(m.EditEnd(), 0);
  EXPECT_EQ(m.StartLabel(), "00 : 00 : 00");
  EXPECT_EQ(m.EndLabel(), "23 : 59 : 59");
  EXPECT_EQ(m.DateLabel(0), "2009 - 03 - 07");
  EXPECT_EQ(m.DateLabel(1), "03 - 07 - 2009");
  EXPECT_EQ(m.DateLabel(2), "07 - 03 - 2009");
  // The chart is unzoomed and ends at kTimeRangeRight.
  EXPECT_EQ(m.Chart().Right(), kTimeRangeRight);
  EXPECT_TRUE(m.Chart().WholeDay());
  EXPECT_TRUE(m.Cycle().CalculateEnabled());
  EXPECT_FALSE(m.Cycle().BackupEnabled());
}

TEST(TimeRange, EditsOfTheRange) {
  struct Step {
    enum Kind { kClick, kKey, kPopup, kCheckStart, kCheckEnd, kDrag } kind;
    int a = 0, b = 0, c = 0;
  };
  struct Case {
    const char* name;
    int start, end;              // set first, then the start is edited
    std::vector<Step> steps;
    int startAfter, endAfter;
    bool changed;                // the last step changed the range
  };
  using S = Step;
  // The chart maps x 113 to 00:00:00 at 300 seconds per pixel. So x 400 is 287 pixels in, giving
  // 86100 seconds, 23:55. Pixel 233 is 120 pixels in, giving 10:00. A key step also moves 300
  // seconds. Edits that would cross the other end are refused outright, not clamped, so changed
  // stays false.
  const std::vector<Case> cases = {
      {"a click at x 113 gives 00:00:00", Sec(1, 0), Sec(2, 0), {{S::kClick, 113}}, 0, Sec(2, 0), true},
      {"a click at x 400 gives 23:55:00", Sec(1, 0), Sec(2, 0), {{S::kCheckEnd}, {S::kClick, 400}},
       Sec(1, 0), Sec(23, 55), true},
      {"no click reaches 24:00:00", Sec(1, 0), Sec(2, 0), {{S::kCheckEnd}, {S::kDrag, 400, 450}},
       Sec(1, 0), Sec(23, 55), true},
      {"the start may meet the end", Sec(1, 0), Sec(10, 0), {{S::kClick, 113 + 120}}, Sec(10, 0), Sec(10, 0), true},
      {"the start never passes the end", Sec(1, 0), Sec(10, 0), {{S::kClick, 113 + 121}}, Sec(1, 0), Sec(10, 0),
       false},
      // Both at pixel 233: the pixel would allow it, the second does not.
      {"the end never precedes the start", Sec(10, 2), Sec(12, 0), {{S::kCheckEnd}, {S::kClick, 113 + 120}},
       Sec(10, 2), Sec(12, 0), false},
      {"the start on the end's pixel, before it in seconds", Sec(9, 58), Sec(10, 2), {{S::kClick, 113 + 120}},
       Sec(10, 0), Sec(10, 2), true},
      {"Right at 23:59:59 gives 24:00:00", 0, Sec(23, 59, 59), {{S::kCheckEnd}, {S::kKey, +1}}, 0, 86400, true},
      {"a second Right is ignored", 0, Sec(23, 59, 59), {{S::kCheckEnd}, {S::kKey, +1}, {S::kKey, +1}}, 0, 86400,
       false},
      {"Left moves the start 300 seconds", Sec(1, 0), Sec(2, 0), {{S::kKey, -1}}, Sec(0, 55), Sec(2, 0), true},
      {"Left stops at 00:00:00", Sec(0, 2), Sec(2, 0), {{S::kKey, -1}, {S::kKey, -1}}, 0, Sec(2, 0), false},
      {"Right does not take the start past the end", Sec(1, 58), Sec(2, 0), {{S::kKey, +1}}, Sec(1, 58),
       Sec(2, 0), false},
      {"Left does not take the end before the start", Sec(1, 58), Sec(2, 0), {{S::kCheckEnd}, {S::kKey, -1}},
       Sec(1, 58), Sec(2, 0), false},
      {"the same start again changes nothing", Sec(1, 0), Sec(2, 0), {{S::kPopup, 1, 0, 0}}, Sec(1, 0), Sec(2, 0),
       false},
      {"a start past the end", Sec(1, 0), Sec(2, 0), {{S::kPopup, 2, 0, 1}}, Sec(1, 0), Sec(2, 0), false},
      {"an end before the start", Sec(1, 0), Sec(2, 0), {{S::kCheckEnd}, {S::kPopup, 0, 59, 59}}, Sec(1, 0),
       Sec(2, 0), false},
      {"the end may meet the start", Sec(1, 0), Sec(2, 0), {{S::kCheckEnd}, {S::kPopup, 1, 0, 0}}, Sec(1, 0),
       Sec(1, 0), true},
      {"a drag zooms and leaves the range", Sec(1, 0), Sec(2, 0), {{S::kDrag, 200, 203}}, Sec(1, 0), Sec(2, 0),
       false},
      {"clicks are read in the zoomed chart", Sec(1, 0), Sec(2, 0),
       {{S::kDrag, 113 + 12, 113 + 24}, {S::kClick, 113 + 10}}, Sec(1, 0) + 10 * 12, Sec(2, 0), true},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh model on 7 March 2009.
    TimeRangeModel m(1, 2009, 2, 6);
    SetRange(m, c.start, c.end);
    // SetRange leaves the end checked. This makes the start the edited end before the steps run.
    m.OnStartCheck();
    bool changed = false;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case S::kClick: changed = Click(m, s.a); break;
        case S::kKey: changed = m.StepRangeEnd(s.a, false); break;
        // Kind 7 is passed to the popup here. Which end the time goes to follows the checked box,
        // not this argument.
        case S::kPopup: changed = m.OnTimeSelected(7, s.a, s.b, s.c, false); break;
        case S::kCheckStart: m.OnStartCheck(); break;
        case S::kCheckEnd: m.OnEndCheck(); break;
        case S::kDrag:
          ASSERT_TRUE(m.PressLeft(s.a, 200, false));
          // Moving with the button held turns the press into a drag. The release then zooms
          // instead of editing.
          m.Chart().MoveMouse(s.b, true);
          changed = m.ReleaseLeft(s.b, false).rangeChanged;
          break;
      }
    }
    EXPECT_EQ(m.Start(), c.startAfter) << c.name;
    EXPECT_EQ(m.End(), c.endAfter) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
    // Whatever the steps did, the start never lies after the end.
    EXPECT_LE(m.Start(), m.End()) << c.name;
  }
}

TEST(TimeRange, PopupsChooseTheEditedEnd) {
  TimeRangeModel m(1, 2009, 2, 6);
  // Opening the end's popup makes the end the edited one, and the popup is filled with the end's
  // hours, minutes and seconds.
  const std::optional<TimePopupAsk> end = m.OnEndTimeLabel(false);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, 3);
  EXPECT_EQ(end->request.nValue, (std::array<int, 3>{23, 59, 59}));
  EXPECT_EQ(end->request.nWidth, 358);
  EXPECT_EQ(m.EditEnd(), 1);
  // The end's popup is open; box 490 is checked before a time is chosen:
  // the time goes to the start.
  m.OnStartCheck();
  ASSERT_TRUE(m.OnTimeSelected(3, 5, 0, 0, false));
  EXPECT_EQ(m.Start(), Sec(5, 0));
  EXPECT_EQ(m.End(), Sec(23, 59, 59));

  // Opening the start's popup switches editing back to the start, and the popup is filled from the
  // start's current value.
  const std::optional<TimePopupAsk> start = m.OnStartTimeLabel(false);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->kind, 1);
  EXPECT_EQ(start->request.nValue, (std::array<int, 3>{5, 0, 0}));
  EXPECT_EQ(m.EditEnd(), 0);
}

TEST(TimeRange, NothingMovesWhileBusy) {
  TimeRangeModel m(1, 2009, 2, 6);
  SetRange(m, Sec(1, 0), Sec(2, 0));
  m.OnEndCheck();
  // While busy a press is not taken at all, so its release has nothing to act on.
  EXPECT_FALSE(m.PressLeft(200, 200, true)) << "a press is ignored altogether";
  EXPECT_FALSE(m.ReleaseLeft(200, true).rangeChanged);
  // A press made before the window went busy: its release changes nothing.
  ASSERT_TRUE(m.PressLeft(300, 200, false));
  EXPECT_FALSE(m.ReleaseLeft(300, true).rangeChanged);
  EXPECT_FALSE(m.StepRangeEnd(+1, true));
  EXPECT_FALSE(m.OnTimeSelected(3, 3, 0, 0, true));
  EXPECT_FALSE(m.OnEndTimeLabel(true).has_value());
  EXPECT_FALSE(m.OnStartTimeLabel(true).has_value());
  // The end stays the edited one, since the label presses made while busy did not switch it.
  EXPECT_EQ(m.EditEnd(), 1);
  EXPECT_FALSE(m.OnCalculate(true).has_value());
  // A busy Calculate leaves Calculate enabled, so it can be pressed once the window is free.
  EXPECT_TRUE(m.Cycle().CalculateEnabled());
  // OnPrev is static and only refuses while busy.
  EXPECT_FALSE(TimeRangeModel::OnPrev(true));
  EXPECT_TRUE(TimeRangeModel::OnPrev(false));
  EXPECT_EQ(m.Start(), Sec(1, 0));
  EXPECT_EQ(m.End(), Sec(2, 0));
}

TEST(TimeRange, ASizeServesOnlyItsRange) {
  TimeRangeModel m(1, 2009, 2, 6);
  ASSERT_TRUE(m.OnCalculate(false).has_value());
  EXPECT_FALSE(m.Cycle().CalculateEnabled());
  // 4096 KB shows as 4 MByte and opens the Backup gate.
  ASSERT_EQ(m.OnBackupSizeInfo(4096, kRoom, false).answer, SizeAnswer::kShown);
  EXPECT_EQ(m.Cycle().SizeLabel(), "4 MByte");
  EXPECT_EQ(m.OnBackup(true, false), BackupGate::kAskName);
  // A click at x 150 moves the start to 03:05. A changed range drops the size, so Backup is
  // refused and nothing starts.
  ASSERT_TRUE(Click(m, 150));
  EXPECT_EQ(m.Cycle().SizeLabel(), "");
  EXPECT_TRUE(m.Cycle().CalculateEnabled());
  EXPECT_FALSE(m.Cycle().BackupEnabled());
  EXPECT_EQ(m.OnBackup(true, false), BackupGate::kNothing);
  EXPECT_FALSE(m.StartBackup("x", {true, false, false, false}).start);
}

TEST(TimeRange, Painting) {
  struct Case {
    const char* name;
    int start, end;
    int zoomFrom, zoomTo;  // a drag, 0 0 none
    int from, to, startLine, endLine;
  };
  // One hour spans 12 pixels at 300 seconds each: 01:00 is x 125 and 02:00 is x 137. An empty
  // range lights nothing, shown as 0 and 0, but still draws both lines. An end of 24:00:00 lands
  // one pixel past 23:59:59, at 401.
  const std::vector<Case> cases = {
      {"the whole day", 0, Sec(23, 59, 59), 0, 0, 113, 400, 113, 400},
      {"at 24:00:00 the end line is at the chart's right", 0, 86400, 0, 0, 113, 401, 113, 401},
      {"one hour", Sec(1, 0), Sec(2, 0), 0, 0, 125, 137, 125, 137},
      {"empty range", Sec(1, 0), Sec(1, 0), 0, 0, 0, 0, 125, 125},
      // Zoomed into 03:00-04:00 (12 pixels at 300 s from x 149): a range
      // around it lights the whole chart and draws no line.
      {"around the zoom window", Sec(1, 0), Sec(10, 0), 149, 161, 113, 401, -1, -1},
  };
  for (const Case& c : cases) {
    TimeRangeModel m(1, 2009, 2, 6);
    // 24:00:00 cannot be typed in the popup, so it is reached by one key step right from the
    // opening 23:59:59.
    if (c.end == 86400) {
      m.OnEndCheck();
      ASSERT_TRUE(m.StepRangeEnd(+1, false));
      m.OnStartCheck();
    } else {
      SetRange(m, c.start, c.end);
    }
    if (c.zoomFrom) {
      ASSERT_TRUE(m.PressLeft(c.zoomFrom, 200, false));
      m.Chart().MoveMouse(c.zoomTo, true);
      m.ReleaseLeft(c.zoomTo, false);
      ASSERT_FALSE(m.Chart().WholeDay()) << c.name;
    }
    const TimeRangeModel::RangePaint p = m.Paint();
    EXPECT_EQ(p.highlightFrom, c.from) << c.name;
    EXPECT_EQ(p.highlightTo, c.to) << c.name;
    EXPECT_EQ(p.startLineX, c.startLine) << c.name;
    EXPECT_EQ(p.endLineX, c.endLine) << c.name;
  }
}

// ---- Event list ----

TEST(BackupEvent, OpensOnTheFirstKindWithEntries) {
  struct Case { std::vector<uint8_t> kinds; EventKind first; };
  // The list opens on the first kind that has records, in the order alarm, motion, audio. With no
  // records, or only records of another kind such as 8, it opens on alarm.
  for (const Case& c : {Case{{2, 2, 1}, EventKind::kAlarm}, Case{{4}, EventKind::kAudio},
                        Case{{2, 4}, EventKind::kMotion}, Case{{}, EventKind::kAlarm},
                        Case{{8}, EventKind::kAlarm}}) {
    std::vector<DayRecord> records;
    for (uint8_t k : c.kinds) records.push_back(Event(k, 1, 10, 20, 0));
    BackupEventModel m(records, 1, 0);
    EXPECT_EQ(m.Open(), c.first);
    // No row is selected at opening, so neither button is on and Calculate yields nothing.
    EXPECT_EQ(m.List().SelectedRow(), -1) << "no row at opening";
    EXPECT_FALSE(m.Cycle().CalculateEnabled());
    EXPECT_FALSE(m.Cycle().BackupEnabled());
    EXPECT_FALSE(m.OnCalculate(false).has_value());
  }
}

TEST(BackupEvent, RowsAndKindsForgetTheSize) {
  const std::vector<DayRecord> records = {Event(2, 1, 100, 200, 1), Event(2, 1, 300, 400, 2),
                                          Event(1, 1, 500, 600, 3)};
  // Sizes row 0 of the motion list, the record at 100 to 200. The blocks below then change one
  // thing each.
  auto sized = [&](BackupEventModel& m) {
    m.Open();
    ASSERT_TRUE(m.OnKindButton(EventKind::kMotion, false));
    m.OnSelectionChanged(0, true, false);
    ASSERT_TRUE(m.Cycle().CalculateEnabled());
    ASSERT_TRUE(m.OnCalculate(false).has_value());
    ASSERT_EQ(m.OnBackupSizeInfo(3000, kRoom, false).answer, SizeAnswer::kShown);
    ASSERT_TRUE(m.Cycle().BackupEnabled());
  };
  {
    BackupEventModel m(records, 1, 0);
    sized(m);
    // Another row names another range, so the size is dropped and Calculate comes back.
    m.OnSelectionChanged(1, true, false);
    EXPECT_FALSE(m.Cycle().BackupEnabled()) << "another row";
    EXPECT_EQ(m.Cycle().SizeLabel(), "");
    EXPECT_TRUE(m.Cycle().CalculateEnabled());
  }
  {
    BackupEventModel m(records, 1, 0);
    sized(m);
    // With no row selected there is nothing to size, so both buttons go off.
    m.OnSelectionChanged(0, false, false);
    EXPECT_FALSE(m.Cycle().BackupEnabled()) << "a row no longer selected";
    EXPECT_FALSE(m.Cycle().CalculateEnabled());
  }
  {
    // The kind changes after the size: the row would name an event of the
    // new kind that was never sized.
    BackupEventModel m(records, 1, 0);
    sized(m);
    ASSERT_TRUE(m.OnKindButton(EventKind::kAlarm, false));
    EXPECT_EQ(m.List().SelectedRow(), -1);
    EXPECT_EQ(m.ChosenEvent(), nullptr);
    EXPECT_FALSE(m.Cycle().CalculateEnabled());
    EXPECT_FALSE(m.Cycle().BackupEnabled());
    EXPECT_EQ(m.Cycle().SizeLabel(), "");
    EXPECT_EQ(m.OnBackup(true, false), BackupGate::kNothing);
    EXPECT_FALSE(m.StartBackup("x", {true, false, false, false}).start);
  }
  {
    BackupEventModel m(records, 1, 0);
    sized(m);
    // While busy, a kind press and a row change are both ignored. The list, its row and the size
    // all stay, so the live-backup gate is still reached.
    EXPECT_FALSE(m.OnKindButton(EventKind::kAlarm, true)) << "busy";
    m.OnSelectionChanged(1, true, true);
    EXPECT_TRUE(m.Cycle().BackupEnabled()) << "nothing changes while busy";
    EXPECT_EQ(m.List().ShownKind(), EventKind::kMotion);
    EXPECT_EQ(m.List().SelectedRow(), 0);
    EXPECT_EQ(m.OnBackup(true, true), BackupGate::kLiveBackupRuns);
  }
}

TEST(BackupEvent, RememberedRowResetWhenTheChannelsChanged) {
  const std::vector<DayRecord> records = {Event(1, 1, 100, 200, 1)};
  // The model remembers channels 1 and 2.
  BackupEventModel m(records, 0x3, 0);
  RemotePlayState same;
  same.channelMask = 0x3;
  RemotePlayState other;
  other.channelMask = 0x1;
  // The remembered row is reset only when there is a play state whose channel mask differs. A null
  // play state keeps the row.
  EXPECT_FALSE(m.ResetsRememberedRow(&same));
  EXPECT_TRUE(m.ResetsRememberedRow(&other));
  EXPECT_FALSE(m.ResetsRememberedRow(nullptr));
}

}  // namespace
}  // namespace vidarc
