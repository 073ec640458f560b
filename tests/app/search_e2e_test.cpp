// The remote search window end to end: the main window logs in to the
// simulated recorder, whose archive is made from a fixed seed up to the PC's
// date; the test opens the search window as RSearch does and works its
// strips and panels as an operator would, checking what the recorder is
// asked for and what the panels show against the archive.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <bit>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "archive_sim.h"
#include "app/mainlocal.h"
#include "net/screennet.h"
#include "pump.h"
#include "app/mainconnection.h"
#include "recorderfixture.h"
#include "search/downloadviews.h"
#include "net/requests.h"
#include "search/searchpanels.h"
#include "search/searchtables.h"
#include "search/searchtabs.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "util/bytes.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

using testutil::Pump;

// Fixture for every test here: the simulated recorder is given the archive, the main window logs
// in to it, and each test then opens its own search window with Open(). The archive member is
// built when the fixture is constructed, before SetUp runs, so archive.Install can hand it to the
// simulator ahead of the login.
class SearchE2E : public test::RecorderFixture {
 protected:
  // The order matters: the resource pack is loaded before any window needs its texts and pictures,
  // and the archive is installed before LogIn so the recorder answers from it from the first
  // request on.
  void SetUp() override {
    RecorderFixture::SetUp();
    LoadResourcePack();
    archive.Install(m_sim);
    LogIn();
    // The ASSERT stops the test in SetUp when Pump gives up without seeing a connection whose
    // session is logged in.
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLoggedIn(); }));
  }
  // Builds the window from the main window's links and calls OnInitDialog before show, so the
  // first panel is in place by the time the window is visible.
  std::unique_ptr<CRemoteSearchDlg> Open() {
    auto w = std::make_unique<CRemoteSearchDlg>(test::SearchWindowLinks(*dlg), 255);
    w->OnInitDialog();
    w->show();
    return w;
  }
  // Both conditions are needed: the template can already be shown while a request is still
  // outstanding, and a test that went on then would race the reply.
  bool WaitPanel(CRemoteSearchDlg& w, int templateId) {
    return Pump([&] { return w.Panels().TemplateShown() == templateId && !w.Busy(); });
  }
  // Opens the calendar from the Search strip.
  CRemoteCalendarDlg* Calendar(CRemoteSearchDlg& w) {
    // The third button of the Search strip asks the recorder for the month table. Gives nullptr
    // when the calendar never appears or the panel shown is not a calendar.
    w.Tabs().Strip()->Press(2);
    if (!WaitPanel(w, kPanelCalendar)) return nullptr;
    return dynamic_cast<CRemoteCalendarDlg*>(w.Panels().Panel());
  }
  // Saves a picture of the widget only when VIDARC_SCREENSHOT_DIR is set and not empty, creating
  // that directory first; otherwise it does nothing.
  void Shot(QWidget& w, const char* name) {
    if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
  }
  // Counts the messages with this command that the simulator has received so far.
  size_t Count(uint16_t command) { return m_sim.MessagesOf(command).size(); }
  bool OnDialog(QDialog* d) override {
    // A box is read, then closed.
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      std::vector<QString> lines;
      // At most the first three lines of a box are kept, and never more than m_nLines, so
      // boxes.back() may be empty for a box with no text.
      for (int i = 0; i < box->m_nLines && i < 3; ++i) lines.push_back(box->m_szText[size_t(i)]);
      boxes.push_back(lines);
    }
    // Dialogs other than CSkinMessageDlg are not recorded, and every dialog gets false here.
    return false;
  }
  // Opens the event list of the strip shown, asking the recorder for the
  // events of every channel.
  CSkinPanel* Events(CRemoteSearchDlg& w, int panel) {
    // The second strip button shows the first event page; the request for the events is then sent
    // through the window's own request sender, naming EVENT_INFO_ACK as the reply it waits for.
    w.Tabs().Strip()->Press(1);
    SearchRangeBody range;
    // 0xFFFF sets the bits of all 16 channels; the rest of the range keeps its defaults.
    range.channelMask = 0xFFFF;
    const auto body = EncodeSearchRangeBody(range);
    if (!w.Requests().SendRequest(INTERVAL_INFO_REQ, body.data(), body.size(), EVENT_INFO_ACK)) return nullptr;
    if (!WaitPanel(w, panel)) return nullptr;
    return w.Panels().Panel();
  }

  // boxes gathers the text of each message box in the order the boxes appear; tests clear it
  // between steps.
  sim::CArchive archive{sim::TodaysArchive(7)};
  std::vector<std::vector<QString>> boxes;
};

