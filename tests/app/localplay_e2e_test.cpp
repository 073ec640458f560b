// Local playback of downloads from the simulated recorder through the real
// main window, as an operator drives it: the local search window opened
// with its button, File List, a row and Play clicked with the mouse, and
// the position slider held with the mouse. The player paces on a clock that
// moves only when the test lets it, so what it measures is the player's own
// pace, whatever the machine's load.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "app/maindownload.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "archive_sim.h"
#include "play_sim.h"
#include "download_sim.h"
#include "app/mainskin.h"
#include "app/mainstate.h"
#include "net/playrules.h"
#include "h264pcm.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "recordings/localplay.h"
#include "recordings/localsearch.h"
#include "recordings/recscan.h"
#include "recordings/setwriter.h"
#include "search/download.h"
#include "search/localsearchdlg.h"
#include "ui/skinbutton.h"
#include "ui/clockwnd.h"
#include "ui/skinslider.h"
#include "util/calendar.h"
#include "localsearchdrive.h"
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
// channel: the second each came with (live pictures still on their way
// carry other times) and the player's clock then; and the layouts the
// display had meanwhile, from the recording's second second on (the first
// may come before the window has chosen the recording's layout).
struct PaneLog {
  std::mutex lock;
  std::map<int, std::vector<uint32_t>> seconds;
  std::map<int, std::vector<int64_t>> ticks;
  std::set<int> layouts;
  CScreenWnd* display = nullptr;
  IPlayClock* clock = nullptr;
  std::atomic<uint32_t> from{0}, to{0};
  static void OnPane(void* self, int channel, int event, uint64_t, uint32_t frameTime) {
    auto* log = static_cast<PaneLog*>(self);
    if (event != CScreenPictures::kPaneHandedOver || frameTime < log->from || frameTime >= log->to) return;
    const int64_t tick = log->clock ? log->clock->Now() : 0;
    std::lock_guard<std::mutex> l(log->lock);
    log->seconds[channel].push_back(frameTime);
    log->ticks[channel].push_back(tick);
    if (frameTime > log->from) log->layouts.insert(log->display->Layout().m_nLayout.load());
  }
  size_t Count(int channel) {
    std::lock_guard<std::mutex> l(lock);
    return seconds[channel].size();
  }
  void Clear() {
    std::lock_guard<std::mutex> l(lock);
    seconds.clear();
    ticks.clear();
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
    m_panes.clock = &m_clock;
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
  // window has closed. `row` receives the texts of the set's row.
  void PlayFromFileList(const std::string& name, std::vector<std::string>* row = nullptr) {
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
              if (row) *row = fl->RowTexts(r);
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
    // The play starts once its sets are read.
    EXPECT_TRUE(Pump([&] { return !PartsOf(*dlg).LocalPlay().OpeningPending(); }, 60000));
  }

  // Opens the local search window with the main window's button and plays
  // from second `t` of any set from its Date/Time panel (the date and the
  // time as its popups answer them, Play with the mouse); returns once the
  // window has closed.
  void PlayFromDatePanel(int32_t t) {
    bool played = false;
    m_onDialog = [&](QDialog* d) {
      auto* w = dynamic_cast<CLocalSearchDlg*>(d);
      if (!w) return false;
      if (played) return true;
      auto* dt = dynamic_cast<CLocalDateTimeDlg*>(w->Panel());
      if (!dt) {
        MouseClick(w->Strip()->Button(0));
        return true;
      }
      test::ChooseMoment(dt, t);
      MouseClick(dt->PlayButton());
      played = true;
      return true;
    };
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_LSEARCH));
    m_onDialog = nullptr;
    EXPECT_TRUE(played);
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
  int32_t ClockTime() { return PartsOf(*dlg).PlayBar().PlayBarTime(); }
  CSkinSlider* PositionSlider() { return PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER); }

  // Whether the player has paused and the window knows it. The playback
  // buttons go by the window's copy of the player's state, which the
  // player's note brings a moment after the player paused: a step pressed
  // in between is one pressed while the player still steps.
  bool Paused() {
    return Player() && Player()->State() == LPLAY_PAUSE && PartsOf(*dlg).State().LocalPlay() == LPLAY_PAUSE;
  }
  // Plays until the playback clock reaches `t`, then presses the pause
  // button; true once the player has paused and the window knows it.
  bool PauseAt(int32_t t) {
    if (!Play([&] { return ClockTime() >= t; })) return false;
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_PAUSE));
    return Play([&] { return Paused(); });
  }
  // Takes the position slider's thumb, drags it to `pos` and drops it.
  void DragSliderTo(int pos) {
    CSkinSlider* s = PositionSlider();
    const int y = s->height() / 2;
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(s->GetPos()), y));
    QTest::mouseMove(s, QPoint(s->PosToPixel(pos), y));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(pos), y));
  }

  // Which of the recorder's looping test pictures (0 to loop - 1, one a
  // frame) a channel's pane holds: the one nearest to it in brightness; -1
  // without a picture. The pane's picture may be planar or 24-bit as drawn.
  int PaneLoopIndex(int channel, int loop = 8) {
    VideoPicture p;
    if (!dlg->Display()->Pictures().CopyPicture(channel, &p) || !p.IsValid()) return -1;
    std::vector<uint8_t> ref;
    int best = -1;
    double least = 0;
    for (int i = 0; i < loop; ++i) {
      streamgen::DrawTestPicture(channel, i, p.width, p.height, ref);
      double diff = 0;
      for (int y = 0; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2) {
          int luma;
          if (IsPlanar(p.order)) {
            luma = p.Line(0, y)[x];
          } else {
            const uint8_t* bgr = p.RgbLine(y) + 3 * x;
            luma = 16 + (66 * bgr[2] + 129 * bgr[1] + 25 * bgr[0]) / 256;
          }
          diff += std::abs(luma - int(ref[size_t(y) * size_t(p.width) + size_t(x)]));
        }
      if (best < 0 || diff < least) best = i, least = diff;
    }
    return best;
  }

  // Whether the window tells what the player does, once it has `state`:
  // the window's state and speed are the player's, and a shown pane's
  // speed mark is drawn from them.
  bool WindowTellsPlayer(int state, int channel) {
    return Play([&] {
      CLocalPlayThread* p = Player();
      if (!p || p->State() != state) return false;
      const CMainState& w = PartsOf(*dlg).State();
      const int mark = dlg->Display()->Osd().OsdInput(channel, QRect(0, 0, 352, 240)).speed;
      return w.LocalPlay() == p->State() && w.LocalSpeed() == p->Speed() &&
             mark == LocalSpeedMark(p->State(), p->Speed());
    }, 30000);
  }
  std::string PlayerView(int channel) {
    CLocalPlayThread* p = Player();
    if (!p) return "no player";
    const CMainState& w = PartsOf(*dlg).State();
    return "player " + std::to_string(p->State()) + "/" + std::to_string(p->Speed()) + ", window " +
           std::to_string(w.LocalPlay()) + "/" + std::to_string(w.LocalSpeed()) + ", pane mark " +
           std::to_string(dlg->Display()->Osd().OsdInput(channel, QRect(0, 0, 352, 240)).speed);
  }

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
  ASSERT_TRUE(Play([&] { return Player() && Player()->State() == LPLAY_PAUSE; }));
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
  EXPECT_EQ(dlg->Display()->Layout().m_nLayout, 14);
  EXPECT_EQ(m_boxes, 0);
  if (const char* shots = std::getenv("VIDARC_SCREENSHOT_DIR"))
    dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/local-short-segments-e2e.png"));
}

