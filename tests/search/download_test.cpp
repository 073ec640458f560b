/*
 * Tests the download rules on their own, without widgets. It covers how the first size panel is
 * picked, how the acknowledgement and refusal payloads are read, how sizes are worded and checked
 * against free disk space, and how DownloadCycle moves between Calculate, a size answer and
 * Backup. The later tests build on a sized cycle to check the Backup gate, the base-name check,
 * the planned data request and the calendar's day request. Most cycles are sized through Sized, so
 * each check starts from a cycle that already holds an answer for one exact range.
 */
#include "search/download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/bytes.h"

namespace vidarc {
namespace {

// Builds a byte vector from int literals so that expected bodies can be written as short lists.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }
// Copies a fixed-size request body into a vector so that it can be compared with Bytes.
std::vector<uint8_t> Of(const std::array<uint8_t, kSearchRangeBodySize>& a) { return {a.begin(), a.end()}; }

// Ten gigabytes of free space, far above every size used here, so that room never decides an
// outcome unless a case passes a smaller value.
constexpr uint64_t kRoom = 10ull << 30;

// Returns a range over channels 1 to 4 and every record type. Only start and end vary between
// callers, and a size answer serves only a range that is equal to it.
SearchRangeBody Range(uint32_t start, uint32_t end) {
  SearchRangeBody b;
  b.channelMask = 0xF;
  b.typeMask = kAllRecordTypes;
  b.start = start;
  b.end = end;
  return b;
}

// A cycle whose Calculate for `r` was answered with `kb`, room to spare.
DownloadCycle Sized(const SearchRangeBody& r, uint32_t kb) {
  DownloadCycle c(true);
  // Calculate must return a request before an answer counts. Answers to a cycle that was never
  // asked come back as kIgnored.
  EXPECT_TRUE(c.OnCalculate(r, false).has_value());
  EXPECT_EQ(c.OnBackupSizeInfo(kb, r, kRoom, false).answer, SizeAnswer::kShown);
  return c;
}

TEST(DownloadSize, AnswerGoesToTheFirstPanelThatExists) {
  struct Case { bool dt, ev, tr; std::optional<DownloadPanel> to; };
  for (Case c : {Case{true, true, true, DownloadPanel::kDateTime}, Case{false, true, true, DownloadPanel::kEvent},
                 Case{false, false, true, DownloadPanel::kTimeRange}, Case{true, false, true, DownloadPanel::kDateTime},
                 Case{false, false, false, std::nullopt}}) {
    // The panels are tried in the order date-and-time, event, time range. For example, with no
    // date-and-time panel but an event panel the answer goes to kEvent, and with none of the three
    // there is no target.
    EXPECT_EQ(FirstSizePanel(c.dt, c.ev, c.tr), c.to) << c.dt << c.ev << c.tr;
  }
  // Pins the numeric values of the three panel enumerators.
  EXPECT_EQ(int(DownloadPanel::kDateTime), 228);
  EXPECT_EQ(int(DownloadPanel::kEvent), 229);
  EXPECT_EQ(int(DownloadPanel::kTimeRange), 1021);
}

TEST(DownloadSize, SizeOnlyFromFourBytes) {
  // The first four bytes read big-endian give 0x0000CC00. The four bytes after them exist only so
  // that longer lengths can be tried on the same buffer.
  const std::vector<uint8_t> p = Bytes({0x00, 0x00, 0xCC, 0x00, 0x11, 0x22, 0x33, 0x44});
  struct Case { size_t length; std::optional<uint32_t> size; };
  for (Case c : {Case{4, 0xCC00u}, Case{0, std::nullopt}, Case{3, std::nullopt}, Case{5, std::nullopt},
                 Case{8, std::nullopt}}) {
    // Only a payload of exactly four bytes yields a size. Shorter and longer payloads, including
    // the eight-byte one, give nothing.
    EXPECT_EQ(TransOnAckSize(p.data(), c.length), c.size) << c.length;
  }
  const std::vector<uint8_t> big = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
  // Read as unsigned: all bits set gives 4294967295, not -1.
  EXPECT_EQ(TransOnAckSize(big.data(), 4), 0xFFFFFFFFu) << "unsigned";
  EXPECT_EQ(TransOnAckSize(nullptr, 4), std::nullopt);
}

TEST(DownloadSize, RefusalFiguresOnlyFromTwelveBytes) {
  // Reason 87, 51 MB required, 50 MB available, and four bytes more.
  const std::vector<uint8_t> p = Bytes({0, 0, 0, 87, 0, 0, 0, 51, 0, 0, 0, 50, 0, 0, 0, 9});
  struct Case { size_t length; std::optional<int32_t> reason; bool figures; };
  // The reason needs at least four bytes. The two figures come only with exactly twelve bytes, so
  // 8, 11 and 16 bytes give a reason without figures, and fewer than four bytes give neither.
  for (Case c : {Case{12, 87, true}, Case{8, 87, false}, Case{4, 87, false}, Case{16, 87, false},
                 Case{11, 87, false}, Case{3, std::nullopt, false}, Case{0, std::nullopt, false}}) {
    const TransOnRefusal r = ParseTransOnNack(p.data(), c.length);
    EXPECT_EQ(r.reason, c.reason) << c.length;
    ASSERT_EQ(r.space.has_value(), c.figures) << c.length;
    if (c.figures) {
      EXPECT_EQ(r.space->requiredMB, 51);
      EXPECT_EQ(r.space->availableMB, 50);
    }
  }
  // Read as signed 32-bit values, 0xFFFFFFFF and 0x80000000 would be negative. Both figures are
  // clamped to INT_MAX instead.
  const std::vector<uint8_t> huge = Bytes({0, 0, 0, 87, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0});
  const TransOnRefusal r = ParseTransOnNack(huge.data(), huge.size());
  ASSERT_TRUE(r.space.has_value());
  EXPECT_EQ(r.space->requiredMB, INT_MAX) << "never negative";
  EXPECT_EQ(r.space->availableMB, INT_MAX);
}

TEST(DownloadSize, SizeTexts) {
  struct Case { uint32_t kb; int value; int inMB; const char* text; };
  // Below 1024 KB the size is shown in KB. From 1024 KB on it is shown in whole megabytes rounded
  // down: 2047 KB shows as 1 MByte, and 0xFFFFFFFF KB as 4194303.
  for (Case c : {Case{0, 0, 0, "0 KByte"}, Case{1023, 1023, 0, "1023 KByte"}, Case{1024, 1, 1, "1 MByte"},
                 Case{2047, 1, 1, "1 MByte"}, Case{2048, 2, 1, "2 MByte"},
                 Case{0xFFFFFFFFu, 4194303, 1, "4194303 MByte"}}) {
    const SizeText t = MakeSizeText(c.kb);
    EXPECT_EQ(t.value, c.value) << c.kb;
    EXPECT_EQ(t.inMB, c.inMB) << c.kb;
    EXPECT_EQ(t.text, c.text) << c.kb;
  }
}

// Size and free space are both counted in bytes: megabytes of 1,048,576
// bytes are never set against disk units of 1,024,000.
TEST(DownloadSize, FreeSpaceRuleInBytes) {
  constexpr uint64_t MiB = 1048576;
  struct Case {
    const char* name;
    uint32_t kb;
    std::optional<uint64_t> free;
    bool enough;
    int required, available;
  };
  // As traced from the cases: requiredMB is the size rounded up to whole MiB (512 KB gives 1), and
  // availableMB is free space in whole MiB minus a 100 MiB reserve. With 150 MiB free, 150 - 100 =
  // 50. The size fits only while at least 100 MiB would remain. Without a free-space figure,
  // available is -100 and nothing fits, not even 0 KB. A free figure too large for an int is
  // clamped to INT_MAX.
  const std::vector<Case> cases = {
      {"50 MB of 150 free: exactly 100 left", 51200, 150 * MiB, true, 50, 50},
      {"51 MB of 150 free", 52224, 150 * MiB, false, 51, 50},
      {"150 disk units are 146.5 MB: 50 MB leave too little", 51200, 150 * 1024000ull, false, 50, 46},
      {"one byte short", 51200, 150 * MiB - 1, false, 50, 49},
      {"nothing to download, 100 MB free", 0, 100 * MiB, true, 0, 0},
      {"half a megabyte needs one", 512, 0, false, 1, -100},
      {"optical data folder", 0, std::nullopt, false, 0, -100},
      {"optical data folder, any size", 51200, std::nullopt, false, 50, -100},
      {"2.8 TB to come, 2 TB free", 3000000000u, 2048 * 1024 * MiB, false, 2929688, 2097052},
      {"2.8 TB to come, 4 TB free", 3000000000u, 4096 * 1024 * MiB, true, 2929688, 4194204},
      {"the largest size, the largest disk", 0xFFFFFFFFu, UINT64_MAX, true, 4194304, INT_MAX},
  };
  for (const Case& c : cases) {
    const SpaceCheck s = CheckFreeSpace(c.kb, c.free);
    EXPECT_EQ(s.enough, c.enough) << c.name;
    EXPECT_EQ(s.requiredMB, c.required) << c.name;
    EXPECT_EQ(s.availableMB, c.available) << c.name;
  }
}

struct Look {
  std::string label;
  bool calculate, backup;
};
void ExpectLook(const DownloadCycle& c, const Look& want, const char* step) {
  EXPECT_EQ(c.SizeLabel(), want.label) << step;
  EXPECT_EQ(c.CalculateEnabled(), want.calculate) << step;
  EXPECT_EQ(c.BackupEnabled(), want.backup) << step;
}

// The buttons through one cycle, as the panels show them.
TEST(DownloadCycle, ButtonsThroughTheCycle) {
  const SearchRangeBody r = Range(1000, 2000);

  DownloadCycle c(true);
  // A new enabled cycle offers Calculate only. Backup waits for a size.
  ExpectLook(c, {"", true, false}, "opened");
  ASSERT_TRUE(c.OnCalculate(r, false).has_value());
  // While the question is out, both buttons are off, so a second Calculate cannot be sent.
  ExpectLook(c, {"", false, false}, "Calculate pressed");
  EXPECT_EQ(c.OnBackupSizeInfo(51200, r, kRoom, false).answer, SizeAnswer::kShown);
  // 51200 KB is 50 MB, and with room left Backup becomes available.
  ExpectLook(c, {"50 MByte", false, true}, "size, room left");
  EXPECT_EQ(c.SizeKB(), 51200u);
  EXPECT_EQ(c.SizeValue(), 50);
  EXPECT_EQ(c.SizeInMB(), 1);
  EXPECT_TRUE(c.SizeServes(r));
  EXPECT_FALSE(c.SizeServes(Range(1000, 2001)));
  // Any range change drops the size and its label, and turns Calculate back on.
  c.OnRangeChanged();
  ExpectLook(c, {"", true, false}, "range changed");
  EXPECT_FALSE(c.SizeServes(r)) << "a size serves only its range";

  ASSERT_TRUE(c.OnCalculate(r, false).has_value());
  // A zero size counts as nothing recorded. The label still shows 0 KByte, but only Calculate
  // comes back.
  EXPECT_EQ(c.OnBackupSizeInfo(0, r, kRoom, false).answer, SizeAnswer::kNothingRecorded);
  ExpectLook(c, {"0 KByte", true, false}, "size 0");

  ASSERT_TRUE(c.OnCalculate(r, false).has_value());
  // 150 MiB free with 51 MB to fetch leaves 99 MiB, under the reserve. The outcome carries the
  // figures that a message would show.
  const SizeOutcome low = c.OnBackupSizeInfo(52224, r, 150ull << 20, false);
  EXPECT_EQ(low.answer, SizeAnswer::kNoRoom);
  EXPECT_EQ(low.space.requiredMB, 51);
  EXPECT_EQ(low.space.availableMB, 50);
  ExpectLook(c, {"", true, false}, "not enough room");

  ASSERT_TRUE(c.OnCalculate(r, false).has_value());
  // The size is shown while a download runs, but Backup stays off.
  EXPECT_EQ(c.OnBackupSizeInfo(900, r, kRoom, true).answer, SizeAnswer::kShown);
  ExpectLook(c, {"900 KByte", false, false}, "size while a download runs");

  // A refusal tells the panel nothing: Calculate stays off until the range
  // changes.
  c.OnRangeChanged();
  // No answer follows this question, which is how a refusal leaves the cycle.
  ASSERT_TRUE(c.OnCalculate(r, false).has_value());
  ExpectLook(c, {"", false, false}, "refused");
  c.OnRangeChanged();
  ExpectLook(c, {"", true, false}, "range changed after a refusal");
}

TEST(DownloadCycle, CalculateAndAnswersOutOfTurn) {
  const SearchRangeBody r = Range(1000, 2000);
  {
    DownloadCycle c(true);
    // A busy window returns no request and changes nothing, so Calculate can be pressed again
    // later.
    EXPECT_FALSE(c.OnCalculate(r, true).has_value()) << "busy: Calculate waits";
    ExpectLook(c, {"", true, false}, "busy Calculate");
    EXPECT_FALSE(c.OnCalculate(std::nullopt, false).has_value()) << "nothing to size";
    // An answer with no open question is dropped and changes nothing.
    EXPECT_EQ(c.OnBackupSizeInfo(51200, r, kRoom, false).answer, SizeAnswer::kIgnored) << "never asked";
    ExpectLook(c, {"", true, false}, "answer never asked for");
  }
  {
    DownloadCycle c(false);
    EXPECT_FALSE(c.OnCalculate(r, false).has_value()) << "Calculate disabled";
  }
  {
    DownloadCycle c(true);
    ASSERT_TRUE(c.OnCalculate(r, false).has_value());
    // An answer for a range other than the one asked about is kStale. It reopens Calculate and
    // sizes nothing.
    EXPECT_EQ(c.OnBackupSizeInfo(51200, Range(1000, 3000), kRoom, false).answer, SizeAnswer::kStale);
    ExpectLook(c, {"", true, false}, "answer for another range");
    EXPECT_FALSE(c.SizeServes(Range(1000, 3000)));
  }
  {
    DownloadCycle c = Sized(r, 51200);
    // The first answer closed the question, so a second one is dropped and the 50 MByte size
    // stays.
    EXPECT_EQ(c.OnBackupSizeInfo(4, r, kRoom, false).answer, SizeAnswer::kIgnored) << "one answer per question";
    ExpectLook(c, {"50 MByte", false, true}, "second answer");
  }
}

TEST(DownloadBackup, GateBeforeTheName) {
  const SearchRangeBody r = Range(1000, 2000);
  const DownloadCycle sized = Sized(r, 51200);
  const DownloadCycle unsized(true);

  // The cycle is passed by pointer so that one sized cycle serves several cases.
  struct Case { const char* name; const DownloadCycle* cycle; SearchRangeBody range; bool connected, live; BackupGate gate; };
  // A running live backup blocks Backup only while connected. Without a size for this exact range
  // the gate is always kNothing, whatever else holds.
  const std::vector<Case> cases = {
      {"sized", &sized, r, true, false, BackupGate::kAskName},
      {"live backup runs", &sized, r, true, true, BackupGate::kLiveBackupRuns},
      {"live backup without a connection", &sized, r, false, true, BackupGate::kAskName},
      {"not sized", &unsized, r, true, false, BackupGate::kNothing},
      {"not sized, live backup runs", &unsized, r, true, true, BackupGate::kNothing},
      {"sized for another range", &sized, Range(1000, 2001), true, false, BackupGate::kNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckBackup(*c.cycle, c.range, c.connected, c.live), c.gate) << c.name;
}

TEST(DownloadBackup, BaseNames) {
  const std::string longName(150, 'n');
  // 99 bytes of 'a' plus a two-byte character make 101 bytes, so the character would straddle the
  // 100-byte limit.
  const std::string accented = std::string(99, 'a') + "\xC3\xA9";  // 101 bytes, the last character split at 100
  std::string cyrillic;
  // 60 two-byte characters make 120 bytes. A cut at 100 bytes keeps exactly 50 whole characters.
  for (int i = 0; i < 60; ++i) cyrillic += "\xD0\x96";
  struct Case { const char* name; std::string entered; bool accepted; std::string kept; };
  // Accepted names are cut to at most 100 bytes without splitting a UTF-8 character. Rejected
  // names come back exactly as entered. An empty name is accepted.
  const std::vector<Case> cases = {
      {"empty: named by the time", "", true, ""},
      {"plain", "gate 3", true, "gate 3"},
      {"150 characters cut to 100", longName, true, std::string(100, 'n')},
      {"a character is not split", accented, true, std::string(99, 'a')},
      {"two-byte characters up to 100 bytes", cyrillic, true, cyrillic.substr(0, 100)},
      {"a path", "../x", false, "../x"},
      {"a separator", "a/b", false, "a/b"},
      {"a backslash", "a\\b", false, "a\\b"},
      {"dot-dot", "..", false, ".."},
      {"a control character", std::string("a\x01", 2), false, std::string("a\x01", 2)},
  };
  for (const Case& c : cases) {
    const BaseNameCheck b = CheckBaseName(c.entered);
    EXPECT_EQ(b.accepted, c.accepted) << c.name;
    EXPECT_EQ(b.name, c.kept) << c.name;
  }
}

TEST(DownloadBackup, StartAfterTheName) {
  // Distinct bytes in start and end make their big-endian place in the body easy to check: 1 2 3
  // 4, then 5 6 7 8.
  const SearchRangeBody r = Range(0x01020304, 0x05060708);
  const DownloadCycle sized = Sized(r, 52224);

  struct Case { const char* name; BackupContext ctx; bool start; };
  // The context reads connected, live backup began, writer present, download running. Only the
  // first may be true for a start.
  const std::vector<Case> cases = {
      {"connected", {true, false, false, false}, true},
      {"no connection", {false, false, false, false}, false},
      {"live backup began", {true, true, false, false}, false},
      {"a writer is there", {true, false, true, false}, false},
      {"a download runs", {true, false, false, true}, false},
  };
  for (bool eventPanel : {false, true}) {
    for (const Case& c : cases) {
      const BackupStart s = PlanBackupStart(sized, r, "gate", c.ctx, eventPanel);
      EXPECT_EQ(s.start, c.start) << c.name;
      // The close delay is set even when nothing starts: 0 ms from the event panel, 50 ms from the
      // others.
      EXPECT_EQ(s.closeDelayMs, eventPanel ? 0 : 50) << c.name << ": the window closes either way";
      if (!c.start) continue;
      EXPECT_EQ(s.baseName, "gate");
      EXPECT_EQ(s.sizeKB, 52224u);
      // 52224 KB gives 51 MByte, with the unit flag set for megabytes.
      EXPECT_EQ(s.shownSize, 51);
      EXPECT_EQ(s.unitFlag, 1);
      EXPECT_EQ(s.request.command, TRANS_DATA_REQ);
      // The channel mask 0x0F fills the first four bytes, and start and end fill the last eight.
      EXPECT_EQ(Of(s.request.body), Bytes({0, 0, 0, 0x0F, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
  }
  // A cycle that was never sized gives no start, even with a clean context.
  EXPECT_FALSE(PlanBackupStart(DownloadCycle(true), r, "gate", {true, false, false, false}, false).start)
      << "nothing sized";
}

TEST(DownloadRequests, HeaderWordsOfTheCommands) {
  // The header carries the command number shifted by seven.
  EXPECT_EQ(SizeRequest(Range(1, 2)).command << 7, 0x3180);
  EXPECT_EQ(DataRequest(Range(1, 2)).command << 7, 0x9300);
  EXPECT_EQ(TRANS_INFO_DAY_REQ << 7, 0x9180);
  EXPECT_EQ(TRANS_OFF_REQ << 7, 0x3300);
}

TEST(DownloadCalendar, DayClickAsksForTheDownloadMap) {
  MonthRecord rec;
  rec.year = 2009;
  // The month and day indexes are zero-based, so flags[1][27] is 28 February.
  rec.flags[1][27] = 1;  // 28 February
  const std::vector<MonthRecord> months{rec};
  CalendarModel cal([&](int year) { return MarksFromMonthRecords(months, year); });
  ASSERT_TRUE(cal.Open(2009));
  // Opening on a year with recordings shows the month that has them, index 1.
  ASSERT_EQ(cal.ShownMonth(), 1);

  EXPECT_FALSE(OnDownloadDayButton(cal, 27, true).has_value()) << "busy";
  // Day index 26, 27 February, has no flag, so a click on it asks for nothing.
  EXPECT_FALSE(OnDownloadDayButton(cal, 26, false).has_value()) << "a day without recordings";
  const std::optional<DayInfoRequest> ask = OnDownloadDayButton(cal, 27, false);
  ASSERT_TRUE(ask.has_value());
  EXPECT_EQ(ask->command, TRANS_INFO_DAY_REQ);
  // The body holds the year 2009 as 0x07D9, then month 2 and day 0x1C = 28, both one-based, then
  // two zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(ask->body.begin(), ask->body.end()),
            Bytes({0x00, 0x00, 0x07, 0xD9, 0x02, 0x1C, 0x00, 0x00}));
  // The clicked day is remembered as the zero-based index that was passed in.
  EXPECT_EQ(cal.LastClickedDay(), 27);
}

}  // namespace
}  // namespace vidarc
