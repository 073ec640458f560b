// The Log and Info strips and the event interval page end to end: the main
// window logs in to the simulated recorder, whose log holds an entry of
// every type and sub-type; the test opens the search window as RSearch does
// and works its lists, detail views, Play, printing and information panels
// as an operator would, checking them against the recorder's own records.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QTreeView>

#include "toolrun.h"
#include "archive_sim.h"
#include "log_sim.h"
#include "app/mainconnection.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "search/infoviews.h"
#include "search/logviews.h"
#include "search/searchpanels.h"
#include "search/searchtables.h"
#include "search/searchtabs.h"
#include "setup/record/gridctrl.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "util/bytes.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

using testutil::Pump;

// The window and the expected-row builders both take this lookup, so each side renders type and
// sub-type names from the same resource texts.
LogTextLookup Res() {
  return [](uint32_t id) { return ResText(id); };
}

class LogE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    // The pack is loaded before any window opens, so Res() gives the same texts the panels show.
    LoadResourcePack();
    // Installing the archive makes its script answer the simulator's requests; tests that change
    // the script hold archive.lock() while they do.
    archive.Install(m_sim);
    // Two accounts; the rights notice at login tells the client its slot.
    m_sim.profile().accounts = {{"admin", "1234"}, {"operator", "5678"}};
    m_sim.profile().noticesAtLogin = true;
  }
  void Login(const char* id = "admin", const char* password = "1234") {
    LogIn(id, password);
    // Pump runs the event loop until the connection exists and its session reports a login,
    // failing on timeout.
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLoggedIn(); }));
  }
  std::unique_ptr<CRemoteSearchDlg> Open() {
    // The window is initialised and shown by hand; destroying the returned pointer closes it.
    auto w = std::make_unique<CRemoteSearchDlg>(test::SearchWindowLinks(*dlg), 255);
    w->OnInitDialog();
    w->show();
    return w;
  }
  bool WaitPanel(CRemoteSearchDlg& w, int templateId) {
    // A panel counts only once its template is shown and the window is no longer busy, so a list
    // still waiting on the recorder does not pass.
    return Pump([&] { return w.Panels().TemplateShown() == templateId && !w.Busy(); });
  }
  // The Log strip's All list, fetched from the recorder.
  CRemoteLogPanel* AllLog(CRemoteSearchDlg& w) {
    // With the Log strip already up, pressing its first button reopens All and fetches again;
    // otherwise OnLogTab opens the strip. Null means the panel never settled or is not a log list.
    if (w.Tabs().ShownTab() == SearchTab::kLog)
      w.Tabs().Strip()->Press(0);
    else
      w.Tabs().OnLogTab();
    if (!WaitPanel(w, kPanelAllLog)) return nullptr;
    return dynamic_cast<CRemoteLogPanel*>(w.Panels().Panel());
  }
  CRemoteLogPanel* LogPanel(CRemoteSearchDlg& w, int strip) {
    // No wait: typed lists come from the table the window already holds, so the panel is in place
    // when Press returns.
    w.Tabs().Strip()->Press(strip);
    return dynamic_cast<CRemoteLogPanel*>(w.Panels().Panel());
  }
  void Shot(QWidget& w, const char* name) {
    // Screenshots are written only when VIDARC_SCREENSHOT_DIR is set, so ordinary runs leave no
    // files.
    if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
  }
  size_t Count(uint16_t command) { return m_sim.MessagesOf(command).size(); }
  // The recorder's log as the window should split it.
  std::vector<RemoteLogRecord> Records(size_t recordSize = 256) {
    // The simulator's canned reply is split at the given record size by the window's own splitter,
    // so the expected side parses as the window does.
    const auto bytes = sim::SimLogReply(recordSize);
    return SplitLogRecords(bytes.data(), bytes.size());
  }
  // The rows a panel must show, built from the recorder's records.
  std::vector<LogRow> Expected(LogPanelKind panel, const LogViewer& v, size_t recordSize = 256) {
    const auto records = Records(recordSize);
    std::vector<LogRow> rows;
    // ListLogRows gives, in order, the record indexes a panel keeps under this viewer; each is
    // rendered by the BuildLogRow the panel uses.
    for (int i : ListLogRows(panel, records, v)) rows.push_back(BuildLogRow(records[size_t(i)], panel, 0, Res()));
    return rows;
  }
  std::vector<LogRow> Shown(const CRemoteLogPanel& p) {
    std::vector<LogRow> rows;
    const QAbstractItemModel* m = p.View()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      LogRow row;
      for (int c = 0; c < kLogColumns; ++c) row[size_t(c)] = m->index(r, c).data().toString();
      rows.push_back(row);
    }
    return rows;
  }
  // The row of the record with that number in a panel's list.
  int RowOf(const CRemoteLogPanel& p, uint32_t logNo) {
    // -1 means the record is absent, which the tests use to check that an entry is filtered out.
    for (int r = 0; r < p.Model().RowCount(); ++r)
      if (p.Model().RowLogRecord(r)->LogNo() == logNo) return r;
    return -1;
  }
  static uint32_t LogNoOf(const std::string& name) {
    // A record's first four bytes, big-endian, are its log number, the value LogNo() reports; an
    // unknown name fails the test and yields 0.
    for (const auto& r : sim::SimLogRecords())
      if (r.name == name) return GetBE32(r.bytes.data());
    ADD_FAILURE() << name;
    return 0;
  }

  // Built with the fixture, before SetUp runs, so SetUp can install it.
  sim::CArchive archive{sim::TodaysArchive(7)};
};