// Downloads from a recorder whose clock was set back while it recorded
// (one segment each: the writer starts none when time goes back), in the
// two shapes an operator meets: set back further than it then recorded
// (fifteen seconds, an hour back, a minute), and back past where it had
// started (thirty seconds, a minute back, twenty). The File List shows each
// from the earliest second it holds to the latest; played from there, every
// picture reaches its pane in recorded order, and the whole play takes the
// recorded time on the player's clock: neither stretch is rushed.
TEST_F(LocalPlayE2E, ASetWhoseClockWentBackIsListedAndPlaysAtItsRecordedPace) {
  struct Shape {
    const char* name;
    uint32_t before, back, after;  // seconds recorded, how far back, seconds after
  };
  const Shape shapes[] = {{"hourback", 15, 3600, 60}, {"minuteback", 30, 60, 20}};
  const uint32_t t0 = m_yesterday + 11 * 3600;
  m_archive->AddStretch({1u << 5, 1, {}, {}, t0 - 600, t0 + 600});  // camera 6
  LogIn();
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  const int format = PartsOf(*dlg).LocalPlay().DateFormatSetting();
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.name);
    m_archive->download()->script().clockBackAfter = sh.before;
    m_archive->download()->script().clockBackBy = sh.back;
    ASSERT_NO_FATAL_FAILURE(DownloadSet(sh.name, 1u << 5, t0, t0 + sh.before + sh.after));
    std::vector<uint32_t> recorded;
    for (uint32_t i = 0; i < sh.before + sh.after; ++i) recorded.push_back(t0 + i - (i >= sh.before ? sh.back : 0));
    const uint32_t earliest = *std::min_element(recorded.begin(), recorded.end());
    const uint32_t latest = *std::max_element(recorded.begin(), recorded.end());
    {
      std::lock_guard<std::mutex> l(m_panes.lock);
      m_panes.seconds.clear();
    }
    m_panes.from = earliest;
    m_panes.to = latest + 1;
    const int64_t pressed = m_clock.Now();
    std::vector<std::string> row;
    PlayFromFileList(sh.name, &row);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1], FormatLocalTime(int32_t(earliest), format));
    EXPECT_EQ(row[2], FormatLocalTime(int32_t(latest), format));
    ASSERT_NE(Player(), nullptr) << "the set plays";
    ASSERT_TRUE(Play([&] { return Player() && Player()->State() == LPLAY_PAUSE; }));
    // The first frame to the last, a second a frame in real time, paced
    // from 100 ms before the first.
    const double want = double(sh.before + sh.after - 1) * 1000 + 100;
    const double elapsed = double(m_clock.Now() - pressed);
    EXPECT_NEAR(elapsed, want, want / 100) << "the player's clock ran " << want / elapsed << " times too fast";
    EXPECT_TRUE(Pump([&] { return m_panes.Count(5) >= recorded.size(); }, 20000)) << m_panes.Count(5);
    std::lock_guard<std::mutex> l(m_panes.lock);
    EXPECT_EQ(m_panes.seconds[5], recorded);
  }
  EXPECT_EQ(m_boxes, 0) << "no box: both sets were found";
}