TEST_F(SearchE2E, CalendarShowsTheRecordedDaysAndTheTimeLineTheRecordedHours) {
  auto w = Open();
  ASSERT_EQ(SearchTab::kSearch, w->Tabs().ShownTab());
  // ShownTab is checked first, so the panel check below is made on the Search strip.
  EXPECT_EQ(kPanelDateTime, w->Panels().TemplateShown()) << "no playback: the go-to panel first";
  CRemoteCalendarDlg* cal = Calendar(*w);
  ASSERT_NE(nullptr, cal);
  const auto month = m_sim.MessagesOf(PLAY_INFO_MONTH_REQ);
  // Opening the calendar sends exactly one month request, and that request carries no payload.
  ASSERT_EQ(1u, month.size());
  EXPECT_TRUE(month[0].payload.empty());
  const sim::ArchiveOptions& o = archive.options();
  const CalendarModel& m = cal->Model();
  EXPECT_EQ(o.year, m.ShownYear());
  // The model's month is zero-based and the archive's one-based: archive month 3 is shown month 2.
  EXPECT_EQ(o.month - 1, m.ShownMonth()) << "the last month with recordings";
  int marked = -1;
  // Day index j is zero-based, so day j is the archive's day j + 1. marked ends as the last marked
  // day of the month, the day clicked below.
  for (int j = 0; j < GetDaysInMonth(m.ShownYear(), m.ShownMonth()); ++j) {
    EXPECT_EQ(archive.DayFlagged(o.year, o.month, j + 1), m.Day(j).marked) << j;
    EXPECT_EQ(m.Day(j).marked, cal->DayButton(j)->m_bActive == 1) << j;
    if (m.Day(j).marked) marked = j;
  }
  ASSERT_GE(marked, 0);
  Shot(*w, "search-calendar.png");

  cal->ClickDay(marked);
  // Busy is checked straight after the click, before any pumping, so the reply cannot have arrived
  // yet.
  EXPECT_TRUE(w->Busy()) << "busy before the reply";
  ASSERT_TRUE(WaitPanel(*w, kPanelTimeLine));
  const auto day = m_sim.MessagesOf(PLAY_INFO_DAY_REQ);
  ASSERT_EQ(1u, day.size());
  // The day request is built from the shown (zero-based) month and the zero-based day index.
  const auto body = MakeDayRequestBody(o.year, o.month - 1, marked);
  EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), day[0].payload);

  auto* tl = dynamic_cast<CRemoteTimeLineDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, tl);
  const auto records = archive.DayRecords(o.year, o.month, marked + 1);
  // One source per record of the day.
  EXPECT_EQ(records.size(), tl->Sources().size());
  // Every recorded stretch shows as a bar in its channel's row, at its
  // middle time of day.
  const QImage shot = tl->grab().toImage();
  const uint32_t dayStart = sim::ArchiveTime(o.year, o.month, marked + 1);
  // Each channel has an equal band of the chart's height, and the probe below hits the middle of a
  // band.
  const int rowH = (kChartBottom - kChartTop) / kChartRows;
  int checked = 0, typed = 0;
  for (const auto& r : records) {
    // Only records wholly inside the day and at least 1200 seconds long are probed, four
    // 300-second columns, so a bar is wide enough to land under the middle pixel.
    if (r.start < dayStart || r.end >= dayStart + 86400 || r.end - r.start < 1200) continue;
    // A record's channel is the lowest set bit of its mask: mask 0x4 gives channel index 2,
    // reported as channel 3.
    const int channel = std::countr_zero(r.channelMask);
    // One pixel per 300 seconds of the day: a record from 36000 to 37800 seconds after midnight
    // has its middle at 36900, so x is kChartLeft + 123.
    const int x = kChartLeft + int((r.start + r.end) / 2 - dayStart) / 300;
    const int y = kChartTop + channel * rowH + rowH / 2;
    // The probed pixel must not be the colour 0x202020, which the test takes as the empty chart.
    EXPECT_NE(QColor(0x20, 0x20, 0x20), shot.pixelColor(x, y)) << "channel " << channel + 1 << " x " << x;
    // The bar is the marker picture of the record's highest type bit, where
    // no other record of the channel shares that pixel.
    int covering = 0;
    // The inner o is a record and hides the outer options within this loop. A record covers the
    // pixel when it starts before the column's end and its end plus 300 seconds reaches the
    // column's start.
    for (const auto& o : records)
      if ((o.channelMask & r.channelMask) && o.start < dayStart + uint32_t(x - kChartLeft + 1) * 300 &&
          o.end + 300 >= dayStart + uint32_t(x - kChartLeft) * 300)
        ++covering;
    if (covering == 1 && r.typeBits != 0) {
      // Of the low six type bits the highest counts: type bits 0x05 give 2, and the marker picture
      // is resource 1763 + 2.
      const int highest = 31 - std::countl_zero(uint32_t(r.typeBits & 0x3F));
      EXPECT_EQ(ResImage(1763 + uint32_t(highest)).pixelColor(0, 0), shot.pixelColor(x, y))
          << "channel " << channel + 1 << " type bits " << int(r.typeBits);
      ++typed;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // Both counts must be above zero, so the archive has to give at least one probed bar whose type
  // colour is checked.
  EXPECT_GT(typed, 0);
  // Under the chart the legend: each record type's swatch, and its name in
  // a tooltip over it.
  for (int k = 0; k < 6; ++k) {
    const LegendSwatch sw = LegendRect(k);
    EXPECT_EQ(ResImage(1704 + uint32_t(k)).pixelColor(18, 4), shot.pixelColor(sw.x + 18, sw.y + 4)) << k;
    const QPoint at(sw.x + 10, sw.y + 4);
    // The tooltip is asked for the way the platform asks for it, by sending a ToolTip help event
    // at a point inside the swatch.
    QHelpEvent help(QEvent::ToolTip, at, tl->mapToGlobal(at));
    QApplication::sendEvent(tl, &help);
    // The tooltip text of swatch k is resource text texts[k]; the order here follows the swatch
    // order.
    const uint32_t texts[6] = {5208, 5130, 5131, 5209, 5132, 5210};
    EXPECT_EQ(ResText(texts[k]), QToolTip::text()) << k;
  }
  // (200, 200) lies on the chart, away from the legend.
  QHelpEvent off(QEvent::ToolTip, QPoint(200, 200), tl->mapToGlobal(QPoint(200, 200)));
  QApplication::sendEvent(tl, &off);
  // Off the legend the tooltip goes (after the platform's short fade).
  EXPECT_TRUE(Pump([] { return !QToolTip::isVisible(); })) << "no tooltip over the chart";
  Shot(*w, "search-timeline.png");

  // Prev goes back to the month the window already has, without asking the
  // recorder again.
  auto* prev = test::Control<CSkinTextButton>(tl, 483);
  ASSERT_NE(nullptr, prev);
  QTest::mouseClick(prev, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(WaitPanel(*w, kPanelCalendar));
  // The count stays at one: going back reuses the month table the window holds.
  EXPECT_EQ(1u, Count(PLAY_INFO_MONTH_REQ));
  auto* back = dynamic_cast<CRemoteCalendarDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(o.month - 1, back->Model().ShownMonth());
  EXPECT_TRUE(back->Model().Day(marked).marked);
}

TEST_F(SearchE2E, EmptyAndRefusedMonthsLeaveTheWindowUsable) {
  auto w = Open();
  {
    // Every script change in this file is made under archive.lock().
    std::lock_guard<std::mutex> g(archive.lock());
    // With the month request in empty, the simulator answers it with no records.
    archive.script().empty.insert(PLAY_INFO_MONTH_REQ);
  }
  CRemoteCalendarDlg* cal = Calendar(*w);
  ASSERT_NE(nullptr, cal) << "an empty month opens the calendar with nothing";
  EXPECT_TRUE(cal->Model().NoRecordings());
  // ... and says so in the status box of a search that found nothing.
  ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
  ASSERT_FALSE(boxes.back().empty());
  // The first line of the last box must be text 5069.
  EXPECT_EQ(ResText(5069), boxes.back()[0]);
  boxes.clear();
  // A refusal: busy ends, no panel, a report.
  w->Tabs().Strip()->Press(0);
  {
    std::lock_guard<std::mutex> g(archive.lock());
    archive.script().empty.clear();
    // Reason 1 is a refusal that ends busy and leaves no panel, template 0.
    archive.script().refuse[PLAY_INFO_MONTH_REQ] = 1;
  }
  w->Tabs().Strip()->Press(2);
  ASSERT_TRUE(Pump([&] { return !w->Busy(); }));
  EXPECT_EQ(0, w->Panels().TemplateShown());
  // Reason 83 opens the calendar empty.
  {
    std::lock_guard<std::mutex> g(archive.lock());
    // A refusal with reason 83 still opens the calendar, as an empty one.
    archive.script().refuse[PLAY_INFO_MONTH_REQ] = 83;
  }
  w->Tabs().Strip()->Press(2);
  ASSERT_TRUE(WaitPanel(*w, kPanelCalendar));
  // A partial record after the records is ignored.
  {
    std::lock_guard<std::mutex> g(archive.lock());
    archive.script().refuse.clear();
    // partialBytes adds 100 bytes after the whole records of the month reply.
    archive.script().partialBytes = 100;
  }
  w->Tabs().Strip()->Press(0);
  cal = Calendar(*w);
  ASSERT_NE(nullptr, cal);
  EXPECT_EQ(archive.options().year, cal->Model().ShownYear());
  // Month records are 376 bytes each and the integer division drops any remainder: a 1128-byte
  // reply holds 3 records.
  EXPECT_EQ(w->Tables().MonthTable().size(), archive.MonthReply().size() / 376);
}

TEST_F(SearchE2E, ATabDoesNothingWhileARequestIsOutstandingAndCancelEndsIt) {
  {
    std::lock_guard<std::mutex> g(archive.lock());
    // silent keeps the month request unanswered, so the window stays busy for the rest of the
    // test.
    archive.script().silent.insert(PLAY_INFO_MONTH_REQ);
  }
  auto w = Open();
  w->Tabs().Strip()->Press(2);
  EXPECT_TRUE(w->Busy());
  // While busy the Log tab is ignored and the Search strip stays shown.
  w->Tabs().OnLogTab();
  EXPECT_EQ(SearchTab::kSearch, w->Tabs().ShownTab());
  // The mask is changed while the request is outstanding; after the window is gone it must be
  // found on the player's request.
  w->Recorder().SetChannelMask(0x5);
  w->OnCancelButton();
  EXPECT_FALSE(w->isVisible());
  // Cancel hides the window at once and sends one CAPA_CAL_CANCEL to the recorder.
  ASSERT_TRUE(Pump([&] { return Count(CAPA_CAL_CANCEL) == 1; }));
  // Destroying the window is what the mask check below is about: the mask has to outlive it.
  w.reset();
  EXPECT_EQ(0x5u, dlg->Connection()->Player().Request().SearchChannelMask()) << "the mask is kept on closing";
}

TEST_F(SearchE2E, OnlyTheAwaitedReplyCounts) {
  {
    std::lock_guard<std::mutex> g(archive.lock());
    archive.script().silent.insert(PLAY_INFO_MONTH_REQ);
  }
  auto w = Open();
  w->Tabs().Strip()->Press(2);
  ASSERT_TRUE(w->Busy());
  // Replies nobody asked for: a day table, the system record, a refusal of
  // another request.
  m_sim.SendMessage(PLAY_INFO_DAY_ACK, std::vector<uint8_t>(48, 1), 0, true);
  m_sim.SendMessage(SYSTEM_INFO_ACK, std::vector<uint8_t>(16, 2), 0, true);
  m_sim.SendReason(EVENT_INFO_NACK, 1);
  m_sim.SendMessage(PLAY_INFO_MONTH_ACK, archive.MonthReply(), 0, true);
  ASSERT_TRUE(WaitPanel(*w, kPanelCalendar));
  // The day table stays empty, so the stray day reply was not stored.
  EXPECT_TRUE(w->Tables().DayTable().empty()) << "the stray day table was not taken";
  // A late month reply after the calendar opened changes nothing.
  auto* cal = w->Panels().Panel();
  m_sim.SendMessage(PLAY_INFO_MONTH_ACK, {}, 0, true);
  // An empty MonthCopy shows the late reply reached the connection; processEvents then runs
  // anything queued from it before the checks.
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Search().MonthCopy().empty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(cal, w->Panels().Panel());
  // The month table still has the size of the first reply.
  EXPECT_EQ(archive.MonthReply().size() / 376, w->Tables().MonthTable().size());
}

TEST_F(SearchE2E, RefusedLogOrStatusClosesTheWindow) {
  // Each refusal gets its own window; the log one is refused on the Log tab, the status one from
  // the second button of the Info strip.
  for (uint16_t request : {LOG_INFO_REQ, STATUS_INFO_REQ}) {
    {
      std::lock_guard<std::mutex> g(archive.lock());
      archive.script().refuse[request] = 1;
    }
    auto w = Open();
    if (request == LOG_INFO_REQ)
      w->Tabs().OnLogTab();
    else {
      w->Tabs().OnInfoTab();
      w->Tabs().Strip()->Press(1);
    }
    ASSERT_TRUE(Pump([&] { return !w->isVisible(); })) << request;
  }
}

TEST_F(SearchE2E, PlayFromTheTimeLineOnTheChosenChannelsAndReopenWithoutARequest) {
  auto w = Open();
  // The fourth strip button shows the channel panel without a request.
  w->Tabs().Strip()->Press(3);
  ASSERT_EQ(kPanelChannel, w->Panels().TemplateShown());
  auto* ch = dynamic_cast<CRemoteChannelSelectDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, ch);
  // Switching off rows 1 to 15 leaves row 0 only, so the mask is 0x1.
  for (int r = 1; r < 16; ++r) ch->Off(r);
  EXPECT_EQ(0x1u, w->Recorder().ChannelMask());
  Shot(*w, "search-channels.png");
  CRemoteCalendarDlg* cal = Calendar(*w);
  ASSERT_NE(nullptr, cal);
  int marked = -1;
  // All 31 indexes are read; marked is the last marked day, and it must be one, as ClickDay takes
  // it without a check.
  for (int j = 0; j < 31; ++j)
    if (cal->Model().Day(j).marked) marked = j;
  cal->ClickDay(marked);
  ASSERT_TRUE(WaitPanel(*w, kPanelTimeLine));
  auto* tl = dynamic_cast<CRemoteTimeLineDlg*>(w->Panels().Panel());
  // Picks 10:30:15 on the time line; Play then starts from there.
  tl->Model().OnTimeSelected(1, 10, 30, 15);
  tl->Play();
  EXPECT_FALSE(w->isVisible()) << "Play closes the window";
  ASSERT_TRUE(Pump([&] { return Count(PLAY_ON_REQ) == 1; }));
  const auto play = m_sim.MessagesOf(PLAY_ON_REQ)[0].payload;
  // The play request is 24 bytes: bytes 0 to 3 are the channel mask big-endian, byte 4 the type
  // bits, bytes 16 to 19 the start time and 20 to 23 the end time.
  ASSERT_EQ(24u, play.size());
  const sim::ArchiveOptions& o = archive.options();
  EXPECT_EQ(0x1u, GetBE32(play.data()));
  // From the time line the type byte is 0, while the go-to panel sends 63.
  EXPECT_EQ(0, play[4]);
  EXPECT_EQ(sim::ArchiveTime(o.year, o.month, marked + 1, 10, 30, 15), GetBE32(play.data() + 16));
  // An end of zero is the open end.
  EXPECT_EQ(0u, GetBE32(play.data() + 20));
  w.reset();

  // Reopened during that playback: the time line of the played day, no
  // request.
  const size_t months = Count(PLAY_INFO_MONTH_REQ), days = Count(PLAY_INFO_DAY_REQ);
  auto again = Open();
  ASSERT_EQ(kPanelTimeLine, again->Panels().TemplateShown());
  auto* tl2 = dynamic_cast<CRemoteTimeLineDlg*>(again->Panels().Panel());
  // The cursor is in seconds of the day: 10 * 3600 + 30 * 60 + 15 = 37815.
  EXPECT_EQ(10 * 3600 + 30 * 60 + 15, tl2->Model().Cursor());
  EXPECT_EQ(marked, tl2->Model().Day());
  EXPECT_EQ(0x1u, again->Recorder().ChannelMask());
  EXPECT_EQ(archive.DayRecords(o.year, o.month, marked + 1).size(), again->Tables().DayTable().size())
      << "the saved day table";
  EXPECT_EQ(months, Count(PLAY_INFO_MONTH_REQ));
  EXPECT_EQ(days, Count(PLAY_INFO_DAY_REQ));
}

TEST_F(SearchE2E, PlayFromGoToAsksForEveryTypeWithAnOpenEnd) {
  auto w = Open();
  // Channels 1 and 3 on the channel panel.
  w->Tabs().Strip()->Press(3);
  auto* ch = dynamic_cast<CRemoteChannelSelectDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, ch);
  for (int r = 0; r < 16; ++r)
    if (r != 0 && r != 2) ch->Off(r);
  ASSERT_EQ(0x5u, w->Recorder().ChannelMask());
  w->Tabs().Strip()->Press(0);
  auto* go = dynamic_cast<CRemoteDateTimeDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, go);
  // The year list starts at kFirstYear, so 2030 - kFirstYear is the index of year 2030.
  go->OnListSelected(0, 2030 - kFirstYear);  // the year field comes first
  go->OnTimeSelected(0, 7, 8, 9);
  Shot(*w, "search-goto.png");
  const GoToDateModel& m = go->Model();
  // The model's month and day are zero-based, as the tm fields below show: tm_mon takes the month
  // as it is and tm_mday the day plus one.
  DateTimeFields f{m.Year(), m.Month(), m.Day(), 7, 8, 9};
  go->Play();
  ASSERT_TRUE(Pump([&] { return Count(PLAY_ON_REQ) == 1; }));
  const auto play = m_sim.MessagesOf(PLAY_ON_REQ)[0].payload;
  ASSERT_EQ(24u, play.size());
  EXPECT_EQ(0x5u, GetBE32(play.data()));
  // 63 sets the six low type bits, the same six types the time line's legend shows.
  EXPECT_EQ(63, play[4]);
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month;
  tm.tm_mday = f.day + 1;
  tm.tm_hour = 7;
  tm.tm_min = 8;
  tm.tm_sec = 9;
  // timegm reads the fields as UTC, so the start time is compared with no local offset.
  EXPECT_EQ(uint32_t(timegm(&tm)), GetBE32(play.data() + 16));
  EXPECT_EQ(0u, GetBE32(play.data() + 20));
  w.reset();

  // Reopened during that playback: the go-to panel and its channels, no
  // request.
  auto asked = [&] {
    return Count(PLAY_INFO_MONTH_REQ) + Count(PLAY_INFO_DAY_REQ) + Count(INTERVAL_INFO_REQ) + Count(PLAY_ON_REQ);
  };
  const size_t before = asked();
  auto again = Open();
  EXPECT_EQ(kPanelDateTime, again->Panels().TemplateShown());
  EXPECT_EQ(0x5u, again->Recorder().ChannelMask());
  EXPECT_FALSE(again->Busy());
  // processEvents lets anything the new window queued run before the counts are compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(before, asked());
}