TEST_F(LogE2E, EveryPanelListsTheRecordersLogForTheFirstAccount) {
  Login();
  auto w = Open();
  CRemoteLogPanel* all = AllLog(*w);
  ASSERT_NE(nullptr, all);
  // Opening All sends exactly one log request, with an empty body.
  ASSERT_EQ(1u, Count(LOG_INFO_REQ));
  EXPECT_TRUE(m_sim.MessagesOf(LOG_INFO_REQ)[0].payload.empty());
  // The third argument is the user slot: 0 for admin here, 1 for the operator below; the window's
  // viewer must agree on firstAccount.
  const LogViewer first = MakeLogViewer(true, true, 0);
  ASSERT_TRUE(dlg->Connection()->Facts().IsNewerFirmware()) << "the simulated recorder runs 2.3";
  EXPECT_EQ(first.firstAccount, w->Log().LogView().firstAccount);
  EXPECT_EQ(Expected(LogPanelKind::kAll, first), Shown(*all));
  EXPECT_EQ(-1, RowOf(*all, LogNoOf("op-09-backup"))) << "a backup entry is the Archive list's";
  EXPECT_NE(-1, RowOf(*all, LogNoOf("op-13-camera-name")));
  Shot(*w, "log-all.png");

  // The typed lists show the window's table, asking nothing.
  struct Typed {
    int strip;
    LogPanelKind kind;
    int templateId;
  };
  // Strip buttons 1 to 6 open the Power, Record, Operation, Client, Event and Archive lists, each
  // with its own template and an enabled Print button.
  for (const Typed t : {Typed{1, LogPanelKind::kPower, kPanelPowerLog}, Typed{2, LogPanelKind::kRecord, kPanelRecordLog},
                        Typed{3, LogPanelKind::kOperation, kPanelOperationLog},
                        Typed{4, LogPanelKind::kClient, kPanelClientLog}, Typed{5, LogPanelKind::kEvent, kPanelEventLog},
                        Typed{6, LogPanelKind::kArchive, kPanelArchiveLog}}) {
    SCOPED_TRACE(t.strip);
    CRemoteLogPanel* p = LogPanel(*w, t.strip);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(t.templateId, w->Panels().TemplateShown());
    EXPECT_EQ(Expected(t.kind, first), Shown(*p));
    EXPECT_GT(p->Model().RowCount(), 0);
    ASSERT_NE(nullptr, p->PrintButton());
    EXPECT_TRUE(p->PrintButton()->IsButtonEnabled());
  }
  // Six typed lists later the recorder has still been asked only once.
  EXPECT_EQ(1u, Count(LOG_INFO_REQ));
  CRemoteLogPanel* archiveList = LogPanel(*w, 6);
  ASSERT_EQ(1, archiveList->Model().RowCount());
  EXPECT_EQ(LogNoOf("op-09-backup"), archiveList->Model().RowLogRecord(0)->LogNo());
}

