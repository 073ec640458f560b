// Remote playback end to end: the main window, logged in to the simulated
// recorder, plays its archive back from a channel mask and a time as the
// remote search window starts it; the panes show the archive's pictures with
// the play time, the playback buttons pause, step, speed and stop it as the
// recorder sees, and the sub-toolbar marks an A-B range and jumps between
// events. Set VIDARC_SCREENSHOT_DIR to keep a picture of the window with its
// sub-toolbar.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/mainplaybar.h"
#include "app/mainremoteplay.h"
#include "app/mainskin.h"
#include "app/playbardlg.h"
#include "fakes/psnr.h"
#include "fakes/video.h"
#include "mpeg4gen.h"
#include "platform/library.h"
#include "media/display/screenwnd.h"
#include "net/playrules.h"
#include "net/screennet.h"
#include "play_sim.h"
#include "pump.h"
#include "recorderfixture.h"
#include "net/requests.h"
#include "util/bytes.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

class PlaybackEndToEnd : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    m_sim.playback().config().fps = 1;
    m_sim.live().width = 176;
    m_sim.live().height = 144;
  }
  sim::PlayConfig& Archive() { return m_sim.playback().config(); }
  CScreenNet* Net() { return dlg->Connection(); }
  int Mode() { return dlg->Display()->m_nDisplayMode.load(); }
  bool Enabled(int id) { return PartsOf(*dlg).Skin().Button(id)->IsButtonEnabled(); }
  void Play(uint32_t mask, uint32_t seconds) {
    LogIn();
    ASSERT_TRUE(Pump([&] { return Net()->Session().IsLiveOn(); }));
    Net()->Player().SetCommandPauses(0, 0, 10);
    ASSERT_TRUE(Net()->SearchLink().StartRemotePlay(mask, Archive().start + seconds));
    ASSERT_TRUE(Pump([&] {
      return Mode() == kDisplayRemotePlay && Enabled(IDC_PLAY_FIRST) && PartsOf(*dlg).RemotePlay().SubBar();
    }));
  }
  void Shot(const char* name) {
    const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QImage shot = dlg->grab().toImage();
    if (CPlaybackSubBarDlg* bar = PartsOf(*dlg).RemotePlay().SubBar()) {
      QPainter p(&shot);
      p.drawPixmap(bar->pos() - dlg->mapToGlobal(QPoint(0, 0)), bar->grab());
    }
    shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
  }
  void PauseThenPlayShowsNewPictures(int step);
};