// The same download of two cameras of two record kinds (a segment per
// frame), paused with the pause button: each press of Step forward moves
// both cameras' panes one frame on, each press of Step back one frame back,
// across the segments, eight of each bringing them to where they were; the
// position slider spans the whole download and a drag to its middle plays
// from there, its thumb staying where it was dropped.
TEST_F(LocalPlayE2E, StepsAndTheSliderGoThroughADownloadOfManyShortSegments) {
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 60;
  m_archive->AddStretch({1u << 3, 1, {}, {}, from - 600, to + 600});    // camera 4, kind 1
  m_archive->AddStretch({1u << 10, 17, {}, {}, from - 600, to + 600});  // camera 11, kind 17
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("kinds", (1u << 3) | (1u << 10), from, to));
  m_panes.from = from;
  m_panes.to = to;
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("kinds");
  ASSERT_NE(Player(), nullptr);
  CSkinSlider* s = PositionSlider();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(PauseAt(int32_t(from) + 20));
  EXPECT_EQ(s->GetRangeMax(), 59) << "the slider spans the download, not the segment played";
  // The pictures both panes hold (a second each, camera 4's frame of a
  // second before camera 11's) once the player has paused, the window
  // knows it (so that the next press is taken) and the decoders have what
  // the press sent.
  auto panesAt = [&](int i3, int i10) {
    return Play([&] { return Paused() && PaneLoopIndex(3) == (i3 + 8) % 8 && PaneLoopIndex(10) == (i10 + 8) % 8; },
                30000);
  };
  // Paused, the pictures on their way come (the clock stands still).
  Pump([] { return false; }, 1000);
  const int i3 = PaneLoopIndex(3), i10 = PaneLoopIndex(10);
  ASSERT_GE(i3, 0);
  ASSERT_TRUE(i10 == i3 || i10 == (i3 + 7) % 8) << i3 << " " << i10;
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "Step forward " << k);
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_LAST));
    ASSERT_TRUE(panesAt(i3 + k, i10 + k)) << "the panes hold pictures " << PaneLoopIndex(3) << " and "
                                           << PaneLoopIndex(10);
  }
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "Step back " << k);
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_FIRST));
    ASSERT_TRUE(panesAt(i3 + 8 - k, i10 + 8 - k)) << "the panes hold pictures " << PaneLoopIndex(3) << " and "
                                                   << PaneLoopIndex(10);
  }
  // Dragged to the middle and dropped: paused, the player shows that second.
  const int32_t mid = int32_t(from) + 30;
  DragSliderTo(30);
  EXPECT_TRUE(panesAt(mid % 8, mid % 8)) << "the panes hold pictures " << PaneLoopIndex(3) << " and "
                                        << PaneLoopIndex(10);
  EXPECT_EQ(ClockTime(), mid);
  // The pictures come from the decoders, the player's notes through the
  // window's events: the position it sent with the landing may still be on
  // its way.
  EXPECT_TRUE(Pump([&] { return s->GetPos() == 30; }, 3000)) << "the thumb stays where it was dropped, not at "
                                                              << s->GetPos();
  EXPECT_EQ(m_boxes, 0);
}