// Close and Cancel during a remote playback keep the panel it came from
// for the next window; a Close while live forgets it.
TEST_F(SearchE2E, CloseAndCancelDuringPlaybackKeepItsPanel) {
  auto w = Open();
  CRemoteCalendarDlg* cal = Calendar(*w);
  ASSERT_NE(nullptr, cal);
  int marked = -1;
  for (int j = 0; j < 31; ++j)
    if (cal->Model().Day(j).marked) marked = j;
  cal->ClickDay(marked);
  ASSERT_TRUE(WaitPanel(*w, kPanelTimeLine));
  dynamic_cast<CRemoteTimeLineDlg*>(w->Panels().Panel())->Play();
  // The window is destroyed only once the session reports remote playback on, so the next window
  // opens during that playback.
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsRemotePlayOn(); }));
  w.reset();

  auto again = Open();
  ASSERT_EQ(kPanelTimeLine, again->Panels().TemplateShown());
  // Close hides the window without a request.
  again->OnClose();
  EXPECT_FALSE(again->isVisible());
  again.reset();
  again = Open();
  ASSERT_EQ(kPanelTimeLine, again->Panels().TemplateShown()) << "kept by Close";
  again->OnCancelButton();
  // Cancel, unlike Close, sends one CAPA_CAL_CANCEL.
  ASSERT_TRUE(Pump([&] { return Count(CAPA_CAL_CANCEL) == 1; }));
  again.reset();
  again = Open();
  ASSERT_EQ(kPanelTimeLine, again->Panels().TemplateShown()) << "kept by Cancel";
  again.reset();

  // Back to live: a Close forgets the playback's panel.
  dlg->Connection()->Player().Stop();
  ASSERT_TRUE(Pump([&] { return !dlg->Connection()->Session().IsRemotePlayOn(); }));
  again = Open();
  again->OnClose();
  again.reset();
  // A Close while live leaves the search's play state inactive, which is why the next window opens
  // on the go-to panel.
  EXPECT_FALSE(dlg->Connection()->Search().PlayState().Active());
  again = Open();
  EXPECT_EQ(kPanelDateTime, again->Panels().TemplateShown());
}

