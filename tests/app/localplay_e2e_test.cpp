// Local playback of downloads from the simulated recorder through the real
// main window, as an operator drives it: the local search window opened
// with its button, File List, a row and Play clicked with the mouse, and
// the position slider held with the mouse. The player paces on a clock that
// moves only when the test lets it, so what it measures is the player's own
// pace, whatever the machine's load.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "app/maindownload.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "archive_sim.h"
#include "download_sim.h"
#include "app/mainskin.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "recordings/localplay.h"
#include "recordings/localsearch.h"
#include "recordings/recscan.h"
#include "search/download.h"
#include "search/localsearchdlg.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"
#include "util/calendar.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

// The player's clock, moved by the test alone: each Step takes it to the
// earliest tick a reader waits for (nothing moves while no reader waits),
// so the player never runs ahead of the window's event loop, and its pace
// is measured in the clock's own milliseconds.
class SteppedClock : public IPlayClock {
 public:
  int64_t Now() override {
    std::lock_guard<std::mutex> l(m_lock);
    return m_now;
  }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    std::unique_lock<std::mutex> l(m_lock);
    auto me = m_waits.insert(tick);
    while (m_now < tick && !interrupt()) m_cv.wait_for(l, std::chrono::milliseconds(1));
    m_waits.erase(me);
  }
  void Wake() override { m_cv.notify_all(); }
  // Moves the clock on to the earliest waited tick; false when no reader
  // waits.
  bool Step() {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_waits.empty()) return false;
    m_now = std::max(m_now, *m_waits.begin());
    m_cv.notify_all();
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::multiset<int64_t> m_waits;
  int64_t m_now = 1000000;
};

// Pictures of a recording's seconds [from, to) handed to a shown pane, by
// channel: the playback clock's second each came with (live pictures still
// on their way carry other times); and the layouts the display had
// meanwhile, from the recording's second second on (the first may come
// before the window has chosen the recording's layout).
struct PaneLog {
  std::mutex lock;
  std::map<int, std::vector<uint32_t>> seconds;
  std::set<int> layouts;
  CScreenWnd* display = nullptr;
  std::atomic<uint32_t> from{0}, to{0};
  static void OnPane(void* self, int channel, int event, uint64_t, uint32_t frameTime) {
    auto* log = static_cast<PaneLog*>(self);
    if (event != CScreenPictures::kPaneHandedOver || frameTime < log->from || frameTime >= log->to) return;
    std::lock_guard<std::mutex> l(log->lock);
    log->seconds[channel].push_back(frameTime);
    if (frameTime > log->from) log->layouts.insert(log->display->m_nLayout.load());
  }
  size_t Count(int channel) {
    std::lock_guard<std::mutex> l(lock);
    return seconds[channel].size();
  }
};