TEST_F(PlaybackEndToEnd, ButtonsPauseStepSpeedAndStopAsTheRecorderSees) {
  Play(0xFFFF, 100);
  // Live is off; every playback button but the recording switch answers now.
  EXPECT_FALSE(Net()->Session().IsLiveOn());
  for (int id : {340, 341, 342, 343, 345, 346}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(Look(IDC_PLAY_FIRST + 2), 1);
  // The sixteen panes show the archive's channels; the clock its time.
  // (Live pictures from before the answer carry no name.)
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (std::string(dlg->Display()->Pictures().Picture(c).name) != "Archive " + std::to_string(c + 1)) return false;
    return true;
  }, 60000));
  for (int c = 0; c < 16; ++c) {
    const VideoPicture& p = dlg->Display()->Pictures().Picture(c);
    EXPECT_STREQ(p.name, ("Archive " + std::to_string(c + 1)).c_str());
    EXPECT_GE(p.frameTime, Archive().start + 100) << c;
  }
  EXPECT_GE(dlg->Display()->Pictures().PictureTime(), Archive().start + 100);
  EXPECT_LE(dlg->Display()->Pictures().PictureTime(), Archive().start + 400);
  // The bar of a remote playback not from an event list: the A-B mark only.
  CPlaybackSubBarDlg* bar = PartsOf(*dlg).RemotePlay().SubBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsLocal());
  EXPECT_EQ(bar->width(), 55);
  EXPECT_TRUE(bar->Button(kBarMark)->isVisibleTo(bar));
  EXPECT_FALSE(bar->Button(kBarNext)->isVisibleTo(bar));
  Shot("remote-playback.png");

  // Pause: the recorder pauses, the button is lit; step back steps.
  Click(IDC_PLAY_PAUSE);
  ASSERT_TRUE(Pump([&] { return m_sim.playback().Paused(); }));
  EXPECT_EQ(Look(IDC_PLAY_PAUSE), 1);
  EXPECT_EQ(Look(IDC_PLAY_FIRST + 2), 0);
  Click(IDC_PLAY_FIRST);
  ASSERT_TRUE(Pump([&] {
    for (const auto& m : m_sim.MessagesOf(PLAY_BACKWARD))
      if (m.payload.size() == 24) return true;
    return false;
  }));
  // The frame it resumes from asks for the single step back.
  ASSERT_TRUE(Pump([&] { return m_sim.MessagesOf(PLAY_PREV_STEP).size() == 1; }));
  Pump([] { return false; }, 300);
  // Pause is no command while stepping.
  const size_t pauses = m_sim.MessagesOf(PLAY_PAUSE).size();
  Click(IDC_PLAY_PAUSE);
  Pump([] { return false; }, 200);
  EXPECT_EQ(m_sim.MessagesOf(PLAY_PAUSE).size(), pauses);
  // Forward plays on; a second press the next speed.
  Click(IDC_PLAY_FIRST + 2);
  ASSERT_TRUE(Pump([&] { return !m_sim.playback().Paused() && m_sim.playback().SpeedCode() == 11; }));
  EXPECT_EQ(Look(IDC_PLAY_FIRST + 2), 1);
  Click(IDC_PLAY_FIRST + 2);
  ASSERT_TRUE(Pump([&] { return m_sim.playback().SpeedCode() == 12; }));

  // A-B: two presses at two play times open the Backup page on the range.
  const int32_t a = int32_t(Net()->Session().PlayTime());
  ASSERT_GT(a, 0);
  bar->OnButton(kBarMark);
  EXPECT_TRUE(bar->IsMarkSet());
  EXPECT_EQ(bar->Button(kBarMark)->GetState(), 1);
  ASSERT_TRUE(Pump([&] { return int32_t(Net()->Session().PlayTime()) != a; }, 60000));
  bar->OnButton(kBarMark);
  EXPECT_FALSE(bar->IsMarkSet());
  // The play time is that of the last frame received; at a fast speed the
  // channels' frames may differ by a second or two, so the first mark is
  // near the time read before its press rather than equal to it.
  const auto range = PartsOf(*dlg).RemotePlay().LastBackupRange();
  EXPECT_LE(std::abs(range.first - std::min(a, range.second)), 3);
  EXPECT_GT(range.second, range.first);

  // Stop: RPLAY_STOP, the display back to idle, the buttons off, the bar
  // gone, and the search window the playback came from opens again.
  Click(IDC_PLAY_FIRST + 5);
  EXPECT_EQ(m_sim.MessagesOf(RPLAY_STOP).size(), 1u);
  ASSERT_TRUE(Pump(
      [&] { return Mode() == kDisplayIdle && !Enabled(IDC_PLAY_FIRST) && !PartsOf(*dlg).RemotePlay().SubBar(); }));
  EXPECT_TRUE(Enabled(IDC_PLAY_RECORD));
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().RemoteSearchReopens(), 1);
  EXPECT_FALSE(Net()->Session().IsRemotePlayOn());
}