// A download of four cameras with a gap (nothing recorded for twenty
// seconds), paused early on: the position slider dragged into the gap and
// dropped shows, in every camera's pane, its last picture before the gap.
TEST_F(LocalPlayE2E, ASliderDropIntoAGapShowsEveryCamerasLastPictureBeforeIt) {
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 60;
  m_archive->AddStretch({0x000F, 1, {}, {}, from - 600, from + 19});  // cameras 1-4 up to 11:00:19
  m_archive->AddStretch({0x000F, 1, {}, {}, from + 40, to + 600});    // and again from 11:00:40
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("gap", 0x000F, from, to));
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("gap");
  ASSERT_NE(Player(), nullptr);
  ASSERT_NE(PositionSlider(), nullptr);
  ASSERT_TRUE(PauseAt(int32_t(from) + 5));
  ASSERT_EQ(PositionSlider()->GetRangeMax(), 59);
  DragSliderTo(30);
  // The last picture before the gap: second 19's, one a second.
  const int before = int((from + 19) % 8);
  auto panes = [&] {
    std::vector<int> v;
    for (int c = 0; c < 4; ++c) v.push_back(PaneLoopIndex(c));
    return v;
  };
  EXPECT_TRUE(Play([&] { return Player()->State() == LPLAY_PAUSE && panes() == std::vector<int>(4, before); }, 30000))
      << "the panes hold pictures " << panes()[0] << " " << panes()[1] << " " << panes()[2] << " " << panes()[3]
      << ", not " << before;
  EXPECT_EQ(ClockTime(), int32_t(from) + 19);
  EXPECT_EQ(m_boxes, 0);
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
  bool played = false, pressed = false;
  m_onDialog = [&](QDialog* d) {
    auto* w = dynamic_cast<CLocalSearchDlg*>(d);
    if (!w) return false;
    if (played) return true;
    if (!pressed) {
      MouseClick(w->Strip()->Button(2));
      pressed = true;
      return true;
    }
    // The calendar marks its days once the sets are read.
    if (w->ReadingSets()) return true;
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

// A set whose index says its recorder's clock went back, with a long pair
// table (four million pairs, a 32 MB index, as a crafted or damaged one
// comes; its frames are few), played from the Date/Time panel at a second
// between its stretches, where every pair is looked at. Its sets are read
// off the window's thread: while they are, the window answers a posted
// event, the pointer waits and nothing plays yet; Stop, and Quit, pressed
// then take effect at once: the reading is given up, no player starts and
// no box says anything.
TEST_F(LocalPlayE2E, OpeningASetWithALongGoingBackPairTableLeavesTheWindowAnswering) {
  const uint32_t t0 = m_yesterday + 11 * 3600;
  std::vector<uint32_t> seconds;
  for (uint32_t i = 0; i < 20; ++i) seconds.push_back(i < 10 ? t0 + i : t0 - 3600 + i - 10);
  rectest::WriteSeconds(Download(), "long", seconds, 5);
  rectest::LengthenPairs(Download() + "/long.idx", 4000000);
  const struct {
    const char* name;
    int button;
  } presses[] = {{"Stop", IDC_PLAY_FIRST + 5}, {"Quit", IDC_QUIT}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    PlayFromDatePanel(int32_t(t0) - 1800);
    bool answered = false, reading = false, playing = true, waiting = false;
    QTimer::singleShot(0, [&] {
      answered = true;
      reading = PartsOf(*dlg).LocalPlay().OpeningPending();
      playing = Player() != nullptr;
      waiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    ASSERT_TRUE(Pump([&] { return answered; }, 120000));
    EXPECT_TRUE(reading) << "the set was read before the window answered";
    EXPECT_FALSE(playing);
    EXPECT_TRUE(waiting);
    MouseClick(PartsOf(*dlg).Skin().Button(press.button));
    EXPECT_FALSE(PartsOf(*dlg).LocalPlay().OpeningPending());
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // What the given-up readings posted changes nothing.
  Pump([] { return false; }, 500);
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(m_boxes, 0);
}

// The play bar under the display holds the position slider and, beside it,
// the played second and its date, as the playback clock shows them: no
// empty stretch of the bar beside the slider reads as a second slider.
// Stopped, the clock goes with the bar.
TEST_F(LocalPlayE2E, ThePlayBarHoldsTheSliderAndThePlayedSecond) {
  const uint32_t t0 = m_yesterday + 11 * 3600;
  rectest::WriteSet(Download(), "bar", {{int32_t(t0), int32_t(t0) + 59, 1u << 5, 1, 0}});
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("bar");
  ASSERT_NE(Player(), nullptr);
  ASSERT_TRUE(PauseAt(int32_t(t0) + 20));
  CSkinSlider* s = PositionSlider();
  const QRect bar(251, 668, 427, 14);
  ASSERT_TRUE(bar.contains(s->geometry())) << "the slider lies in the bar";
  // Right of the slider, in the bar: the played second's digits, bright on
  // the bar's dark ground.
  const QRect beside(s->geometry().right() + 6, bar.top() + 2, bar.right() - s->geometry().right() - 12, bar.height() - 4);
  auto brightBeside = [&] {
    const QImage shot = dlg->grab().toImage();
    int bright = 0;
    for (int y = beside.top(); y <= beside.bottom(); ++y)
      for (int x = beside.left(); x <= beside.right(); ++x)
        if (qGray(shot.pixel(x, y)) > 150) ++bright;
    return bright;
  };
  const DateTimeFields f = WallFields(ClockTime());
  EXPECT_TRUE(Pump([&] {
    const CClockWnd* c = PartsOf(*dlg).LocalPlay().PlayClock();
    return c && c->Digits().time[4] == f.second / 10 && c->Digits().time[5] == f.second % 10;
  }, 10000)) << "the clock beside the slider shows the played second";
  EXPECT_GT(brightBeside(), 40) << "the bar beside the slider is empty";
  if (const char* shots = std::getenv("VIDARC_SCREENSHOT_DIR"))
    dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/local-play-bar-e2e.png"));
  MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_FIRST + 5));  // Stop
  ASSERT_TRUE(Pump([&] { return Player() == nullptr; }));
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayClock(), nullptr);
  EXPECT_TRUE(Pump([&] { return brightBeside() == 0; }, 3000)) << "the clock stays after the playback";
  EXPECT_EQ(m_boxes, 0);
}

// Outside local playback the position slider rests shown at the middle of
// its range: dropped anywhere there it seeks nothing and goes back, and a
// local playback that ends leaves it so rather than gone.
TEST_F(LocalPlayE2E, ThePositionSliderRestsOutsideLocalPlayback) {
  const uint32_t t = m_yesterday + 11 * 3600;
  m_archive->AddStretch({1u << 5, 1, {}, {}, t - 600, t + 600});
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("rest", 1u << 5, t, t + 60));
  CSkinSlider* s = PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER);
  ASSERT_NE(s, nullptr);
  auto rests = [&] {
    return !s->isHidden() && s->isEnabled() && s->GetRangeMin() == 0 && s->GetRangeMax() == 100 && s->GetPos() == 50;
  };
  auto dragAndDrop = [&] {
    const int y = s->height() / 2;
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(50), y));
    QTest::mouseMove(s, QPoint(s->PosToPixel(85), y));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->PosToPixel(85), y));
    QApplication::processEvents();
  };
  EXPECT_TRUE(rests()) << "at start";
  dragAndDrop();
  ASSERT_TRUE(Pump([&] { return rests(); }, 3000)) << "back from where it was dropped: at " << s->GetPos();
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("rest");
  ASSERT_NE(Player(), nullptr);
  ASSERT_TRUE(Play([&] { return s->GetRangeMax() == 59; }));
  MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_FIRST + 5));  // Stop
  ASSERT_TRUE(Pump([&] { return Player() == nullptr; }));
  EXPECT_TRUE(rests()) << "after the local playback";
  dragAndDrop();
  EXPECT_TRUE(Pump([&] { return rests(); }, 3000)) << "at " << s->GetPos();
  EXPECT_EQ(m_boxes, 0);
}