TEST_F(SearchE2E, EventsFromTheRecorderPlayWithTheirIds) {
  // Until the interval page exists the test asks for the events itself.
  auto w = Open();
  w->Tabs().Strip()->Press(1);
  // The second strip button shows the interval page, which does not ask for events and leaves busy
  // cleared.
  ASSERT_EQ(kPanelEventInterval, w->Panels().TemplateShown());
  EXPECT_FALSE(w->Busy()) << "the interval page clears busy";
  SearchRangeBody range;
  range.channelMask = 0xFFFF;
  const auto body = EncodeSearchRangeBody(range);
  ASSERT_TRUE(w->Requests().SendRequest(INTERVAL_INFO_REQ, body.data(), body.size(), EVENT_INFO_ACK));
  ASSERT_TRUE(WaitPanel(*w, kPanelEvent));
  auto* ev = dynamic_cast<CRemoteEventDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, ev);
  const EventKind kind = ev->Model().ShownKind();
  ASSERT_GT(ev->Model().rowCount(), 0);
  Shot(*w, "search-events.png");
  ev->SelectRow(0);
  // FindPlayedEntry gives the entry of the selected row; a copy is kept before Play.
  const EventEntry* e = ev->Model().FindPlayedEntry();
  ASSERT_NE(nullptr, e);
  const EventEntry played = *e;
  ev->Play();
  // Whichever play request the window sends, exactly one must arrive.
  ASSERT_TRUE(Pump([&] { return Count(EVENT_PLAY_REQ) + Count(PLAY_ON_REQ) == 1; }));
  auto msgs = m_sim.MessagesOf(EVENT_PLAY_REQ);
  if (msgs.empty()) msgs = m_sim.MessagesOf(PLAY_ON_REQ);
  const auto& p = msgs[0].payload;
  ASSERT_EQ(24u, p.size());
  // The entry's two ids sit at bytes 8 to 11 and 12 to 15 of the 24-byte payload.
  EXPECT_TRUE(std::equal(played.eventId1.begin(), played.eventId1.end(), p.begin() + 8));
  EXPECT_TRUE(std::equal(played.eventId2.begin(), played.eventId2.end(), p.begin() + 12));
  w.reset();
  auto again = Open();
  ASSERT_EQ(kPanelEvent, again->Panels().TemplateShown()) << "reopened on the event list";
  // The reopened list shows the kind that was shown when Play was pressed.
  EXPECT_EQ(kind, dynamic_cast<CRemoteEventDlg*>(again->Panels().Panel())->Model().ShownKind());
}

