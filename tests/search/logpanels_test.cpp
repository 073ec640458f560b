/*
 * Checks the seven log panels' fixed specs, how a list notification changes a panel's selection,
 * which detail view a selection opens, the play request built from an event entry, and the printed
 * page geometry. Selections come from OnLogItemChanged, fed either fixture records or WithWords
 * records that carry only a type word and a subtype word. RouteLogDetails then takes that
 * selection, so the routing tests run the two calls in that order. Expected cell texts again use
 * the "T<id>" form of FakeText.
 */
#include "search/logpanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logfixtures.h"
#include "search/logpage.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(LogPanelSpecs, SevenPanels) {
  struct Want {
    int dialog;
    const char* cls;
    uint32_t title;
    const char* doc;
    int details;  // button id, 0 none
    int play;
  };
  // A 0 in details or play means the panel has no such button. The All panel uses 481 for details
  // and 482 for play, while the other panels use 482 for details, so a button id alone does not
  // tell its role.
  const Want want[kLogPanelCount] = {
      {232, "CRemoteAllLogDlg", 6176, "Remote Log All", 481, 482},
      {235, "CRemotePowerLogDlg", 6180, "Remote Log Power", 0, 0},
      {237, "CRemoteRecordLogDlg", 6181, "Remote Log Record", 0, 0},
      {233, "CRemoteOperationLogDlg", 6179, "Remote Log Operation", 482, 0},
      {236, "CRemoteClientLogDlg", 6177, "Remote Log Client", 0, 0},
      {234, "CRemoteEventLogDlg", 6178, "Remote Log Event", 0, 482},
      {238, "CRemoteArchiveLogDlg", 6182, "Remote Log Archive", 482, 0},
  };
  for (int k = 0; k < kLogPanelCount; ++k) {
    const LogPanelSpec& s = LogPanelSpecOf(LogPanelKind(k));
    EXPECT_EQ(int(s.kind), k);
    EXPECT_EQ(s.dialog, want[k].dialog);
    EXPECT_STREQ(s.className, want[k].cls);
    EXPECT_EQ(s.printTitleId, want[k].title);
    EXPECT_STREQ(s.documentName, want[k].doc);
    EXPECT_EQ(s.buttons[0].id, kLogPrintButton);
    EXPECT_EQ(s.buttons[0].x, 2);
    EXPECT_EQ(s.buttons[0].textId, 5604u);
    int details = 0, play = 0;
    // Buttons are identified by their text id, 5892 for details and 5563 for play, because the ids
    // are shared between roles.
    for (const LogButtonSpec& b : s.buttons) {
      if (b.textId == 5892) details = b.id;
      if (b.textId == 5563) play = b.id;
      if (b.id == kLogButton482) {
        EXPECT_EQ(b.x, 304);
      }
      if (b.id == kLogButton481) {
        EXPECT_EQ(b.x, 205);
      }
    }
    EXPECT_EQ(details, want[k].details) << k;
    EXPECT_EQ(play, want[k].play) << k;
    EXPECT_EQ(s.hasDetails, details != 0);
    EXPECT_EQ(s.hasPlay, play != 0);
  }
}

RemoteLogRecord WithWords(uint32_t type, uint32_t sub) {
  // Every byte other than the two words stays zero, so only the type and subtype decide how the
  // record is listed.
  Bytes b(256, 0);
  PutBE32(b.data() + 8, type);
  PutBE32(b.data() + 12, sub);
  return RemoteLogRecord(b.data(), b.size());
}

TEST(OnLogItemChanged, AllPanelSelections) {
  struct Case {
    const char* fixture;
    bool localPlayer;
    bool details;
    int detailSubType;
    bool play;
  };
  const Case cases[] = {
      {"op-04-setup-pages", false, true, 4, false},  {"op-09-backup", false, true, 9, false},
      {"op-13-camera-name", false, true, 13, false}, {"op-15-week-schedule", false, true, 15, false},
      {"op-17-page2", false, true, 17, false},       {"op-20-value-schedule", false, true, 20, false},
      {"op-12", false, false, 0, false},             {"op-00", false, false, 0, false},
      {"event-0", false, false, 0, true},            {"event-2", false, false, 0, true},
      {"event-0", true, false, 0, false},            {"event-3", false, false, 0, false},
      {"event-4", false, false, 0, false},           {"power-0", false, false, 0, false},
      {"client-3", false, false, 0, false},
  };
  for (const Case& c : cases) {
    const RemoteLogRecord r = test::LogRecord(c.fixture);
    // Every case starts from an empty selection in the All panel with row 5. Only event-0 is tried
    // with the local player, and there Play is turned off.
    const LogPanelSelection s = OnLogItemChanged(LogPanelKind::kAll, LogPanelSelection{}, &r, 5, c.localPlayer);
    EXPECT_EQ(s.record, 5) << c.fixture;
    EXPECT_EQ(s.details, c.details) << c.fixture;
    EXPECT_EQ(s.detailSubType, c.detailSubType) << c.fixture;
    EXPECT_EQ(s.play, c.play) << c.fixture << " local " << c.localPlayer;
  }
}