// Reverse through the Reverse button, paused first at 46 s into a download
// of two cameras: it goes back at the pace of its speed (-2: recorded time)
// to the first picture and pauses there, whether the download is one
// segment or a segment per frame (two record kinds), and, from a later set,
// on into the set before it in the play list (a download of the day before,
// a segment per frame), from that set's end. The window tells the pause.
TEST_F(LocalPlayE2E, ReverseGoesBackAtItsPaceAcrossSegmentsAndSets) {
  struct Case {
    const char* name;
    bool segmentEach;  // the two cameras of two record kinds: a segment a frame
    bool setBefore;    // a download of the day before precedes it in the play list
  };
  const Case cases[] = {
      {"one segment", false, false},
      {"a segment a frame", true, false},
      {"on into the set before", true, true},
  };
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 60;
  const uint32_t before = from - 86400, beforeEnd = before + 20;  // the day before: 20 s
  // Camera 4 of kind 1 and camera 11 of kind 17; the cameras 6 and 13 of one
  // kind.
  m_archive->AddStretch({(1u << 3), 1, {}, {}, before - 600, to + 600});
  m_archive->AddStretch({(1u << 10), 17, {}, {}, before - 600, to + 600});
  m_archive->AddStretch({(1u << 5) | (1u << 12), 1, {}, {}, from - 600, to + 600});
  LogIn();
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t cams = c.segmentEach ? (1u << 3) | (1u << 10) : (1u << 5) | (1u << 12);
    const int cam = c.segmentEach ? 3 : 5;
    const std::string name = std::string(c.setBefore ? "later" : c.segmentEach ? "kinds" : "one");
    if (c.setBefore) {
      ASSERT_NO_FATAL_FAILURE(DownloadSet("daybefore", cams, before, beforeEnd));
    }
    ASSERT_NO_FATAL_FAILURE(DownloadSet(name, cams, from, to));
    m_panes.from = c.setBefore ? before : from;
    m_panes.to = to;
    PlayFromFileList(name);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(PauseAt(int32_t(from) + 46));
    const int32_t pausedAt = ClockTime();
    m_panes.Clear();
    const int64_t pressed = m_clock.Now();
    MouseClick(PartsOf(*dlg).Skin().Button(IDC_PLAY_FIRST + 1));  // Reverse
    ASSERT_TRUE(Play([&] { return Player()->State() == LPLAY_BACKWARD; }, 30000));
    ASSERT_TRUE(Play([&] { return Player()->State() == LPLAY_PAUSE; }));
    const int64_t elapsed = m_clock.Now() - pressed;
    // Where it stops: the first picture of all, shown, and the window says
    // the player pauses.
    const uint32_t first = c.setBefore ? before : from;
    EXPECT_TRUE(Play([&] { return ClockTime() == int32_t(first) && PaneLoopIndex(cam) == int(first % 8); }, 30000))
        << "at " << ClockTime();
    EXPECT_TRUE(WindowTellsPlayer(LPLAY_PAUSE, cam)) << PlayerView(cam);
    std::vector<uint32_t> shown;
    {
      std::lock_guard<std::mutex> l(m_panes.lock);
      shown = m_panes.seconds[cam];
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), uint32_t(pausedAt) - 1) << "back from the picture paused on";
    // Every second once, going back; out of the later set into the earlier
    // one's last second.
    std::vector<uint32_t> want;
    for (uint32_t t = shown.front() + 1; t-- > from;) want.push_back(t);
    if (c.setBefore)
      for (uint32_t t = beforeEnd; t-- > before;) want.push_back(t);
    EXPECT_EQ(shown, want);
    // At the pace of recorded time: each set's first picture 100 ms after
    // the press or the entry, then a second a second.
    double recorded = double(shown.front() - from) * 1000 + 100;
    if (c.setBefore) recorded += double(beforeEnd - 1 - before) * 1000 + 100;
    EXPECT_NEAR(double(elapsed), recorded, recorded / 50) << "it went back " << recorded / double(elapsed)
                                                           << " times too fast";
    std::printf("[ reverse ] %s: %u pictures back in %.2f s of the player's clock\n", c.name,
                unsigned(shown.size() - 1), double(elapsed) / 1000);
    PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
    std::filesystem::remove_all(Download());
  }
  EXPECT_EQ(m_boxes, 0);
}