// The Alarm, Motion and Audio buttons of both event lists show the kind
// listed, from the opening (the first kind with events) on.
TEST_F(SearchE2E, TheEventListsKindButtonsShowTheListedKind) {
  auto w = Open();
  // The same checks run on the Search strip's event list and then on the Backup strip's.
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "download" : "search");
    if (backup) w->Tabs().OnBackupTab();
    CSkinPanel* panel = Events(*w, backup ? kPanelBackupEvent : kPanelEvent);
    ASSERT_NE(nullptr, panel);
    auto* remote = dynamic_cast<CRemoteEventDlg*>(panel);
    auto* download = dynamic_cast<CBackupEventDlg*>(panel);
    // Only one of the two casts succeeds; the lambdas read the panel of the type it has.
    const auto button = [&](int i) { return remote ? remote->KindButton(i) : download->KindButton(i); };
    const auto shown = [&] { return remote ? remote->Model().ShownKind() : download->Model().List().ShownKind(); };
    const auto count = [&](EventKind k) {
      return remote ? remote->Model().KindCount(k) : download->Model().List().KindCount(k);
    };
    int first = 0;
    while (first < 2 && count(kEventKinds[size_t(first)]) == 0) ++first;
    EXPECT_EQ(kEventKinds[size_t(first)], shown());
    // Only the button of the shown kind has state 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == first ? 1 : 0, button(i)->GetState()) << i;
    if (!backup) Shot(*w, "search-events-kinds.png");
    // The clicks are made in the order 2, 0, 1, so each one moves away from a different kind.
    for (int k : {2, 0, 1}) {
      QTest::mouseClick(button(k), Qt::LeftButton, {}, QPoint(10, 10));
      EXPECT_EQ(kEventKinds[size_t(k)], shown());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(i == k ? 1 : 0, button(i)->GetState()) << k << " " << i;
    }
  }
}