class LocalPlayE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    // Generated stretches on channel 0 only: the tests' own channels hold
    // what the tests add and nothing else.
    sim::ArchiveOptions o = sim::TodaysArchive(21);
    o.channels = 1;
    m_archive = std::make_unique<sim::CArchive>(o);
    m_yesterday = sim::ArchiveTime(o.year, o.month, o.day) - 86400;
    m_archive->Install(m_sim);
    // Before any picture comes (the display's threads read the observer).
    m_panes.display = dlg->Display();
    dlg->Display()->Pictures().m_pPaneObserverContext = &m_panes;
    dlg->Display()->Pictures().m_pPaneObserver = &PaneLog::OnPane;
  }
  void TearDown() override {
    if (dlg) {
      PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
      PartsOf(*dlg).LocalPlay().SetPlayClockForTest(nullptr);
    }
    RecorderFixture::TearDown();
  }

  bool OnDialog(QDialog* d) override {
    if (m_onDialog && m_onDialog(d)) return true;
    ++m_boxes;
    d->done(0);
    return true;
  }

  std::string Download() const { return root + "/Vidarc/Download"; }

  // Downloads [from, to) of the channels as set `name` and waits for its end.
  void DownloadSet(const std::string& name, uint32_t channels, uint32_t from, uint32_t to) {
    PartsOf(*dlg).Downloads().SetFreeBytesForTest(std::optional<uint64_t>(uint64_t(1) << 40));
    SearchRangeBody body;
    body.channelMask = channels;
    body.typeMask = kAllRecordTypes;
    body.start = from;
    body.end = to;
    BackupStart start;
    start.start = true;
    start.baseName = name;
    start.sizeKB = m_archive->download()->SizeKB({body.channelMask, body.typeMask, body.start, body.end});
    start.request = DataRequest(body);
    ASSERT_TRUE(PartsOf(*dlg).Downloads().StartDownload(start));
    ASSERT_TRUE(Pump(
        [&] {
          return !dlg->Connection()->Transfer().HasTransferWriter() && !PartsOf(*dlg).Downloads().DownloadStrip();
        },
        60000));
    SetSummary s;
    for (const auto& e : ScanRecordingSets(Download()))
      if (e.name == name) ASSERT_TRUE(ReadSetSummary(e.idxPath, &s));
    ASSERT_EQ(s.name, name);
  }

  static void MouseClick(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }
  static void MouseClick(QWidget* w) { MouseClick(w, w->rect().center()); }

  // Opens the local search window with the main window's button and plays
  // set `name` from its File List, all with the mouse; returns once the
  // window has closed.
  void PlayFromFileList(const std::string& name) {
    int step = 0, turns = 0;
    m_onDialog = [&](QDialog* d) {
      auto* w = dynamic_cast<CLocalSearchDlg*>(d);
      if (!w) return false;
      if (++turns > 3000) {  // a minute of turns: give up, the checks after tell
        ADD_FAILURE() << "the file list did not play " << name << " (step " << step << ")";
        d->done(0);
        return true;
      }
      auto* fl = dynamic_cast<CLocalFileListDlg*>(w->Panel());
      switch (step) {
        case 0:
          MouseClick(w->Strip()->Button(4));
          step = 1;
          break;
        case 1:
          // The row, once the list shows it.
          if (!fl || !fl->View()->isVisible()) break;
          for (int r = 0; r < fl->RowCount(); ++r)
            if (fl->RowTexts(r)[0] == name) {
              QTreeView* v = fl->View();
              const QRect row = v->visualRect(v->model()->index(r, 0));
              if (row.isEmpty()) break;
              MouseClick(v->viewport(), row.center());
              step = 2;
            }
          break;
        case 2:
          if (!fl) break;
          if (fl->Selection() < 0) {  // the click missed: again
            step = 1;
            break;
          }
          if (!fl->PlayButton()->isEnabled()) break;
          MouseClick(fl->PlayButton());
          step = 3;
          break;
        default:
          break;
      }
      return true;
    };
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_LSEARCH));
    m_onDialog = nullptr;
    EXPECT_EQ(step, 3);
  }

  // Pumps the window's events, letting the player's clock move a step at
  // a time, until `done` holds (a generous wall-clock limit).
  bool Play(const std::function<bool()>& done, int timeoutMs = 120000) {
    return Pump([&] {
      if (done()) return true;
      m_clock.Step();
      return false;
    }, timeoutMs);
  }

  CLocalPlayThread* Player() { return PartsOf(*dlg).LocalPlay().LocalPlayer(); }

  std::unique_ptr<sim::CArchive> m_archive;
  uint32_t m_yesterday = 0;
  SteppedClock m_clock;
  PaneLog m_panes;  // outlives the window (the fixture's members go after TearDown)
  std::function<bool(QDialog*)> m_onDialog;
  int m_boxes = 0;
};

