/*
 * Exercises the pieces that track a download or copy and report how it ended. A progress-strip
 * state follows BEGIN, POS and END events, scales its bar and snaps its window to the display
 * area. A planner turns the facts of an ended download into the lines of a report, and a queue
 * holds each report back while another box is open. A watch ends a download whose usable record
 * count stops growing, and a final check makes sure every text the reports name is in the resource
 * pack.
 */
#include "search/transferstrip.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "search/download.h"
#include "search/downloadend.h"
#include "ui/respack.h"
#include "ui/skinslider.h"

namespace vidarc {
namespace {

// ---- BEGIN, POS, END ----

TEST(TransferStrip, BeginPositionEnd) {
  // One event: its letter, its size in KB, whether the recorder is connected, the call's answer
  // and whether the strip is shown afterwards. The size goes to Begin and Position only.
  struct Step { char what; uint32_t kb; bool connected; bool answer; bool shownAfter; };
  struct Case { const char* name; TransferJob job; std::vector<Step> steps; };
  // A download strip appears only while connected; a copy strip appears either way. Position and
  // End answer false when no strip is shown, so a stopped job's second END changes nothing. A
  // BEGIN always replaces the strip, even one still shown.
  const std::vector<Case> cases = {
      {"a download", TransferJob::kDownload,
       {{'B', 1000, true, true, true}, {'P', 10, true, true, true}, {'E', 0, true, true, false}}},
      {"a download while disconnected shows nothing", TransferJob::kDownload,
       {{'B', 1000, false, false, false}, {'P', 10, false, false, false}, {'E', 0, false, false, false}}},
      {"a copy, connected or not", TransferJob::kCopy,
       {{'B', 1000, false, true, true}, {'E', 0, false, true, false}}},
      {"positions and ends without a strip", TransferJob::kCopy,
       {{'P', 10, true, false, false}, {'E', 0, true, false, false}}},
      {"the stopped job's second END", TransferJob::kDownload,
       {{'B', 100, true, true, true}, {'E', 0, true, true, false}, {'E', 0, true, false, false}}},
      {"a BEGIN replaces a strip still shown", TransferJob::kDownload,
       {{'B', 100, true, true, true}, {'P', 60, true, true, true}, {'B', 400, true, true, true}}},
      {"two downloads in a row", TransferJob::kDownload,
       {{'B', 100, true, true, true}, {'E', 0, true, true, false}, {'B', 200, true, true, true}}},
  };
  for (const Case& c : cases) {
    TransferStripState s(c.job);
    for (const Step& st : c.steps) {
      bool got = false;
      switch (st.what) {
        case 'B': got = s.Begin(st.kb, st.connected); break;
        case 'P': got = s.Position(st.kb); break;
        case 'E': got = s.End(); break;
      }
      EXPECT_EQ(got, st.answer) << c.name << " " << st.what;
      EXPECT_EQ(s.Shown(), st.shownAfter) << c.name << " " << st.what;
    }
  }
  TransferStripState s(TransferJob::kDownload);
  s.Begin(100, true);
  s.Position(60);
  s.Begin(400, true);
  EXPECT_EQ(s.TotalKB(), 400u);
  // The replacing BEGIN resets the done count rather than keeping the 60 KB of the strip before.
  EXPECT_EQ(s.DoneKB(), 0u) << "a new strip starts at 0";
}

// The bar as the skinned progress bar shows it.
TEST(TransferStrip, PercentageOnTheBar) {
  struct Case { uint32_t total, done; int max, pos; const char* text; };
  // The bar range is the total and the position is the done count, capped at the total, so 1700 of
  // 1000 shows 100.0 %. A total above INT_MAX halves both values: 0x80000000 of 0xFFFFFFFF becomes
  // 0x40000000 of INT_MAX, still 50.0 %.
  for (Case c : {Case{1000, 0, 1000, 0, "0.0 %"}, Case{1000, 425, 1000, 425, "42.5 %"},
                 Case{1000, 1000, 1000, 1000, "100.0 %"}, Case{1000, 1700, 1000, 1000, "100.0 %"},
                 Case{0xFFFFFFFFu, 0x80000000u, INT_MAX, 0x40000000, "50.0 %"},
                 Case{0xFFFFFFFFu, 0xFFFFFFFFu, INT_MAX, INT_MAX, "100.0 %"}}) {
    TransferStripState s(TransferJob::kDownload);
    ASSERT_TRUE(s.Begin(c.total, true));
    ASSERT_TRUE(s.Position(c.done));
    EXPECT_EQ(s.BarMax(), c.max) << c.total << " " << c.done;
    EXPECT_EQ(s.BarPos(), c.pos) << c.total << " " << c.done;
    CSkinProgress bar;
    // The bar text is read from m_strText, which the text style must switch on.
    bar.SetTextStyle(true, 0x00FEFE);
    bar.SetRange(0, s.BarMax());
    bar.SetPos(s.BarPos());
    EXPECT_EQ(bar.m_strText.toStdString(), c.text) << c.total << " " << c.done;
  }
}

TEST(TransferStrip, EachStripStopsItsOwnJob) {
  struct Case { TransferJob job; bool connected; bool transfer, copy; };
  // A download strip stops the transfer only while connected; a copy strip stops its copy in both
  // cases.
  for (Case c : {Case{TransferJob::kDownload, true, true, false}, Case{TransferJob::kDownload, false, false, false},
                 Case{TransferJob::kCopy, true, false, true}, Case{TransferJob::kCopy, false, false, true}}) {
    const StripStop s = StopOfStrip(c.job, c.connected);
    EXPECT_EQ(s.stopTransfer, c.transfer) << int(c.job) << c.connected;
    EXPECT_EQ(s.stopCopy, c.copy) << int(c.job) << c.connected;
  }
}

TEST(TransferStrip, SnapsToTheDisplayArea) {
  // Left 100, top 50, right 900, bottom 650, the edges the strip window snaps to.
  const PlaceEdges place{100, 50, 900, 650};
  struct Case { WindowPlace in, out; };
  // The cases show that an edge 19 pixels away snaps and one 20 away does not: x 120 stays while y
  // 69 moves to 50. A window 884 wide in its right edge at 900 - 16 moves to 546. A window far
  // outside is pulled to the top-left corner.
  for (Case c : {Case{{300, 300, 354, 40}, {300, 300, 354, 40}},     // well inside
                 Case{{119, 300, 354, 40}, {100, 300, 354, 40}},     // near the left
                 Case{{120, 69, 354, 40}, {120, 50, 354, 40}},       // near the top
                 Case{{530, 300, 354, 40}, {546, 300, 354, 40}},     // near the right
                 Case{{300, 595, 354, 40}, {300, 610, 354, 40}},     // near the bottom
                 Case{{-500, -500, 354, 40}, {100, 50, 354, 40}},    // far outside
                 // Wider than the area: left first, then the right wins.
                 Case{{90, 300, 1000, 40}, {-100, 300, 1000, 40}}}) {
    EXPECT_EQ(SnapToPlace(c.in, place), c.out) << c.in.x << "," << c.in.y;
  }
}

// ---- How a download ended ----

std::string Text(uint32_t id) { return "<" + std::to_string(id) + ">"; }
// Text and Time make placeholder strings, so a report's lines can be compared without the resource
// pack or a real time format.
std::string Time(uint32_t t) { return "t" + std::to_string(t); }

TEST(DownloadEnding, EveryEndingSaysWhatWasKept) {
  RecWriteFailure diskFull;
  diskFull.setName = "gate_001";
  diskFull.error = ENOSPC;
  diskFull.setClosed = true;
  // A write failure names its own set and time, which the report uses in place of the download's
  // names and time.
  diskFull.wholeTo = 1234;

  struct Case {
    const char* name;
    DownloadEndFacts facts;
    bool report;
    unsigned code;
    std::vector<std::string> lines;
  };
  // A clean DONE gives no report. Otherwise the first line is the reason's text, and the second
  // names the first and last of the kept sets with their time, or holds one text alone when
  // nothing was kept. A write failure outranks even a DONE and adds the system error text. The
  // last two fields are the announced size in KB and the bytes received; a DONE counts as early
  // only when more than a kilobyte short.
  const std::vector<Case> cases = {
      {"done", {DownloadEnd::kDone, std::nullopt, {"gate"}, 900}, false, 0, {}},
      {"the recorder failed (98)", {DownloadEnd::kRecorderFailed, std::nullopt, {"gate"}, 900}, true,
       kReportRecorderFailed, {"<5962>", "gate <5957> t900"}},
      {"cut after n records", {DownloadEnd::kConnectionLost, std::nullopt, {"gate"}, 901}, true,
       kReportConnectionLost, {"<5961>", "gate <5957> t901"}},
      {"stopped", {DownloadEnd::kStopped, std::nullopt, {"gate", "gate_001", "gate_002"}, 902}, true,
       kReportStopped, {"<5960>", "gate - gate_002 <5957> t902"}},
      {"stopped before any frame", {DownloadEnd::kStopped, std::nullopt, {}, 0}, true, kReportStopped,
       {"<5960>", "<5963>"}},
      {"a write failure", {DownloadEnd::kStopped, diskFull, {"gate"}, 1234}, true, kReportWriteFailed,
       {"<5956>", "gate_001 <5957> t1234", std::strerror(ENOSPC)}},
      {"a write failure, then the recorder's DONE", {DownloadEnd::kDone, diskFull, {"gate"}, 1234}, true,
       kReportWriteFailed, {"<5956>", "gate_001 <5957> t1234", std::strerror(ENOSPC)}},
      // DONE with 300 records of a stretch announced at 14 GB.
      {"done early", {DownloadEnd::kDone, std::nullopt, {"gate"}, 903, 14u << 20, 300 * 30000}, true,
       kReportEndedEarly, {"<5965>", "gate <5957> t903"}},
      {"done within the recorder's rounding", {DownloadEnd::kDone, std::nullopt, {"gate"}, 903, 1000, 999 * 1024},
       false, 0, {}},
      {"done with more than announced", {DownloadEnd::kDone, std::nullopt, {"gate"}, 903, 1000, 2000 * 1024}, false,
       0, {}},
      {"done without a known size", {DownloadEnd::kDone, std::nullopt, {"gate"}, 903, 0, 10}, false, 0, {}},
      {"no usable data", {DownloadEnd::kNoData, std::nullopt, {"gate"}, 904}, true, kReportNoData,
       {"<5964>", "gate <5957> t904"}},
      {"no usable data at all", {DownloadEnd::kNoData, std::nullopt, {}, 0}, true, kReportNoData, {"<5964>", "<5963>"}},
  };
  for (const Case& c : cases) {
    const std::optional<DownloadReport> r = PlanDownloadReport(c.facts, Text, Time);
    ASSERT_EQ(r.has_value(), c.report) << c.name;
    if (!r) continue;
    // Every planned report uses the same kind; only the code and the lines differ.
    EXPECT_EQ(r->kind, kDownloadReportKind) << c.name;
    EXPECT_EQ(r->code, c.code) << c.name;
    EXPECT_EQ(r->lines, c.lines) << c.name;
  }
  // A failure keeps its own reason box (posted by the connection), kind 6
  // code 6 for reason 98.
  StatusReport box;
  ASSERT_TRUE(RefusalStatus(TRANS_ON_FAIL, 98, box));
  EXPECT_EQ(box.kind, 6);
  EXPECT_EQ(box.code, 6);
}

TEST(DownloadEnding, ShortOfTheAnnouncedSizeBeyondOneKilobyte) {
  struct Case {
    uint32_t announcedKB;
    uint64_t received;
    bool shortOf;
  };
  // Short means received below (announced - 1) × 1024 bytes: with 2 KB announced, 1023 bytes is
  // short and 1024 is not. An announced 0 or 1 KB is never short, and the 64-bit count holds
  // UINT32_MAX KB without overflow.
  for (Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 0, true}, Case{2, 1023, true}, Case{2, 1024, false},
                 Case{100, 98 * 1024 + 1023, true}, Case{100, 99 * 1024, false}, Case{100, 100 * 1024 - 1, false},
                 Case{UINT32_MAX, 0, true}, Case{UINT32_MAX, uint64_t(UINT32_MAX) * 1024, false}})
    EXPECT_EQ(c.shortOf, DownloadEndedShort(c.announcedKB, c.received)) << c.announcedKB << " " << c.received;
}