TEST(OnLogItemChanged, OtherNotificationsAndLaterSelections) {
  const RemoteLogRecord op4 = test::LogRecord("op-04-setup-pages");
  const RemoteLogRecord op12 = test::LogRecord("op-12");
  LogPanelSelection s = OnLogItemChanged(LogPanelKind::kAll, {}, &op4, 3, false);
  // A notification that is not a selection changes nothing in the All panel.
  EXPECT_EQ(OnLogItemChanged(LogPanelKind::kAll, s, nullptr, -1, false), s);
  s = OnLogItemChanged(LogPanelKind::kAll, s, &op12, 4, false);
  EXPECT_FALSE(s.details);
  EXPECT_EQ(s.record, 4);

  // Power, Record and Client panels have nothing to enable.
  for (LogPanelKind p : {LogPanelKind::kPower, LogPanelKind::kRecord, LogPanelKind::kClient})
    EXPECT_EQ(OnLogItemChanged(p, {}, &op4, 3, false), LogPanelSelection{});
}

TEST(OnLogItemChanged, OperationAndArchivePanels) {
  struct Case {
    LogPanelKind panel;
    RemoteLogRecord record;
    bool details;
    int sub;
  };
  const Case cases[] = {
      {LogPanelKind::kOperation, test::LogRecord("op-14-record-setup"), true, 14},
      {LogPanelKind::kOperation, test::LogRecord("op-18-mode-switch"), true, 18},
      {LogPanelKind::kOperation, test::LogRecord("op-03"), false, 0},
      // Listed for its operation bit, but its lowest type is a record entry.
      {LogPanelKind::kOperation, WithWords(0x06, 1u << 14), false, 0},
      {LogPanelKind::kArchive, test::LogRecord("op-09-backup"), true, 9},
      {LogPanelKind::kArchive, WithWords(0x04, (1u << 9) | (1u << 3)), false, 0},
      {LogPanelKind::kArchive, WithWords(0x04, (1u << 9) | (1u << 18)), true, 9},
  };
  for (const Case& c : cases) {
    const LogPanelSelection s = OnLogItemChanged(c.panel, {}, &c.record, 2, false);
    EXPECT_EQ(s.record, 2);
    EXPECT_EQ(s.details, c.details) << int(c.panel) << " " << c.record.SubtypeBits();
    EXPECT_EQ(s.detailSubType, c.sub);
    EXPECT_FALSE(s.play);
  }
}

TEST(OnLogItemChanged, EventPanelJudgesPlayByItsEventBit) {
  const RemoteLogRecord ev0 = test::LogRecord("event-0");
  LogPanelSelection s = OnLogItemChanged(LogPanelKind::kEvent, {}, &ev0, 1, false);
  EXPECT_TRUE(s.play);
  // A client and event entry of event sub-type 3: listed by the event bit,
  // so Play follows the event rule and is not left enabled.
  const RemoteLogRecord clientEvent3 = WithWords(0x18, 1u << 3);
  s = OnLogItemChanged(LogPanelKind::kEvent, s, &clientEvent3, 2, false);
  EXPECT_EQ(s.record, 2);
  EXPECT_FALSE(s.play);
  const RemoteLogRecord clientEvent1 = WithWords(0x18, 1u << 1);
  s = OnLogItemChanged(LogPanelKind::kEvent, s, &clientEvent1, 3, false);
  EXPECT_TRUE(s.play);
  // Any other notification drops the selection.
  s = OnLogItemChanged(LogPanelKind::kEvent, s, nullptr, -1, false);
  EXPECT_EQ(s.record, -1);
  // After the clear, the row is -1 and Play is off, whatever was selected before.
  EXPECT_FALSE(s.play);
}