TEST_F(LogE2E, AnotherAccountSeesNoRecordEntriesNoBackupsAndNoCameraEntries) {
  Login("operator", "5678");
  // The rights notice at login sets the slot; the operator, second in the account list, gets 1.
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Rights().UserSlot() == 1; }));
  auto w = Open();
  CRemoteLogPanel* all = AllLog(*w);
  ASSERT_NE(nullptr, all);
  const LogViewer other = MakeLogViewer(true, true, 1);
  EXPECT_EQ(Expected(LogPanelKind::kAll, other), Shown(*all));
  // Under slot 1 no Record entry survives, and Operation entries whose lowest sub-type bit is 2,
  // 8, 9 or 13 and above are dropped.
  for (int r = 0; r < all->Model().RowCount(); ++r) {
    const RemoteLogRecord* rec = all->Model().RowLogRecord(r);
    EXPECT_NE(LogType::kRecord, LowestLogType(*rec)) << rec->LogNo();
    if (LowestLogType(*rec) == LogType::kOperation) {
      const int sub = LowestSetBit(rec->SubtypeBits(), 31);
      EXPECT_TRUE(sub != 2 && sub != 8 && sub != 9 && sub < 13) << rec->LogNo();
    }
  }
  EXPECT_EQ(0, LogPanel(*w, 2)->Model().RowCount()) << "Record list";
  EXPECT_EQ(0, LogPanel(*w, 6)->Model().RowCount()) << "Archive list";
  EXPECT_EQ(Expected(LogPanelKind::kOperation, other), Shown(*LogPanel(*w, 3)));
}

TEST_F(LogE2E, TheRecordSizeComesFromTheReply) {
  Login();
  // Two sizes besides the 256 the helpers assume, with 1000-byte fragments, so record boundaries
  // fall inside fragments.
  for (size_t size : {size_t(300), size_t(96)}) {
    SCOPED_TRACE(size);
    {
      std::lock_guard<std::mutex> g(archive.lock());
      archive.script().logRecordSize = size;
      archive.script().fragmentSize = 1000;  // records across fragments
    }
    auto w = Open();
    CRemoteLogPanel* all = AllLog(*w);
    ASSERT_NE(nullptr, all);
    // Every simulated record is split out whatever the size.
    EXPECT_EQ(int(sim::SimLogRecords().size()), int(w->Log().LogRecords()->size()));
    EXPECT_EQ(Expected(LogPanelKind::kAll, MakeLogViewer(true, true, 0), size), Shown(*all));
    // With 300-byte records the rows equal those from 256-byte splitting, so the 44 trailing bytes
    // change no column.
    if (size == 300) EXPECT_EQ(Expected(LogPanelKind::kAll, MakeLogViewer(true, true, 0)), Shown(*all));
  }
}