TEST_F(PlaybackEndToEnd, EventPlaybackJumpsToTheNextAndPreviousEvent) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return Net()->Session().IsLiveOn(); }));
  Net()->Player().SetCommandPauses(0, 0, 10);
  EventEntry e;
  e.kind = 2;
  e.ordinal = 1;
  e.eventId1 = {0x11, 0x22, 0x33, 0x44};
  e.eventId2 = {0x55, 0x66, 0x77, 0x88};
  e.start = Archive().start + 130;
  e.end = Archive().start + 150;
  // As the remote event list's Play starts it: through the connection the
  // main window hands to the search window.
  const PlayRequestPlan plan = PlanEventPlay(0x0003, EventKind::kMotion, 1, e);
  SearchPlayStart start;
  start.command = plan.command;
  start.body = EncodeSearchRangeBody(plan.body);
  start.state = plan.state;
  start.saveTables = plan.saveTables;
  ASSERT_NE(PartsOf(*dlg).RemotePlay().SearchConnection(), nullptr);
  ASSERT_TRUE(PartsOf(*dlg).RemotePlay().SearchConnection()->StartSearchPlay(start));
  // The display's event list holds the played kind and row, no entries.
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().DisplayEvents().on);
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().DisplayEvents().kind, 2);
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().DisplayEvents().index, 1);
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().DisplayEvents().entries.empty());
  ASSERT_TRUE(Pump([&] { return Mode() == kDisplayRemotePlay && PartsOf(*dlg).RemotePlay().SubBar(); }));
  CPlaybackSubBarDlg* bar = PartsOf(*dlg).RemotePlay().SubBar();
  EXPECT_TRUE(bar->IsListPlay());
  EXPECT_EQ(bar->width(), 202);
  EXPECT_TRUE(bar->Button(kBarNext)->isVisibleTo(bar));
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().DisplayEvents().on) << "the recorder's answer keeps an event playback's list";
  auto req = m_sim.MessagesOf(EVENT_PLAY_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].payload[4], 0x04);  // the motion type
  ASSERT_TRUE(Pump([&] { return Net()->Session().PlayTime() >= e.start; }, 60000));
  Shot("remote-event-playback.png");

  // Next from a play time between two of the archive's events: the recorder
  // takes the played event's ids and kind and goes to the next event.
  const uint32_t t = Net()->Session().PlayTime();
  ASSERT_LT(t, Archive().start + 180);
  bar->OnButton(kBarNext);
  ASSERT_TRUE(Pump([&] { return m_sim.MessagesOf(RPLAY_FORWARD_MODE).size() == 1; }));
  const auto body = m_sim.MessagesOf(RPLAY_FORWARD_MODE)[0].payload;
  ASSERT_EQ(body.size(), 16u);
  const uint8_t ids[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  EXPECT_EQ(0, memcmp(body.data(), ids, 8));
  EXPECT_GE(GetBE32(body.data() + 8), t);
  EXPECT_EQ(body[12], 2);  // the motion kind byte of the display's list
  // The playback paused first; the recorder's new time arrives.
  EXPECT_TRUE(Net()->Player().Progress().IsStepMode());
  uint8_t abs[8];
  ASSERT_TRUE(Pump([&] { return Net()->Player().Request().AbsTime(abs) && GetBE32(abs) == Archive().start + 180; }));
  // Previous: back to the event before the play time the bar sent.
  bar->OnButton(kBarPrevious);
  ASSERT_TRUE(Pump([&] { return m_sim.MessagesOf(RPLAY_BACKWARD_MODE).size() == 1; }));
  const auto back = m_sim.MessagesOf(RPLAY_BACKWARD_MODE)[0].payload;
  ASSERT_EQ(back.size(), 16u);
  EXPECT_EQ(back[12], 2);
  const uint32_t rel = GetBE32(back.data() + 8) - Archive().start;
  const uint32_t want = Archive().start + (rel >= 60 ? (rel / 60 - 1) * 60 : 0);
  ASSERT_TRUE(Pump([&] { return Net()->Player().Request().AbsTime(abs) && GetBE32(abs) == want; }));
  EXPECT_EQ(m_sim.playback().JumpsIgnored(), 0u);

  // The bar sends the kind the display's list holds as it stands: a list
  // that says audio is not the recorder's motion playback.
  PartsOf(*dlg).RemotePlay().DisplayEvents().kind = 4;
  bar->OnButton(kBarNext);
  ASSERT_TRUE(Pump([&] { return m_sim.playback().JumpsIgnored() == 1; }));
  EXPECT_EQ(m_sim.MessagesOf(RPLAY_FORWARD_MODE).back().payload[12], 4);
  // An emptied list: Previous and Next send nothing.
  PartsOf(*dlg).RemotePlay().DisplayEvents().FreeFileEntries();
  bar->OnButton(kBarNext);
  bar->OnButton(kBarPrevious);
  Pump([] { return false; }, 300);
  EXPECT_EQ(m_sim.MessagesOf(RPLAY_FORWARD_MODE).size(), 2u);
  EXPECT_EQ(m_sim.MessagesOf(RPLAY_BACKWARD_MODE).size(), 1u);
}