// A camera coded as cameras code, a key frame every ten of its ten frames a
// second, paused with the slider dropped on a second: Step back shows the
// key frame before the picture shown, and each Step forward after it, and
// after a paused slider drop, shows the very next frame.
TEST_F(LocalPlayE2E, EachStepForwardMovesOneFrameAfterAStepBackOrASliderDrop) {
  m_sim.playback().config().keyInterval = 10;
  m_sim.playback().config().loop = 10;
  m_archive->download()->script().fps = 10;
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 30;
  m_archive->AddStretch({1u << 2, 1, {}, {}, from - 600, to + 600});  // camera 3
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("gop", 1u << 2, from, to));
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("gop");
  ASSERT_NE(Player(), nullptr);
  ASSERT_TRUE(PauseAt(int32_t(from) + 2));
  // The frame the pane shows: its second by the clock, its place in the
  // second by its picture.
  auto frame = [&] { return (ClockTime() - int32_t(from)) * 10 + PaneLoopIndex(2, 10); };
  struct Press {
    int button;  // a playback button, or 0: the slider dropped at `second`
    int second;
  };
  const Press back{IDC_PLAY_FIRST, 0}, forward{IDC_PLAY_LAST, 0};
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<int> frames;  // where each press leaves the pane
  };
  const Case cases[] = {
      {"Step back, then Step forward",
       {{0, 4}, forward, forward, forward, forward, forward, forward, forward, forward, forward, back, forward, forward},
       {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 40, 41, 42}},
      {"a slider drop, then Step forward", {{0, 24}, forward, forward}, {240, 241, 242}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t k = 0; k < c.presses.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "press " << k + 1);
      const Press& p = c.presses[k];
      if (p.button)
        MouseClick(PartsOf(*dlg).Skin().Button(p.button));
      else
        DragSliderTo(p.second);
      ASSERT_TRUE(Play([&] { return Player()->State() == LPLAY_PAUSE && frame() == c.frames[k]; }, 30000))
          << "the pane shows frame " << frame() << ", not " << c.frames[k];
      EXPECT_TRUE(WindowTellsPlayer(LPLAY_PAUSE, 2)) << PlayerView(2);
    }
  }
  EXPECT_EQ(m_boxes, 0);
}