TEST(DownloadEnding, TheWatchEndsADownloadWhoseUsableRecordsStopGrowing) {
  using namespace std::chrono_literals;
  // Times are built from one fixed base, so each step is an exact offset and the test does not
  // depend on how fast it runs.
  const auto t0 = DownloadDataWatch::Clock::now();
  const auto limit = 1000ms;
  DownloadDataWatch w;
  w.Start(t0);
  struct Step {
    std::chrono::milliseconds at;
    uint64_t usable;
    bool stalled;
  };
  // Nothing at first, then records, then the same count for the limit.
  for (Step s : {Step{999ms, 0, false}, Step{1000ms, 0, true}, Step{1001ms, 3, false}, Step{1900ms, 3, false},
                 Step{2000ms, 4, false}, Step{2999ms, 4, false}, Step{3000ms, 4, true}})
    EXPECT_EQ(s.stalled, w.Stalled(s.usable, t0 + s.at, limit)) << s.at.count();
  // A new download starts over.
  w.Start(t0 + 5000ms);
  // After Start the earlier count no longer matters: 0 records for 500 ms is not a stall, for 1000
  // ms it is.
  EXPECT_FALSE(w.Stalled(0, t0 + 5500ms, limit));
  EXPECT_TRUE(w.Stalled(0, t0 + 6000ms, limit));
}