TEST(RouteLogDetails, ViewsByPanelAndSubType) {
  struct Case {
    LogPanelKind panel;
    const char* fixture;
    std::optional<LogDetailOpen> want;
  };
  // The second field follows the panel: 0 for All, 1 for Operation, 2 for Archive, the same
  // numbers LogReturnFor maps back. Schedules carry 0 for the week table and 1 for the value
  // table.
  const Case cases[] = {
      {LogPanelKind::kAll, "op-04-setup-pages", LogDetailOpen{LogDetailView::kList, 0, 7, 4}},
      {LogPanelKind::kAll, "op-15-week-schedule", LogDetailOpen{LogDetailView::kSchedule, 0, 7, 0}},
      {LogPanelKind::kAll, "op-20-value-schedule", LogDetailOpen{LogDetailView::kSchedule, 0, 7, 1}},
      {LogPanelKind::kOperation, "op-17-page2", LogDetailOpen{LogDetailView::kList, 1, 7, 17}},
      {LogPanelKind::kOperation, "op-20-value-schedule", LogDetailOpen{LogDetailView::kSchedule, 1, 7, 1}},
      {LogPanelKind::kArchive, "op-09-backup", LogDetailOpen{LogDetailView::kList, 2, 7, 9}},
      {LogPanelKind::kAll, "op-12", std::nullopt},
      {LogPanelKind::kAll, "event-0", std::nullopt},
  };
  for (const Case& c : cases) {
    const RemoteLogRecord r = test::LogRecord(c.fixture);
    const LogPanelSelection s = OnLogItemChanged(c.panel, {}, &r, 7, false);
    EXPECT_EQ(RouteLogDetails(c.panel, s, r), c.want) << c.fixture;
  }
  const RemoteLogRecord r = test::LogRecord("op-04-setup-pages");
  // The Event panel never routes, even when a selection claims details. Row -1 also gives no view.
  EXPECT_EQ(RouteLogDetails(LogPanelKind::kEvent, {7, 4, true, false}, r), std::nullopt);
  EXPECT_EQ(RouteLogDetails(LogPanelKind::kAll, {-1, 4, true, false}, r), std::nullopt);
}

TEST(LogReturnFor, ListKinds) {
  // Kinds 0 and 9 both ask for the whole log, while 1 and 2 return to the Operation and Archive
  // panels.
  EXPECT_TRUE(LogReturnFor(0).requestAll);
  EXPECT_FALSE(LogReturnFor(1).requestAll);
  EXPECT_EQ(LogReturnFor(1).panel, LogPanelKind::kOperation);
  EXPECT_FALSE(LogReturnFor(2).requestAll);
  EXPECT_EQ(LogReturnFor(2).panel, LogPanelKind::kArchive);
  EXPECT_TRUE(LogReturnFor(9).requestAll);
}

TEST(PlanLogPlay, EventEntrySendsItsCamerasAndTime) {
  const RemoteLogRecord r = test::LogRecord("event-0");
  for (LogPanelKind panel : {LogPanelKind::kAll, LogPanelKind::kEvent}) {
    // The request comes out the same for both panels except for logOrigin. The channel mask is
    // taken from the argument, not from the entry.
    const PlayRequestPlan p = PlanLogPlay(r, 0x00F3, panel);
    uint8_t header[kNetHeaderSize];
    EncodeHeader(MakeHeader(p.command, kSearchRangeBodySize), header);
    const Bytes wantHeader = {0x00, 0x00, 0x19, 0x80, 0x00, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(header, header + kNetHeaderSize), wantHeader);
    const auto body = EncodeSearchRangeBody(p.body);
    const Bytes want = {0x00, 0x00, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x49, 0xB2, 0x4C, 0xB7, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(body.begin(), body.end()), want);
    EXPECT_EQ(p.state.active, 1);
    EXPECT_EQ(p.state.fromLog, 1);
    EXPECT_EQ(p.state.kind, kPlayFromGoTo);
    EXPECT_EQ(p.state.logOrigin, panel == LogPanelKind::kEvent ? 1 : 0);
    EXPECT_EQ(p.state.startTime, 0x49B24CB7u);
    EXPECT_EQ(p.state.channelMask, 0x00F3u) << "the window's channels, not the entry's";
    EXPECT_FALSE(p.saveTables);
  }
}

TEST(LogPage, PagesCellsAndFooter) {
  // Pages hold 33 rows, rounded up, so 34 rows make 2 pages, 2500 rows make 76, and 0 rows make no
  // page.
  const std::pair<int, int> pages[] = {{0, 0}, {1, 1}, {33, 1}, {34, 2}, {66, 2}, {67, 3}, {2500, 76}};
  for (auto [rows, want] : pages) EXPECT_EQ(LogPageCount(rows), want) << rows;
  // Row slot 32 runs from -14600 to -15000; the footer starts 500 lower.
  EXPECT_EQ(LogCellRect(kRemoteLogPageLayout, 32, 0), (TwipsRect{400, -14600, 1150, -15000}));
  EXPECT_EQ(kLogFooterRect.top, -15000 - 500);
  EXPECT_EQ(LogCellRect(kRemoteLogPageLayout, 0, 4), (TwipsRect{6300, -1800, 11000, -2200}));
  EXPECT_EQ(LogCellRect(kLocalLogPageLayout, 1, 2), (TwipsRect{3700, -2200, 6800, -2600}));
  EXPECT_EQ(LogPageFooter(2, 2), QStringLiteral("- 2 / 2 -"));
}

}  // namespace
}  // namespace vidarc