// Play after a pause shows new pictures in every pane again (the stall this
// guards against never ended; how soon is for the benchmarks to measure).
// The recorder starts again from the whole second of the play clock, so the
// frames up to the last one shown are passed over first: with sixteen
// channels at 30 frames a second and a pause late in a second, hundreds of
// them, more than one credit. The credits renewed meanwhile must keep the
// recorder sending until the frame to resume from comes, and after it.
// `step` is the speed forward is pressed up to before every pause and after
// every play (1 normal speed, 6 the fastest).
void PlaybackEndToEnd::PauseThenPlayShowsNewPictures(int step) {
  Archive().fps = 30;
  // At the fastest speed the recorder may send as fast as the client takes
  // frames: a day of archive outlasts the test.
  Archive().seconds = 86400;
  Play(0xFFFF, 100);
  Net()->Player().SetCommandPauses(100, 500, 50);  // the program's own pauses
  auto serials = [&] {
    std::array<uint64_t, 16> s{};
    for (int c = 0; c < 16; ++c) s[size_t(c)] = dlg->Display()->Pictures().Picture(c).serial;
    return s;
  };
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (std::string(dlg->Display()->Pictures().Picture(c).name) != "Archive " + std::to_string(c + 1)) return false;
    return Net()->Player().Progress().SpeedStep() == 1;
  }, 60000));
  // Forward pressed until the recorder plays at the speed (from normal
  // speed each press is the next one).
  auto pressUpToSpeed = [&] {
    for (int press = 1; press < step; ++press) {
      const int want = press + 1;
      Click(IDC_PLAY_FIRST + 2);
      ASSERT_TRUE(Pump([&] { return Net()->Player().Progress().SpeedStep() == want; }, 60000))
          << "speed " << want << "; the recorder plays at code " << m_sim.playback().SpeedCode();
    }
  };
  pressUpToSpeed();
  for (int round = 0; round < 2; ++round) {
    // Paused late in a second of the archive (the recorder is at most a few
    // frames of each channel ahead of what the panes show).
    ASSERT_TRUE(Pump([&] { return m_sim.playback().Position() % Archive().fps >= 22; })) << round;
    Click(IDC_PLAY_PAUSE);
    ASSERT_TRUE(Pump([&] { return m_sim.playback().Paused(); })) << round;
    ASSERT_TRUE(Pump([&] { return Net()->Player().FramesReceived() == m_sim.playback().FramesSent(); })) << round;
    Pump([] { return false; }, 300);  // what was decoded before the pause is shown
    const auto before = serials();
    Click(IDC_PLAY_FIRST + 2);
    ASSERT_TRUE(Pump([&] { return Net()->Player().Progress().SpeedStep() == 1; }, 60000)) << round;
    pressUpToSpeed();
    std::array<uint64_t, 16> now{};
    const bool shown = Pump([&] {
      now = serials();
      for (int c = 0; c < 16; ++c)
        if (now[size_t(c)] == before[size_t(c)]) return false;
      return true;
    }, 30000);
    std::string still;
    for (int c = 0; c < 16; ++c)
      if (now[size_t(c)] == before[size_t(c)]) still += " " + std::to_string(c + 1);
    ASSERT_TRUE(shown) << "round " << round << ": no new picture in the panes of channels" << still << "; the recorder sent "
                       << m_sim.playback().FramesSent() << " of " << m_sim.playback().FramesGranted() << " granted";
    EXPECT_FALSE(m_sim.playback().Paused());
    EXPECT_EQ(m_sim.playback().SpeedCode(), SpeedCodeOf(step));
  }
  EXPECT_FALSE(m_sim.playback().CreditExceeded());
}