// A download of two cameras of two record kinds is a segment per frame (the
// segment key changes with every frame). Played from the File List it keeps
// to its recorded time, shows every frame of both cameras and keeps one
// layout from the first frame to the last.
TEST_F(LocalPlayE2E, ADownloadOfManyShortSegmentsPlaysAtItsOwnPaceInOneLayout) {
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 180;  // 11:00:00-11:02:59
  m_archive->AddStretch({1u << 3, 1, {}, {}, from - 600, to + 600});    // camera 4, kind 1
  m_archive->AddStretch({1u << 10, 17, {}, {}, from - 600, to + 600});  // camera 11, kind 17
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("short", (1u << 3) | (1u << 10), from, to));
  SetSummary set;
  for (const auto& e : ScanRecordingSets(Download())) ASSERT_TRUE(ReadSetSummary(e.idxPath, &set));
  ASSERT_EQ(set.segments.size(), 360u) << "one segment per frame";
  for (size_t i = 0; i < set.segments.size(); ++i) {
    EXPECT_EQ(set.segments[i].channels, i % 2 ? 1u << 10 : 1u << 3) << i;
    EXPECT_EQ(set.segments[i].start, set.segments[i].end) << i;
  }

  PaneLog& panes = m_panes;
  panes.from = from;
  panes.to = to;
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  const int64_t pressed = m_clock.Now();
  PlayFromFileList("short");
  ASSERT_NE(Player(), nullptr);
  // Played to its end, where the player pauses by itself.
  ASSERT_TRUE(Play([&] { return Player() && Player()->m_nState == LPLAY_PAUSE; }));
  const int64_t elapsed = m_clock.Now() - pressed;
  // The first frame at 11:00:00 to the last at 11:02:59, paced from 100 ms
  // before the first: 179.1 s of the player's clock, within 1 %.
  const double recorded = 179100;
  EXPECT_NEAR(double(elapsed), recorded, recorded / 100) << "the clock ran " << recorded / double(elapsed) << " times too fast";
  // Every picture reaches its pane, each second once and in order.
  EXPECT_TRUE(Pump([&] { return panes.Count(3) >= 180 && panes.Count(10) >= 180; }, 20000))
      << panes.Count(3) << " " << panes.Count(10);
  {
    std::lock_guard<std::mutex> l(panes.lock);
    for (int ch : {3, 10}) {
      SCOPED_TRACE(ch);
      std::vector<uint32_t> want;
      for (uint32_t t = from; t < to; ++t) want.push_back(t);
      EXPECT_EQ(panes.seconds[ch], want);
    }
    // Sixteen panes, as camera 11 needs, all along.
    EXPECT_EQ(panes.layouts, (std::set<int>{14}));
  }
  EXPECT_EQ(dlg->Display()->m_nLayout, 14);
  EXPECT_EQ(m_boxes, 0);
  if (const char* shots = std::getenv("VIDARC_SCREENSHOT_DIR"))
    dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/local-short-segments-e2e.png"));
}