// Status Info while its request is awaited sends no second one.
TEST_F(SearchE2E, StatusInfoWaitsForTheAwaitedReply) {
  {
    std::lock_guard<std::mutex> g(archive.lock());
    // With the status request silent, the window stays busy after the first click.
    archive.script().silent.insert(STATUS_INFO_REQ);
  }
  auto w = Open();
  w->Tabs().OnInfoTab();
  ASSERT_EQ(SearchTab::kInfo, w->Tabs().ShownTab());
  auto* status = w->Tabs().Strip()->Button(1);
  ASSERT_NE(nullptr, status);
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(w->Busy());
  // The second click comes while the first request is still outstanding.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(Pump([&] { return Count(STATUS_INFO_REQ) >= 1; }));
  // The recorder has seen all the client sent once a later request arrives.
  w->OnCancelButton();
  ASSERT_TRUE(Pump([&] { return Count(CAPA_CAL_CANCEL) == 1; }));
  // The cancel's arrival shows all earlier messages have been received, so the one status request
  // here is final.
  EXPECT_EQ(1u, Count(STATUS_INFO_REQ));
}

// An A-B range belongs to the Backup strip: once the strip goes, the window
// backs up like any other.
TEST_F(SearchE2E, LeavingTheBackupStripForgetsTheABRange) {
  // The window is built by hand so m_byBackup and the A-B range are set before OnInitDialog reads
  // them.
  auto w = std::make_unique<CRemoteSearchDlg>(test::SearchWindowLinks(*dlg), 255);
  w->m_byBackup = 1;
  // The range is the hour after 01:00 of the archive day built from (2009, 3, 7), ten minutes
  // long.
  const uint32_t from = sim::ArchiveTime(2009, 3, 7) + 3600, to = from + 600;
  w->m_nFromTime = int32_t(from);
  w->m_nToTime = int32_t(to);
  w->OnInitDialog();
  w->show();
  ASSERT_EQ(SearchTab::kBackup, w->Tabs().ShownTab());
  // While the A-B range is held, the third button of the Backup strip is disabled.
  EXPECT_FALSE(w->Tabs().Strip()->Button(2)->IsButtonEnabled());
  auto* range = dynamic_cast<CBackupDateTimeDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, range);
  EXPECT_EQ(from, range->Model().Range().StartTime());
  w->Tabs().OnSearchTab();
  ASSERT_EQ(SearchTab::kSearch, w->Tabs().ShownTab());
  // Leaving the Backup strip clears m_byBackup.
  EXPECT_EQ(0, w->m_byBackup);
  w->Tabs().OnBackupTab();
  // Back on the strip with no range, the third button is enabled again.
  EXPECT_TRUE(w->Tabs().Strip()->Button(2)->IsButtonEnabled());
  range = dynamic_cast<CBackupDateTimeDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, range);
  EXPECT_NE(from, range->Model().Range().StartTime()) << "today's whole day again";
}