TEST_F(PlaybackEndToEnd, PlayAfterPauseShowsNewPicturesInEveryPaneSoon) { PauseThenPlayShowsNewPictures(1); }

TEST_F(PlaybackEndToEnd, PlayAfterPauseAtTheFastestSpeedShowsNewPicturesInEveryPane) {
  PauseThenPlayShowsNewPictures(6);
}

// Play backward goes back at the pace the recorder's speed code stands
// for: normal speed at the first press (the client keeps the previous
// frame's delay at that code, so the recorder itself paces it), normal at
// the second, four times as fast at the third. The archive has one frame a
// second, so the recorder's position moves back one frame a second at
// normal speed.
TEST_F(PlaybackEndToEnd, PlayBackwardGoesBackAtThePaceOfItsSpeed) {
  Archive().seconds = 86400;
  Play(0xFFFF, 40000);
  struct Case {
    int presses;  // of Play backward, from forward play
    int code;     // the speed code the recorder plays at
    int times;    // how many times as fast as the archive's own pace
  };
  const int seconds = 3;
  const Case cases[] = {{1, 9, 1}, {2, 8, 1}, {3, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    // Back to forward at normal speed (a forward press after backward).
    if (m_sim.playback().SpeedCode() != 11) Click(IDC_PLAY_FIRST + 2);
    ASSERT_TRUE(Pump([&] { return m_sim.playback().SpeedCode() == 11; }));
    for (int press = 0; press < c.presses; ++press) Click(IDC_PLAY_FIRST + 1);
    ASSERT_TRUE(Pump([&] { return m_sim.playback().SpeedCode() == c.code; }));
    // The frames sent before the speed changed have gone by.
    Pump([] { return false; }, 1200);
    const int64_t from = m_sim.playback().Position();
    Pump([] { return false; }, seconds * 1000);
    const int64_t back = from - m_sim.playback().Position();
    // From below, the pace is how fast the client takes the frames (its
    // credits), which a loaded machine slows; from above it is the
    // recorder's own.
    EXPECT_GT(back, 0) << "it does go back";
    EXPECT_LE(back, int64_t(c.times * seconds * 2)) << "went back " << back << " archive seconds in " << seconds
                                                   << " s at code " << c.code;
  }
}

// Play backward out of a pause: once the recorder's frames reach the time
// the panes stopped at, the play clock goes back at once, as it does from
// forward play (no wait of the delay forward play had reached, which held
// the clock up to three seconds).
TEST_F(PlaybackEndToEnd, PlayBackwardOutOfAPauseMovesTheClockBackAtOnce) {
  Archive().fps = 4;
  Archive().seconds = 86400;
  Play(0xFFFF, 40000);
  Net()->Player().SetCommandPauses(100, 500, 50);  // the program's own pauses
  // Forward play long enough for the pacing delay to pass the hold.
  ASSERT_TRUE(Pump([&] { return Net()->Player().Progress().PlayTime() >= Archive().start + 40004; }, 60000));
  Click(IDC_PLAY_PAUSE);
  ASSERT_TRUE(Pump([&] { return m_sim.playback().Paused(); }));
  Pump([] { return false; }, 500);
  const uint32_t paused = Net()->Player().Progress().PlayTime();
  Click(IDC_PLAY_FIRST + 1);
  ASSERT_TRUE(Pump([&] { return Net()->Player().Progress().State() == kPlayPlaying; }, 30000)) << "resumed";
  const auto resumed = std::chrono::steady_clock::now();
  ASSERT_TRUE(Pump([&] { return Net()->Player().Progress().PlayTime() < paused; }, 30000)) << "the clock goes back";
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - resumed);
  // A quarter of a second a frame back at the archive's pace; the old delay
  // held it three seconds.
  EXPECT_LT(held.count(), 2000) << "the clock stood still after the resume";
  EXPECT_EQ(m_sim.playback().SpeedCode(), 9);
}