// A set whose frames all fall in one second plays from the File List, also
// when a set that ends later starts before it, and from the time line at
// its second.
TEST_F(LocalPlayE2E, ASetOfOneSecondPlaysFromTheFileListAndTheTimeLine) {
  const uint32_t t = m_yesterday + 11 * 3600;
  m_archive->AddStretch({1u << 5, 1, {}, {}, t - 600, t + 600});
  m_archive->AddStretch({1u << 6, 2, {}, {}, t - 600, t + 600});
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("one", 1u << 5, t, t + 1));
  ASSERT_NO_FATAL_FAILURE(DownloadSet("around", 1u << 6, t - 5, t + 10));
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  auto playing = [&](const char* name, int32_t from) {
    return Pump([&] {
      const PlayNode* h = PartsOf(*dlg).LocalPlay().PlayNodes().m_pPlayHead;
      return Player() && h && h->vidPath.find(std::string("/") + name + ".vid") != std::string::npos && h->playFrom == from;
    }, 30000);
  };
  PlayFromFileList("one");
  const bool fromList = playing("one", int32_t(t));
  EXPECT_TRUE(fromList);
  if (fromList) EXPECT_TRUE(Play([&] { return PartsOf(*dlg).PlayBar().PlayBarTime() == int32_t(t); }));
  EXPECT_EQ(m_boxes, 0) << "no box: the set was found";

  // The time line of that day (month and day clicked), its cursor on the
  // set's second (as the time popup answers).
  bool played = false;
  m_onDialog = [&](QDialog* d) {
    auto* w = dynamic_cast<CLocalSearchDlg*>(d);
    if (!w) return false;
    if (played) return true;
    MouseClick(w->Strip()->Button(2));
    auto* cal = dynamic_cast<CLocalCalendarDlg*>(w->Panel());
    if (!cal) {
      ADD_FAILURE() << "no calendar";
      d->done(0);
      return true;
    }
    const DateTimeFields day = WallFields(t);
    if (cal->Model().ShownYear() != day.year) cal->OnListSelected(0, day.year - 2000);
    MouseClick(cal->MonthButton(day.month));
    MouseClick(cal->DayButton(day.day));
    auto* tl = dynamic_cast<CLocalTimeLineDlg*>(w->Panel());
    if (!tl) {
      ADD_FAILURE() << "no time line";
      d->done(0);
      return true;
    }
    tl->OnTimeSelected(1, day.hour, day.minute, day.second);
    MouseClick(tl->PlayButton());
    played = true;
    return true;
  };
  MouseClick(PartsOf(*dlg).Skin().Button(IDC_LSEARCH));
  m_onDialog = nullptr;
  EXPECT_TRUE(played);
  EXPECT_TRUE(playing("one", int32_t(t)));
  EXPECT_EQ(m_boxes, 0);
}

// The position slider held with the mouse keeps its thumb where the operator
// has it: neither a position the player sent before the press (still on its
// way to the window) nor one it sends while the thumb is held moves it; the
// release seeks there.
TEST_F(LocalPlayE2E, TheSliderThumbStaysWhereItIsHeld) {
  const uint32_t t = m_yesterday + 11 * 3600;
  m_archive->AddStretch({1u << 5, 1, {}, {}, t - 600, t + 600});
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("held", 1u << 5, t, t + 60));
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("held");
  ASSERT_NE(Player(), nullptr);
  CSkinSlider* s = PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Play([&] { return s->GetRangeMax() == 59 && s->GetPos() >= 10; }));
  const int held = s->GetPos();
  // The player goes on five seconds while the window's events wait: its
  // positions are posted and not handled yet.
  const int32_t before = int32_t(Player()->VideoTimeMs() / 1000);
  for (int i = 0; i < 100000 && Player()->VideoTimeMs() / 1000 < before + 5; ++i) {
    m_clock.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(Player()->VideoTimeMs() / 1000, before + 5);
  const int y = s->height() / 2;
  QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(held), y));
  ASSERT_TRUE(s->IsDragging());
  // The positions sent before the press, then five more seconds of play
  // with the thumb held.
  const int32_t pressedAt = int32_t(Player()->VideoTimeMs() / 1000);
  ASSERT_TRUE(Play([&] { return Player()->VideoTimeMs() / 1000 >= pressedAt + 5; }));
  EXPECT_EQ(s->GetPos(), held);
  // Dragged back five seconds and held there while the player goes on.
  const int target = held - 5;
  QTest::mouseMove(s, QPoint(s->PosToPixel(target), y));
  ASSERT_EQ(s->GetPos(), target);
  const int32_t movedAt = int32_t(Player()->VideoTimeMs() / 1000);
  ASSERT_TRUE(Play([&] { return Player()->VideoTimeMs() / 1000 >= movedAt + 3; }));
  EXPECT_EQ(s->GetPos(), target);
  // The release seeks there.
  QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(target), y));
  EXPECT_TRUE(Play([&] { return PartsOf(*dlg).PlayBar().PlayBarTime() == int32_t(t) + target; }));
  EXPECT_EQ(m_boxes, 0);
}

}  // namespace