// The window's state of the player is the player's: after a play that runs
// to its end, where the player pauses by itself, and after each step of a
// run of steps, the window's state and speed are the player's and the panes
// mark the pause, not the play.
TEST_F(LocalPlayE2E, TheWindowTellsWhatThePlayerDoesAfterAPlayToItsEndAndAfterSteps) {
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 12;
  m_archive->AddStretch({1u << 5, 1, {}, {}, from - 600, to + 600});  // camera 6
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("steps", 1u << 5, from, to));
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("steps");
  ASSERT_NE(Player(), nullptr);
  EXPECT_TRUE(WindowTellsPlayer(LPLAY_FORWARD, 5)) << PlayerView(5);
  // Played to its end.
  ASSERT_TRUE(Play([&] { return Player()->State() == LPLAY_PAUSE; }));
  EXPECT_TRUE(WindowTellsPlayer(LPLAY_PAUSE, 5)) << "played to its end: " << PlayerView(5);
  EXPECT_EQ(dlg->Display()->Osd().OsdInput(5, QRect(0, 0, 352, 240)).speed, 0) << "the pause mark";
  EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_PLAY_PAUSE)->GetState(), int(ButtonLook::kLit));
  EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_PLAY_FIRST + 2)->GetState(), int(ButtonLook::kNormal));
  // A run of steps back and forward, each waited for: the second each
  // leaves the pane on (the last step at the end rests on the last one).
  struct Step {
    int button;
    uint32_t second;
  };
  const Step steps[] = {{IDC_PLAY_FIRST, 10}, {IDC_PLAY_FIRST, 9}, {IDC_PLAY_FIRST, 8}, {IDC_PLAY_LAST, 9},
                        {IDC_PLAY_LAST, 10},  {IDC_PLAY_FIRST, 9}, {IDC_PLAY_LAST, 10},  {IDC_PLAY_LAST, 11},
                        {IDC_PLAY_LAST, 11}};
  ASSERT_EQ(ClockTime(), int32_t(from) + 11);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << (step.button == IDC_PLAY_FIRST ? "Step back to " : "Step forward to ")
                                    << step.second);
    const int32_t want = int32_t(from + step.second);
    MouseClick(PartsOf(*dlg).Skin().Button(step.button));
    ASSERT_TRUE(Play([&] { return Player()->State() == LPLAY_PAUSE && ClockTime() == want; }, 30000)) << ClockTime();
    EXPECT_TRUE(WindowTellsPlayer(LPLAY_PAUSE, 5)) << PlayerView(5);
    EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_PLAY_PAUSE)->GetState(), int(ButtonLook::kLit));
  }
  EXPECT_EQ(m_boxes, 0);
  if (const char* shots = std::getenv("VIDARC_SCREENSHOT_DIR"))
    dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/local-steps-paused-e2e.png"));
}