// A playback that is not from the event list empties the display's event
// list when the recorder answers, and its bar has no jumps.
TEST_F(PlaybackEndToEnd, AnotherPlaybackEmptiesTheDisplaysEventList) {
  PartsOf(*dlg).RemotePlay().DisplayEvents().on = true;
  PartsOf(*dlg).RemotePlay().DisplayEvents().kind = 1;
  PartsOf(*dlg).RemotePlay().DisplayEvents().entries.resize(3);
  Play(0xFFFF, 100);
  EXPECT_FALSE(PartsOf(*dlg).RemotePlay().DisplayEvents().on);
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().DisplayEvents().entries.empty());
  EXPECT_FALSE(PartsOf(*dlg).RemotePlay().SubBar()->IsListPlay());
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().SubBar()->width(), 55);
}

// A Kestra recorder plays its archive back as MPEG-4: each pane shows what
// FFmpeg's own decoder makes of the picture the recorder sent for that
// channel, within rounding.
class KestraPlaybackEndToEnd : public PlaybackEndToEnd {
 protected:
  void SetUp() override {
    m_sim.profile() = sim::MakeProfile(1, 16);
    PlaybackEndToEnd::SetUp();
  }
  // FFmpeg's decode of every picture of a channel's archive loop (each is
  // a key frame of its own).
  std::vector<std::vector<uint8_t>> References(int c) {
    const auto stream = streamgen::Mpeg4TestLoop(c, kW, kH, Archive().loop, 1);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& packet : stream->packets) {
      auto pictures = streamgen::DecodeMpeg4({packet}, kW, kH);
      out.push_back(pictures.empty() ? std::vector<uint8_t>{} : pictures.back());
    }
    return out;
  }
  static constexpr int kW = 176, kH = 144;
};

TEST_F(KestraPlaybackEndToEnd, PanesShowWhatFfmpegDecodesOfTheArchivesMpeg4Pictures) {
  HMODULE xvid = LoadLibrary("mp4core.dll");
  if (!xvid) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed: MPEG-4 pictures cannot be decoded";
  FreeLibrary(xvid);
  Play(0xFFFF, 100);
  ASSERT_TRUE(m_sim.LiveIsMpeg4());
  std::vector<std::vector<std::vector<uint8_t>>> refs;
  for (int c = 0; c < 16; ++c) {
    refs.push_back(References(c));
    ASSERT_EQ(refs.back().size(), size_t(Archive().loop));
  }
  // The best likeness of a pane's picture among the loop of channel `of`.
  auto best = [&](int c, int of) {
    const VideoPicture& p = dlg->Display()->Pictures().Picture(c);
    if (p.width != kW || p.height != kH || std::string(p.name) != "Archive " + std::to_string(c + 1)) return 0.0;
    const auto planes = fakes::I420Of(p);
    double b = 0;
    for (const auto& r : refs[size_t(of)]) b = std::max(b, fakes::PlanesPsnr(planes, r, kW, kH));
    return b;
  };
  std::vector<double> psnr(16, 0.0);
  const bool close = Pump([&] {
    bool all = true;
    for (int c = 0; c < 16; ++c) {
      psnr[size_t(c)] = best(c, c);
      all = all && psnr[size_t(c)] > 40.0;
    }
    return all;
  }, 60000);
  for (int c = 0; c < 16; ++c) EXPECT_GT(psnr[size_t(c)], 40.0) << "channel " << c + 1;
  ASSERT_TRUE(close);
  // Each pane is its own channel's picture, not a neighbour's.
  Click(IDC_PLAY_PAUSE);
  ASSERT_TRUE(Pump([&] { return m_sim.playback().Paused(); }));
  for (int c = 0; c < 16; ++c) EXPECT_LT(best(c, (c + 1) % 16), 30.0) << "channel " << c + 1;
  EXPECT_GE(dlg->Display()->Pictures().PictureTime(), Archive().start + 100);
}

}  // namespace