TEST_F(LogE2E, DetailsOfEveryOperationEntryAndBackToTheSameEntry) {
  Login();
  auto w = Open();
  ASSERT_NE(nullptr, AllLog(*w));
  // Counts of entries that opened a detail list, a schedule and a region view, checked after the
  // loop.
  int lists = 0, schedules = 0, regions = 0;
  for (const auto& rec : sim::SimLogRecords()) {
    if (rec.name.rfind("op-", 0) != 0) continue;
    SCOPED_TRACE(rec.name);
    const uint32_t logNo = GetBE32(rec.bytes.data());
    // The list is looked up afresh each pass, since every detail view replaces the panel.
    CRemoteLogPanel* op = LogPanel(*w, 3);
    ASSERT_NE(nullptr, op);
    const int row = RowOf(*op, logNo);
    if (row < 0) continue;  // hidden from this view
    op->SelectRow(row);
    const RemoteLogRecord r(rec.bytes.data(), rec.bytes.size());
    // Sub-types 4, 9 and 13 to 20 have a detail view; Details must be enabled for exactly those.
    const int sub = LowestSetBit(r.SubtypeBits(), 20);
    const bool hasView = sub == 4 || sub == 9 || (sub >= 13 && sub <= 20);
    EXPECT_EQ(hasView, op->DetailsButton()->IsButtonEnabled());
    if (!hasView) continue;
    op->OnLogDetails();
    // Sub-types 15 and 20 open the schedule view for table 0 and 1; the new and old tables are
    // compared after each value passes through LimitScheduleValue for that table.
    if (sub == 15 || sub == 20) {
      ASSERT_EQ(int(LogDetailView::kSchedule), w->Panels().TemplateShown());
      auto* s = dynamic_cast<CLogScheduleDlg*>(w->Panels().Panel());
      EXPECT_TRUE(s->ShowsNew());
      ScheduleTable want = UnpackScheduleTable(r, sub == 20 ? 1 : 0, true);
      for (auto& v : want) v = LimitScheduleValue(sub == 20 ? 1 : 0, v);
      EXPECT_EQ(want, s->Working());
      // ShowTable(false) switches the view to the table from before the change.
      s->ShowTable(false);
      ScheduleTable old = UnpackScheduleTable(r, sub == 20 ? 1 : 0, false);
      for (auto& v : old) v = LimitScheduleValue(sub == 20 ? 1 : 0, v);
      EXPECT_EQ(old, s->Working());
      if (sub == 20) Shot(*w, "log-schedule.png");
      ++schedules;
      s->OnPrev();
    } else {
      ASSERT_EQ(int(LogDetailView::kList), w->Panels().TemplateShown());
      auto* d = dynamic_cast<CLogDetailDlg*>(w->Panels().Panel());
      // Other sub-types with a view get a detail list, compared cell by cell with
      // BuildLogDetailList's rows.
      const LogDetailList want = BuildLogDetailList(r, sub, 0, Res());
      ASSERT_EQ(want.rows.size(), size_t(d->View()->model()->rowCount()));
      for (size_t i = 0; i < want.rows.size(); ++i)
        for (int c = 0; c < kLogColumns; ++c)
          EXPECT_EQ(want.rows[i][size_t(c)], d->View()->model()->index(int(i), c).data().toString()) << i << " " << c;
      EXPECT_EQ(want.showRegion, !d->RegionButton()->isHidden());
      if (want.showRegion) {
        // The region view shows the channel from the record's camera information; leaving it must
        // restore the list with its Region button.
        d->OnRegion();
        ASSERT_EQ(int(LogDetailView::kRegion), w->Panels().TemplateShown());
        auto* region = dynamic_cast<CLogRegionDlg*>(w->Panels().Panel());
        EXPECT_EQ(RegionChannel(r.CamInfo()), region->Channel());
        Shot(*w, "log-region.png");
        region->OnPrev();
        ASSERT_EQ(int(LogDetailView::kList), w->Panels().TemplateShown());
        d = dynamic_cast<CLogDetailDlg*>(w->Panels().Panel());
        EXPECT_FALSE(d->RegionButton()->isHidden()) << "the Region button is shown again";
        ++regions;
      }
      if (sub == 16) Shot(*w, "log-details.png");
      ++lists;
      d->OnPrev();
    }
    // Whichever view was open, going back lands on the Operation list with the same row selected.
    ASSERT_EQ(kPanelOperationLog, w->Panels().TemplateShown()) << "back to the Operation list";
    op = dynamic_cast<CRemoteLogPanel*>(w->Panels().Panel());
    EXPECT_EQ(row, op->SelectedRow()) << "the same entry selected again";
  }
  EXPECT_GE(lists, 9);
  EXPECT_EQ(2, schedules);
  EXPECT_EQ(1, regions);
  EXPECT_EQ(1u, Count(LOG_INFO_REQ)) << "the Operation list never asks again";

  // From the All list the way back asks the recorder again and still finds
  // the entry.
  CRemoteLogPanel* all = AllLog(*w);
  ASSERT_NE(nullptr, all);
  // This entry has a detail list, so Details goes to the list view and back to All.
  const int row = RowOf(*all, LogNoOf("op-14-record-setup"));
  all->SelectRow(row);
  all->OnLogDetails();
  ASSERT_EQ(int(LogDetailView::kList), w->Panels().TemplateShown());
  dynamic_cast<CLogDetailDlg*>(w->Panels().Panel())->OnPrev();
  ASSERT_TRUE(WaitPanel(*w, kPanelAllLog));
  EXPECT_EQ(3u, Count(LOG_INFO_REQ)) << "the All list asked for, and asked for again on the way back";
  EXPECT_EQ(row, dynamic_cast<CRemoteLogPanel*>(w->Panels().Panel())->SelectedRow());

  // And from the Archive list to its list.
  CRemoteLogPanel* arch = LogPanel(*w, 6);
  arch->SelectRow(0);
  ASSERT_TRUE(arch->DetailsButton()->IsButtonEnabled());
  arch->OnLogDetails();
  ASSERT_EQ(int(LogDetailView::kList), w->Panels().TemplateShown());
  dynamic_cast<CLogDetailDlg*>(w->Panels().Panel())->OnPrev();
  ASSERT_EQ(kPanelArchiveLog, w->Panels().TemplateShown());
  EXPECT_EQ(0, dynamic_cast<CRemoteLogPanel*>(w->Panels().Panel())->SelectedRow());
}