// The Archive list is offered by recorders above 1.1 only.
struct VersionCase {
  int major, minor;
  bool archive;
};
class SearchVersions : public SearchE2E, public ::testing::WithParamInterface<VersionCase> {
 protected:
  // RecorderFixture::SetUp is called directly instead of SearchE2E::SetUp, so the version fields
  // are changed before LogIn and the session that logs in is made with them; the remaining steps
  // are those of the base fixture.
  void SetUp() override {
    test::RecorderFixture::SetUp();
    m_sim.profile().hello.product_major_ver = uint8_t(GetParam().major);
    m_sim.profile().hello.product_minor_ver = uint8_t(GetParam().minor);
    LoadResourcePack();
    archive.Install(m_sim);
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLoggedIn(); }));
  }
};

TEST_P(SearchVersions, TheArchiveLogButtonFollowsTheRecordersVersion) {
  auto w = Open();
  w->Tabs().OnLogTab();
  ASSERT_EQ(SearchTab::kLog, w->Tabs().ShownTab());
  ASSERT_NE(nullptr, w->Tabs().Strip()->Button(6));
  // isVisibleTo the strip checks the button's own visibility, whether or not the window is on
  // screen.
  EXPECT_EQ(GetParam().archive, w->Tabs().Strip()->Button(6)->isVisibleTo(w->Tabs().Strip()))
      << GetParam().major << "." << GetParam().minor;
}

// Test names are built as major_minor, since a test name may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, SearchVersions,
                         ::testing::Values(VersionCase{1, 1, false}, VersionCase{1, 2, true},
                                           VersionCase{2, 0, true}),
                         [](const auto& i) {
                           return std::to_string(i.param.major) + "_" + std::to_string(i.param.minor);
                         });