// Four cameras and nothing recorded for twenty seconds between: played at
// normal speed, the picture after the gap comes once the wait over the gap
// (three seconds) ends, and the clock and the slider move to its time with
// it, not while every pane still shows the last picture before the gap.
TEST_F(LocalPlayE2E, TheClockAndTheSliderMoveWithThePicturesOverAGap) {
  const uint32_t from = m_yesterday + 11 * 3600, to = from + 40;
  m_archive->AddStretch({0x000F, 1, {}, {}, from - 600, from + 9});  // cameras 1-4 up to 11:00:09
  m_archive->AddStretch({0x000F, 1, {}, {}, from + 30, to + 600});   // and again from 11:00:30
  LogIn();
  ASSERT_NO_FATAL_FAILURE(DownloadSet("gap", 0x000F, from, to));
  m_panes.from = from + 30;
  m_panes.to = to;
  PartsOf(*dlg).LocalPlay().SetPlayClockForTest(&m_clock);
  PlayFromFileList("gap");
  ASSERT_NE(Player(), nullptr);
  CSkinSlider* s = PositionSlider();
  ASSERT_NE(s, nullptr);
  // The slider rests at the middle of another range until the player's
  // first notes give it the recording's range and the start: what it
  // shows counts from there.
  ASSERT_TRUE(Pump([&] { return s->GetRangeMax() == 39 && s->GetPos() == 0; }, 30000))
      << "the slider at " << s->GetPos() << " of " << s->GetRangeMax();
  // The player's clock when the window's clock and slider first show a
  // second after the gap.
  int64_t clockAt = -1, sliderAt = -1;
  ASSERT_TRUE(Play([&] {
    if (clockAt < 0 && ClockTime() >= int32_t(from) + 30) clockAt = m_clock.Now();
    if (sliderAt < 0 && s->GetPos() >= 30) sliderAt = m_clock.Now();
    return clockAt >= 0 && sliderAt >= 0 && m_panes.Count(0) && m_panes.Count(1) && m_panes.Count(2) &&
           m_panes.Count(3);
  }));
  std::lock_guard<std::mutex> l(m_panes.lock);
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    // The first picture after the gap on each pane, against the clock and
    // the slider: within the step between frames (a second), not the three
    // seconds of the wait.
    const int64_t picture = m_panes.ticks[ch].front();
    EXPECT_LE(std::llabs(picture - clockAt), 1000) << "the clock moved " << clockAt - picture << " ms off the picture";
    EXPECT_LE(std::llabs(picture - sliderAt), 1000) << "the slider moved " << sliderAt - picture
                                                    << " ms off the picture";
  }
  EXPECT_EQ(m_boxes, 0);
}

}  // namespace