TEST_F(LogE2E, PlayFromAnEventEntryStartsPlaybackAndTheWindowReopensOnTheEventList) {
  Login();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }));
  auto w = Open();
  ASSERT_NE(nullptr, AllLog(*w));
  CRemoteLogPanel* ev = LogPanel(*w, 5);
  ASSERT_NE(nullptr, ev);
  int row = -1;
  // The first Event row whose Play button is enabled is the one played.
  for (int r = 0; r < ev->Model().RowCount() && row < 0; ++r) {
    ev->SelectRow(r);
    if (ev->PlayButton()->IsButtonEnabled()) row = r;
  }
  ASSERT_GE(row, 0);
  const RemoteLogRecord rec = *ev->Model().RowLogRecord(row);
  const int events = ev->Model().RowCount();
  // A record the Event list does not qualify leaves Play disabled.
  for (int r = 0; r < ev->Model().RowCount(); ++r) {
    ev->SelectRow(r);
    EXPECT_EQ(LogEventPlayable(*ev->Model().RowLogRecord(r), false), ev->PlayButton()->IsButtonEnabled()) << r;
  }
  ev->SelectRow(row);
  ev->OnLogPlay();
  EXPECT_FALSE(w->isVisible()) << "Play closes the window";
  // The Play body is 24 bytes: camera information at offset 0, log time at offset 16, every other
  // byte zero.
  ASSERT_TRUE(Pump([&] { return Count(PLAY_ON_REQ) == 1; }));
  const auto body = m_sim.MessagesOf(PLAY_ON_REQ)[0].payload;
  ASSERT_EQ(24u, body.size());
  EXPECT_EQ(rec.CamInfo(), GetBE32(body.data()));
  EXPECT_EQ(rec.LogTime(), GetBE32(body.data() + 16));
  for (size_t i = 4; i < 24; ++i)
    if (i < 16 || i >= 20) EXPECT_EQ(0, body[i]) << i;
  // The wait here is 60000 ms rather than Pump's usual limit.
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsRemotePlayOn(); }, 60000)) << "playback starts";
  const RemotePlayState rp = dlg->Connection()->Search().PlayState();
  EXPECT_TRUE(rp.Active() && rp.fromLog);
  // The play state records that it came from the log, with origin 1.
  EXPECT_EQ(1, rp.logOrigin);
  w.reset();

  // Reopening lands on the Log strip's Event list rebuilt from the connection's copy, so no new
  // log request goes out and the row count matches.
  auto again = Open();
  EXPECT_EQ(SearchTab::kLog, again->Tabs().ShownTab());
  ASSERT_EQ(kPanelEventLog, again->Panels().TemplateShown()) << "the Event list, from the connection's copy";
  EXPECT_EQ(1u, Count(LOG_INFO_REQ));
  auto* ev2 = dynamic_cast<CRemoteLogPanel*>(again->Panels().Panel());
  EXPECT_EQ(events, ev2->Model().RowCount());
  Shot(*again, "log-event.png");
}