// The date order of the local settings orders the dates of every panel:
// the go-to fields and their pick lists, the download range's fields and
// the event list's times.
TEST_F(SearchE2E, TheLocalDateOrderOrdersThePanelsDates) {
  // Today's date is read in local time, the date the labels show.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const int y = today.tm_year + 1900, m = today.tm_mon + 1, d = today.tm_mday;
  // Number of days in the current month, the length of the day list.
  const unsigned days = unsigned(
      std::chrono::year_month_day_last{std::chrono::year{y}, std::chrono::month_day_last{std::chrono::month{unsigned(m)}}}
          .day());
  char year[16], month[16], day[16];
  // Each label is the field followed by a dot, year in four digits and month and day in two.
  std::snprintf(year, sizeof year, "%04d.", y);
  std::snprintf(month, sizeof month, "%02d.", m);
  std::snprintf(day, sizeof day, "%02d.", d);
  struct Case {
    int format;
    std::array<std::string, 3> labels;
    int firstEntries, firstColumns;  // the first field's pick list
    const char* eventDate;           // order of the event list's date
  };
  // Per date order: the labels in order, the first field's pick list (its count of enabled entries
  // and its columns), and the date format of the event list.
  const Case cases[] = {
      {0, {year, month, day}, 38, 4, "%04d-%02d-%02d"},
      {1, {month, day, year}, 12, 1, "%02d-%02d-%04d"},
      {2, {day, month, year}, int(days), 4, "%02d-%02d-%04d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("date order " + std::to_string(c.format));
    // The date order is set in the local settings before Open, so each new window reads it.
    PartsOf(*dlg).LocalSetup().Settings().m_nDateFormat = c.format;
    auto w = Open();
    EXPECT_EQ(c.format, w->Recorder().DateFormat());
    auto* go = dynamic_cast<CRemoteDateTimeDlg*>(w->Panels().Panel());
    ASSERT_NE(nullptr, go);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.labels[size_t(i)], go->Model().LabelText(i)) << i;
    go->ClickDateLabel(0);
    ASSERT_NE(nullptr, w->Panels().ListPopup());
    EXPECT_EQ(c.firstColumns, w->Panels().ListPopup()->Columns());
    // The pick list's last enabled entry is at firstEntries - 1 and the one after is disabled.
    EXPECT_TRUE(w->Panels().ListPopup()->EntryEnabled(c.firstEntries - 1));
    EXPECT_FALSE(w->Panels().ListPopup()->EntryEnabled(c.firstEntries));
    if (c.format == 2) Shot(*w, "search-goto-day-month-year.png");
    // The popup is closed before the strip changes.
    w->ClosePopups();

    // Both ends of the download range, in the same order.
    w->Tabs().OnBackupTab();
    w->Tabs().Strip()->Press(0);
    auto* range = dynamic_cast<CBackupDateTimeDlg*>(w->Panels().Panel());
    ASSERT_NE(nullptr, range);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.labels[size_t(i)], range->Model().Range().DateLabel(i)) << i;
      // The start end's labels are at 0 to 2 and the end's at 4 to 6.
      EXPECT_EQ(c.labels[size_t(i)], range->Model().Range().DateLabel(4 + i)) << i;
    }
    if (c.format == 1) Shot(*w, "download-datetime-month-day-year.png");

    // The event list's start and end times.
    w->Tabs().OnSearchTab();
    w->Tabs().Strip()->Press(1);
    SearchRangeBody ask;
    ask.channelMask = 0xFFFF;
    const auto body = EncodeSearchRangeBody(ask);
    ASSERT_TRUE(w->Requests().SendRequest(INTERVAL_INFO_REQ, body.data(), body.size(), EVENT_INFO_ACK));
    ASSERT_TRUE(WaitPanel(*w, kPanelEvent));
    auto* ev = dynamic_cast<CRemoteEventDlg*>(w->Panels().Panel());
    ASSERT_NE(nullptr, ev);
    ASSERT_GT(ev->Model().rowCount(), 0);
    ev->SelectRow(0);
    const EventEntry* e = ev->Model().FindPlayedEntry();
    ASSERT_NE(nullptr, e);
    const std::time_t start = std::time_t(e->start);
    std::tm st{};
    // The event start is split in UTC with gmtime_r.
    gmtime_r(&start, &st);
    // Row c.format gives the date parts in that order: year first, month first or day first.
    const int parts[3][3] = {{st.tm_year + 1900, st.tm_mon + 1, st.tm_mday},
                             {st.tm_mon + 1, st.tm_mday, st.tm_year + 1900},
                             {st.tm_mday, st.tm_mon + 1, st.tm_year + 1900}};
    const int* p = parts[c.format];
    char want[40];
    std::snprintf(want, sizeof want, c.eventDate, p[0], p[1], p[2]);
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", st.tm_hour, st.tm_min, st.tm_sec);
    // The first column of row 0 is the date, a space, then the time.
    EXPECT_EQ(std::string(want) + time, ev->Model().data(ev->Model().index(0, 0)).toString().toStdString());
    if (c.format == 2) Shot(*w, "search-events-day-month-year.png");
  }
}

}  // namespace