TEST(DownloadEnding, LongNamesAreCut) {
  const std::string name(300, 'n');
  const std::optional<DownloadReport> r =
      PlanDownloadReport({DownloadEnd::kStopped, std::nullopt, {name}, 5}, Text, Time);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->lines.size(), 2u);
  // The 300-character name is cut so the whole second line comes to 259 characters.
  EXPECT_EQ(r->lines[1].size(), 259u);
}

TEST(DownloadEnding, TheReportWaitsBehindAnOpenBox) {
  DownloadReportQueue q;
  // An empty queue gives nothing whether or not a box is open.
  EXPECT_FALSE(q.Next(false).has_value());
  q.Push({kDownloadReportKind, kReportRecorderFailed, {"a"}});
  q.Push({kDownloadReportKind, kReportStopped, {"b"}});
  // An open box holds back every report, but keeps them queued.
  EXPECT_FALSE(q.Next(true).has_value()) << "the reason box is open";
  EXPECT_FALSE(q.Empty());
  std::optional<DownloadReport> first = q.Next(false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->lines, std::vector<std::string>{"a"});
  // Reports come out in the order they were pushed.
  EXPECT_EQ(q.Next(false)->code, kReportStopped);
  EXPECT_TRUE(q.Empty());
}

// Every text the cycle and the reports name is in the built resource pack.
TEST(DownloadTexts, InTheResourcePack) {
  // Without the pack every ResText would be empty, so the loop below would fail for the wrong
  // reason.
  ASSERT_TRUE(LoadResourcePack());
  for (uint32_t id : {kTextNoRoom, kTextNeeded, kTextAvailable, kTextBaseNamePrompt, kTextLiveBackupRuns,
                      kTextStopLiveBackup, kTextNameRefused, kTextCalculate, kTextBackup, kTextDownloadStopped,
                      kTextDownloadCut, kTextDownloadFailed, kTextNothingKept, kTextWholeTo, 5956u}) {
    EXPECT_FALSE(ResText(id).isEmpty()) << id;
  }
}

}  // namespace
}  // namespace vidarc