TEST_F(LogE2E, PrintingTheListToAFileAndTheReportsOfFailure) {
  // Skipped when pdfinfo is missing, since the PDF is checked with it.
  if (testutil::RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) < 0) GTEST_SKIP() << "no pdfinfo";
  Login();
  auto w = Open();
  CRemoteLogPanel* all = AllLog(*w);
  ASSERT_NE(nullptr, all);
  const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("all.pdf"));
  // The source hands out a high-resolution printer writing a PDF into the fixture's directory.
  w->Log().SetPrinterSource([&] {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    return p;
  });
  std::vector<LogPrintResult> reports;
  // Each print result is collected; a good print reports nothing.
  w->Log().SetPrintReporter([&](LogPrintResult r) { reports.push_back(r); });
  all->PrintButton()->click();
  EXPECT_TRUE(reports.empty());
  const QString out = testutil::ToolText(QStringLiteral("pdfinfo"), {pdf});
  // 33 rows to a page, rounded up: 40 rows give (40 + 32) / 33 = 2 pages.
  const int pages = (all->Model().RowCount() + 32) / 33;
  EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Remote Log All"))) << out.toStdString();
  const QString words =
      testutil::ToolText(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  const LogRow first = all->Model().RowTexts(0);
  EXPECT_TRUE(words.contains(QStringLiteral("All Log"))) << words.toStdString();
  EXPECT_TRUE(words.contains(first[0])) << words.toStdString();
  EXPECT_TRUE(words.contains(first[1])) << words.toStdString();
  // pdftotext closes up the footer's blanks.
  QString packed = words;
  packed.remove(QLatin1Char(' '));
  // With blanks stripped, the last page's footer reads -2/2- for two pages.
  EXPECT_TRUE(packed.contains(QStringLiteral("-%1/%1-").arg(pages))) << words.toStdString();

  // No printer: a report of its own, no silence.
  w->Log().SetPrinterSource([] { return std::unique_ptr<QPrinter>(); });
  all->PrintButton()->click();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(LogPrintResult::kNoPrinter, reports[0]);
}

TEST_F(LogE2E, IntervalSearchOpensTheEventListOfEitherStrip) {
  Login();
  auto w = Open();
  // Strip button 1 opens the interval page under both Search and Backup; each leads to its own
  // event panel.
  for (SearchTab tab : {SearchTab::kSearch, SearchTab::kBackup}) {
    SCOPED_TRACE(int(tab));
    if (tab == SearchTab::kBackup) w->Tabs().OnBackupTab();
    w->Tabs().Strip()->Press(1);
    ASSERT_EQ(kPanelEventInterval, w->Panels().TemplateShown());
    EXPECT_FALSE(w->Busy()) << "the page clears busy";
    auto* page = dynamic_cast<CEventIntervalDlg*>(w->Panels().Panel());
    ASSERT_NE(nullptr, page);
    // The whole archive: from 1 January 2000 to today's end.
    page->OnListSelected(0, 0);
    page->OnListSelected(1, 0);
    page->OnListSelected(2, 0);
    EXPECT_EQ(2000, page->Model().Start().year);
    Shot(*w, "interval.png");
    const size_t before = Count(INTERVAL_INFO_REQ);
    // The expected body comes from the page's model before searching, then is compared with the
    // bytes the recorder got.
    const auto want = EncodeSearchRangeBody(page->Model().BuildIntervalBody());
    page->OnSearch();
    EXPECT_TRUE(w->Busy());
    page->OnSearch();  // nothing while busy
    ASSERT_TRUE(WaitPanel(*w, tab == SearchTab::kSearch ? kPanelEvent : kPanelBackupEvent));
    const auto sent = m_sim.MessagesOf(INTERVAL_INFO_REQ);
    // Exactly one more interval request, so the second OnSearch sent nothing.
    ASSERT_EQ(before + 1, sent.size());
    const auto& body = sent.back().payload;
    ASSERT_EQ(24u, body.size());
    // The sent body must begin with these eight bytes as well as equal the encoded range.
    const uint8_t head[8] = {0x00, 0x00, 0xFF, 0xFF, 0x3F, 0, 0, 0};
    EXPECT_TRUE(std::equal(head, head + 8, body.begin()));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), body.begin()));
    EXPECT_GT(w->Tables().DayTable().size(), 0u) << "the recorder's events";
  }
}

TEST_F(LogE2E, StatusOfSixteenAndTwentyEightBytesAndAShortOne) {
  Login();
  // The reply carries extra disks or not; either way it must parse and fill the panel with
  // BuildStatusRows's rows.
  for (bool extra : {true, false}) {
    SCOPED_TRACE(extra);
    {
      std::lock_guard<std::mutex> g(archive.lock());
      archive.script().statusExtraDisks = extra;
    }
    auto w = Open();
    w->Tabs().OnInfoTab();
    // The Info strip opens on System Info; its button 1 fetches status.
    ASSERT_EQ(kPanelSystemInfo, w->Panels().TemplateShown()) << "System Info first";
    w->Tabs().Strip()->Press(1);
    ASSERT_TRUE(WaitPanel(*w, kPanelStatusInfo));
    auto* st = dynamic_cast<CStatusInfoDlg*>(w->Panels().Panel());
    ASSERT_NE(nullptr, st);
    const auto bytes = sim::SimStatusReply(extra);
    const auto info = ParseStatusInfo(bytes.data(), bytes.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(extra, st->Status().extraDisks);
    EXPECT_EQ(BuildStatusRows(*info, 16, Res()), st->Rows());
    const QAbstractItemModel* m = st->View()->model();
    ASSERT_EQ(int(st->Rows().size()), m->rowCount());
    EXPECT_EQ(st->Rows()[0][1], m->index(0, 1).data().toString());
    Shot(*w, extra ? "status-28.png" : "status-16.png");
  }
  // Under 16 bytes: no panel, the window free again, a report.
  {
    std::lock_guard<std::mutex> g(archive.lock());
    archive.script().statusReply = std::vector<uint8_t>(12, 1);
  }
  // The closed-box count before opening, so the no-data report shows as an increase.
  const int boxes = m_boxesClosed;
  auto w = Open();
  w->Tabs().OnInfoTab();
  w->Tabs().Strip()->Press(1);
  ASSERT_TRUE(Pump([&] { return !w->Busy(); }));
  EXPECT_NE(kPanelStatusInfo, w->Panels().TemplateShown());
  EXPECT_TRUE(Pump([&] { return m_boxesClosed > boxes; })) << "the no-data report";
}

TEST_F(LogE2E, SystemInformationFromTheLoginAndTheHello) {
  Login();
  auto w = Open();
  w->Tabs().OnInfoTab();
  ASSERT_EQ(kPanelSystemInfo, w->Panels().TemplateShown());
  auto* sys = dynamic_cast<CSystemInfoDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, sys);
  // Expected rows come from the connection's own system facts, rendered by BuildSystemRows.
  const SystemInfoSource src = dlg->Connection()->Facts().SystemInfo();
  EXPECT_EQ("127.0.0.1", src.address);
  EXPECT_EQ(BuildSystemRows(&src, Res()), sys->Rows());
  ASSERT_GE(sys->Rows().size(), 10u);
  // Row 0 holds the address, row 1 the simulator's port, row 3 the hardware address, and row 5's
  // third column the main firmware's name.
  EXPECT_EQ(QStringLiteral("127.0.0.1"), sys->Rows()[0][1]);
  EXPECT_EQ(QString::number(m_sim.Port()), sys->Rows()[1][1]);
  EXPECT_EQ(QStringLiteral("00:1B:7C:10:20:30"), sys->Rows()[3][1]);
  EXPECT_EQ(QString::fromLatin1(sim::kSimModelText), sys->Rows()[5][2]) << "the main firmware's name";
  Shot(*w, "system-info.png");
}

}  // namespace
