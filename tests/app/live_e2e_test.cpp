// Live video end to end: the main window logs in to the simulated recorder
// through its own login dialog, shows the sixteen channels the recorder
// streams, asks for the shown channels as the split and channel buttons
// change the panes, stops live video, and survives the recorder dropping the
// connection.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/maindlg.h"
#include "config_sim.h"
#include "fakes/netaccess.h"
#include "fakes/video.h"
#include "recorderfixture.h"
#include "app/mainskin.h"
#include "media/display/drawing.h"
#include "media/display/screenwnd.h"
#include "net/connectdlg.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "pump.h"
#include "recorder_sim.h"
#include "util/bytes.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

using testutil::Pump;

void PumpFor(int ms) {
  Pump([] { return false; }, ms);
}

// An independent BT.601 conversion (studio range) of one pixel, for the
// pictures the panes show in the RGB draw mode.
QRgb Bt601(int y, int u, int v) {
  const double c = 1.164 * (y - 16), d = u - 128.0, e = v - 128.0;
  auto clip = [](double x) { return int(std::lround(std::clamp(x, 0.0, 255.0))); };
  return qRgb(clip(c + 1.596 * e), clip(c - 0.392 * d - 0.813 * e), clip(c + 2.017 * d));
}

int ColourDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The I420 picture's pixel and whether its 7 x 7 neighbourhood has that same
// colour (so that scaling cannot have blended it with another).
struct Source {
  const std::vector<uint8_t>& p;
  int w, h;
  int Y(int x, int y) const { return p[size_t(y) * w + x]; }
  int U(int x, int y) const { return p[size_t(w) * h + size_t(y / 2) * (w / 2) + x / 2]; }
  int V(int x, int y) const { return p[size_t(w) * h * 5 / 4 + size_t(y / 2) * (w / 2) + x / 2]; }
  QRgb Rgb(int x, int y) const { return Bt601(Y(x, y), U(x, y), V(x, y)); }
  bool Flat(int x, int y) const {
    if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return false;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (Y(x + dx, y + dy) != Y(x, y) || U(x + dx, y + dy) != U(x, y) || V(x + dx, y + dy) != V(x, y))
          return false;
    return true;
  }
};

class LiveEndToEnd : public test::RecorderFixture {
 protected:
  // The channel mask of the last LIVE_REQ the recorder received.
  uint32_t LastLiveRequestMask() {
    auto reqs = m_sim.MessagesOf(LIVE_REQ);
    if (reqs.empty() || reqs.back().payload.size() != 4) return 0xDEADBEEF;
    return GetBE32(reqs.back().payload.data());
  }

  // A channel's newest picture as its pane shows it.
  struct Shown {
    bool valid = false, yuv = false;
    int width = 0, height = 0;
    std::vector<uint8_t> planes;  // I420, planar pictures
    QImage rgb;                   // what the RGB painter draws
  };
  Shown Picture(int c) {
    CScreenWnd* d = dlg->Display();
    const VideoPicture& p = d->Pictures().Picture(c);
    Shown s;
    s.valid = p.IsValid();
    if (!s.valid) return s;
    s.yuv = IsPlanar(p.order);
    s.width = p.width;
    s.height = p.height;
    if (s.yuv) {
      s.planes = fakes::I420Of(p);
    } else {
      s.rgb = d->Pictures().RgbImage(c).copy();
    }
    return s;
  }

  // The main window's connection as it is now. A status box that ends the
  // connection deletes it while the events are pumped, so tests fetch it
  // afresh instead of keeping the pointer across a wait.
  CScreenNet* Net() const { return dlg->Connection(); }
  // Whether there is a connection and `pred` holds for it.
  template <class Pred>
  bool NetHolds(Pred pred) const {
    CScreenNet* net = Net();
    return net && pred(*net);
  }

  testing::AssertionResult LiveRunning() {
    const bool running = Pump([&] {
      CScreenNet* net = dlg->Connection();
      if (!net || !net->Session().IsLiveOn()) return false;
      for (int c = 0; c < 16; ++c)
        if (!Picture(c).valid) return false;
      return true;
    });
    if (running) return testing::AssertionSuccess();
    // Where it stands, for the failure's message.
    CScreenNet* net = dlg->Connection();
    auto failure = testing::AssertionFailure();
    if (!net) return failure << "no connection";
    failure << "live " << (net->Session().IsLiveOn() ? "on" : "off") << ", frames sent " << m_sim.LiveFramesSent()
            << ", taken " << net->Live().Counts().LiveFrames() << ", dropped " << net->Live().Counts().LiveDropped()
            << ", panes without a picture:";
    for (int c = 0; c < 16; ++c)
      if (!Picture(c).valid) failure << ' ' << c;
    return failure;
  }

  // Checks one channel's picture against the recorder's picture `expect`
  // (I420): exactly in the YUV draw mode, through the colour conversion in
  // the RGB mode.
  void CheckFrameBuffer(int c, const std::vector<uint8_t>& expect) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const Shown pic = Picture(c);
    ASSERT_TRUE(pic.valid);
    ASSERT_EQ(pic.width, 352);
    ASSERT_EQ(pic.height, 240);
    if (pic.yuv) {
      EXPECT_EQ(pic.planes, expect);
      return;
    }
    ASSERT_EQ(pic.rgb.size(), QSize(352, 240));
    Source s{expect, 352, 240};
    int worst = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 352; ++x) worst = std::max(worst, ColourDistance(pic.rgb.pixel(x, y), s.Rgb(x, y)));
    EXPECT_LE(worst, 3);
  }

  // Checks the pane that shows channel c in the painted display window: its
  // flat areas have the recorder's colours.
  void CheckPane(const QImage& shot, int c, const std::vector<uint8_t>& expect) {
    SCOPED_TRACE("pane of channel " + std::to_string(c));
    CScreenWnd* d = dlg->Display();
    const PaneRect r = d->Layout().Geometry().PositionRect(d->Layout().PaneOrder().FindPanePosition(c));
    ASSERT_GT(r.Width(), 20);
    const Shown pic = Picture(c);
    // The cut of the draw mode, whatever form the picture came in.
    const SourceRect src = d->IsYuvMode() ? YuvSourceRect(352, 240) : RgbSourceRect(352, 240);
    Source s{expect, 352, 240};
    int worst = 0, checked = 0;
    // The caption lines at the top and the bottom of the pane are left out.
    for (int py = r.top + 26; py < r.bottom - 26; py += 3)
      for (int px = r.left + 2; px < r.right - 2; px += 3) {
        const int sx = src.x + int((px - r.left + 0.5) * src.width / r.Width());
        const int sy = src.y + int((py - r.top + 0.5) * src.height / r.Height());
        if (!s.Flat(sx, sy)) continue;
        worst = std::max(worst, ColourDistance(shot.pixel(px, py), s.Rgb(sx, sy)));
        ++checked;
      }
    EXPECT_GT(checked, r.Width() * (r.Height() - 52) / 9 / 3);
    EXPECT_LE(worst, 4);
  }

};

TEST_F(LiveEndToEnd, SixteenPanesShowTheRecordersPictures) {
  ASSERT_NE(nullptr, PartsOf(*dlg).Libraries().H264Library()) << "libH264_D1.so beside the test program";
  LogIn();
  ASSERT_TRUE(LiveRunning());
  EXPECT_EQ(LastLiveRequestMask(), 0x0000FFFFu);
  EXPECT_EQ(Look(IDC_BTN_LIVE), 1);
  EXPECT_EQ(Look(IDC_SPLIT_16), 1);
  // Every channel moves on for a while, then the recorder holds its stream:
  // the last picture it sent must be what each pane shows.
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (m_sim.LiveLastIndex(c) < 8) return false;
    return true;
  }));
  m_sim.StopLiveStream();
  std::vector<std::vector<uint8_t>> expect(16);
  for (int c = 0; c < 16; ++c) {
    expect[c] = m_sim.LivePicture(c, uint64_t(m_sim.LiveLastIndex(c)));
    const bool yuv = Picture(c).yuv;
    // Wait for the last picture (exact in the YUV mode; the RGB mode is
    // compared below with its tolerance once the stream has settled).
    if (yuv) {
      ASSERT_TRUE(Pump([&] { return Picture(c).planes == expect[c]; })) << c;
    }
  }
  PumpFor(1500);
  RecordProperty("draw_mode", Picture(0).yuv ? "yuv" : "rgb");
  for (int c = 0; c < 16; ++c) CheckFrameBuffer(c, expect[c]);
  const QImage shot = dlg->Display()->RenderToImage();
  for (int c = 0; c < 16; ++c) CheckPane(shot, c, expect[c]);
  // The stored picture size is the descriptor's and the decoder's 352 x 240;
  // the caption names the picture by its nominal size (352 wide is 360).
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(dlg->Display()->Pictures().Picture(c).width, 352);
    EXPECT_EQ(dlg->Display()->Pictures().Picture(c).height, 240);
  }
  std::string line1, line2;
  dlg->Display()->Osd().GetCaption(3, &line1, &line2, nullptr, nullptr);
  EXPECT_EQ(line1.substr(line1.size() - 8), " 360x240") << line1;
  EXPECT_EQ(line2.rfind("LIVE", 0), 0u) << line2;
}

}  // namespace

namespace {

// The channels a layout's page shows with 16 channels in channel order.
struct SplitCase {
  int button;        // split button id
  int code;          // layout code
  uint32_t masks[4];  // the shown channels after the first, second, ... press
};

const SplitCase kSplits[] = {
    {320, 0, {0x0001, 0x0002, 0x0004, 0x0008}},
    {321, 1, {0x000F, 0x00F0, 0x0F00, 0xF000}},
    {322, 2, {0x003F, 0x0FC0, 0xF000, 0x003F}},
    {323, 3, {0x007F, 0x3F80, 0xC000, 0x007F}},
    {324, 5, {0x00FF, 0xFF00, 0x00FF, 0xFF00}},
    {325, 6, {0x01FF, 0xFF80, 0x01FF, 0xFF80}},
    {326, 7, {0x03FF, 0xFC00, 0x03FF, 0xFC00}},
    {327, 13, {0x1FFF, 0xE000, 0x1FFF, 0xE000}},
    {328, 14, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
};

}  // namespace

TEST_F(LiveEndToEnd, SplitAndChannelButtonsAskForTheShownChannels) {
  LogIn();
  ASSERT_TRUE(LiveRunning());
  ASSERT_NE(Net(), nullptr);
  for (const SplitCase& sc : kSplits) {
    for (int press = 0; press < 4; ++press) {
      SCOPED_TRACE("split button " + std::to_string(sc.button) + " press " + std::to_string(press + 1));
      const size_t before = m_sim.MessagesOf(LIVE_REQ).size();
      Click(sc.button);
      int code = -1;
      WORD pageMask = 0;
      dlg->Display()->Layout().GetLayout(&code, &pageMask);
      EXPECT_EQ(code, sc.code);
      EXPECT_EQ(dlg->Display()->Layout().GetShownMask(), sc.masks[press]);
      for (int b = 320; b <= 328; ++b) EXPECT_EQ(Look(b), b == sc.button ? 1 : 0) << b;
      // One pane: the button of the channel shown is lit.
      for (int c = 0; c < 16; ++c)
        EXPECT_EQ(Look(IDC_CHANNEL_FIRST + c), sc.code == 0 && sc.masks[press] == (1u << c) ? 1 : 0) << c;
      ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(LIVE_REQ).size() > before; }));
      EXPECT_EQ(LastLiveRequestMask(), sc.masks[press]);
      ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveMask() == sc.masks[press]; }));
    }
  }
  // The recorder sends only what is asked for: with the second page of four
  // panes, channel 0 stands still while channel 5 moves on.
  Click(IDC_SPLIT_FIRST + 1);
  Click(IDC_SPLIT_FIRST + 1);
  ASSERT_EQ(dlg->Display()->Layout().GetShownMask(), 0x00F0) << "the 4-pane layout's second page";
  ASSERT_TRUE(m_sim.WaitFor([&] { return LastLiveRequestMask() == 0x00F0u; }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveMask() == 0x00F0u; }));
  // The round under way when the mask changed may still send channel 0;
  // two rounds later it is over.
  const int64_t ch5 = m_sim.LiveLastIndex(5);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveLastIndex(5) >= ch5 + 2; }));
  const int64_t ch0 = m_sim.LiveLastIndex(0);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveLastIndex(5) >= ch5 + 5; }));
  EXPECT_EQ(m_sim.LiveLastIndex(0), ch0);

  // A channel button shows its channel alone and asks for it alone.
  Click(IDC_CHANNEL_FIRST + 9);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 9), 1);
  EXPECT_EQ(Look(IDC_SPLIT_FIRST), 1);
  EXPECT_EQ(Look(IDC_SPLIT_16), 0);
  EXPECT_EQ(dlg->Display()->Layout().GetShownMask(), 0x0200);
  ASSERT_TRUE(m_sim.WaitFor([&] { return LastLiveRequestMask() == 0x0200u; }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveMask() == 0x0200u; }));
  // Back to sixteen panes, all asked for again, and channel 0 moves again.
  Click(IDC_SPLIT_16);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveMask() == 0xFFFFu; }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveLastIndex(0) > ch0 + 2; }));
  EXPECT_TRUE(Net()->Session().IsLiveOn());
}

TEST_F(LiveEndToEnd, LiveButtonStopsAndRestartsTheStream) {
  LogIn();
  ASSERT_TRUE(LiveRunning());
  ASSERT_NE(Net(), nullptr);
  Click(IDC_BTN_LIVE);  // stop
  EXPECT_FALSE(Net()->Session().IsLiveOn());
  // The decoding threads are gone once StopLive returns.
  for (int c = 0; c < 16; ++c) EXPECT_FALSE(Net()->Streams().Decoders().HasVideoThread(c)) << c;
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(LIVE_STOP).empty(); }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.LiveStreaming(); }));
  const uint64_t sent = m_sim.LiveFramesSent();
  const uint32_t taken = Net()->Live().Counts().LiveFrames();
  PumpFor(500);
  EXPECT_EQ(m_sim.LiveFramesSent(), sent);
  EXPECT_EQ(Net()->Live().Counts().LiveFrames(), taken);
  EXPECT_TRUE(Net()->IsOpen());
  // The window is back in its idle state.
  ASSERT_TRUE(Pump([&] { return dlg->Display()->m_nDisplayMode == 0 && Look(IDC_BTN_LIVE) == 0; }));
  WORD available = 0xFFFF;
  dlg->Display()->Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0);
  EXPECT_EQ(Look(IDC_SPLIT_16), 1);
  // Without live video a split button asks the recorder for nothing.
  const size_t requests = m_sim.MessagesOf(LIVE_REQ).size();
  Click(IDC_SPLIT_FIRST + 1);
  PumpFor(300);
  EXPECT_EQ(m_sim.MessagesOf(LIVE_REQ).size(), requests);

  // Live again: every pane fills again.
  Click(IDC_BTN_LIVE);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(LIVE_REQ).size() > requests; }));
  ASSERT_TRUE(Pump([&] { return NetHolds([&](CScreenNet& n) { return n.Session().IsLiveOn() && n.Live().Counts().LiveFrames() > taken + 16; }); }));
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(Net()->Streams().Decoders().HasVideoThread(c)) << c;
}

TEST_F(LiveEndToEnd, StoppingWhileFramesArriveIsSafe) {
  // Stop and start live video over and over while the recorder streams: the
  // receive thread keeps looking decoding threads up and queuing to them
  // while StopLive takes them down (the sanitizers watch).
  m_sim.live().fps = 15;
  m_sim.live().fragmentSize = 1500;
  LogIn();
  ASSERT_TRUE(LiveRunning());
  const CScreenNet* first = Net();
  for (int i = 0; i < 6; ++i) {
    const uint32_t frames = Net()->Live().Counts().LiveFrames();
    ASSERT_TRUE(Pump([&] { return NetHolds([&](CScreenNet& n) { return n.Live().Counts().LiveFrames() > frames + 8; }); })) << i;
    Click(IDC_BTN_LIVE);
    EXPECT_FALSE(Net()->Session().IsLiveOn());
    ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_LIVE) == 0; }));
    Click(IDC_BTN_LIVE);
    ASSERT_TRUE(Pump([&] { return NetHolds([](CScreenNet& n) { return n.Session().IsLiveOn(); }); })) << i;
  }
  ASSERT_NE(Net(), nullptr);
  EXPECT_TRUE(Net()->IsOpen());
  EXPECT_EQ(Net(), first);
}

TEST_F(LiveEndToEnd, LostConnectionLeavesAUsableWindow) {
  // The recorder closes the socket, or goes away altogether and comes back
  // on the same port.
  for (const bool recorderGone : {false, true}) {
    SCOPED_TRACE(recorderGone ? "recorder stopped" : "socket closed");
    const int sessions = m_sim.SessionCount();
    LogIn();
    ASSERT_TRUE(LiveRunning());
    const uint16_t port = m_sim.Port();
    if (recorderGone) m_sim.Stop(); else m_sim.CloseClient();
    // The window tears the connection down and reports it; nothing hangs.
    const int boxes = m_boxesClosed;
    ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
    ASSERT_TRUE(Pump([&] { return dlg->Display()->m_nDisplayMode == 0; }));
    ASSERT_TRUE(Pump([&] { return m_boxesClosed > boxes; })) << "the lost connection is reported";
    EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_BTN_LIVE)->isEnabled());
    WORD available = 0xFFFF;
    dlg->Display()->Layout().GetAvailableMask(&available);
    EXPECT_EQ(available, 0);
    // The buttons still work.
    Click(IDC_SPLIT_FIRST + 1);
    int code = -1;
    WORD pageMask = 0;
    dlg->Display()->Layout().GetLayout(&code, &pageMask);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Look(IDC_SPLIT_FIRST + 1), 1);
    Click(IDC_CHANNEL_FIRST + 2);  // no video: changes nothing, sends nothing
    EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 2), 0);
    Click(IDC_SPLIT_16);
    dlg->Display()->RenderToImage();
    // And a new login brings live video back.
    if (recorderGone) {
      ASSERT_TRUE(m_sim.Start(port));
    } else {
      ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.ClientConnected(); }));
    }
    LogIn();
    ASSERT_TRUE(LiveRunning());
    EXPECT_EQ(m_sim.SessionCount(), sessions + 2);
    EXPECT_EQ(LastLiveRequestMask(), 0xFFFFu);
    Click(IDC_BTN_CONNECT);  // log out for the next round
    ASSERT_EQ(dlg->Connection(), nullptr);
    ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.ClientConnected(); }));
  }
}

TEST_F(LiveEndToEnd, RemotePlaybackAsksForShownPlaybackChannels) {
  LogIn();
  ASSERT_TRUE(LiveRunning());
  ASSERT_NE(Net(), nullptr);
  Click(IDC_BTN_LIVE);
  ASSERT_FALSE(Net()->Session().IsLiveOn());
  ASSERT_TRUE(Pump([&] { return dlg->Display()->m_nDisplayMode == 0; }));
  // Remote playback of channels 2-9 (as the search window leaves it).
  CScreenNetTestAccess::SetRemotePlay(*Net(), true, 0, 0x03FC);
  const size_t liveRequests = m_sim.MessagesOf(LIVE_REQ).size();
  Click(IDC_SPLIT_FIRST + 1);  // four panes: channels 0-3 shown
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(PLAY_VIEW_CH).size() == 1; }));
  auto views = m_sim.MessagesOf(PLAY_VIEW_CH);
  ASSERT_EQ(views[0].payload.size(), 4u);
  EXPECT_EQ(GetBE32(views[0].payload.data()), 0x000Cu);
  Click(IDC_SPLIT_FIRST + 1);  // channels 4-7
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(PLAY_VIEW_CH).size() == 2; }));
  EXPECT_EQ(GetBE32(m_sim.MessagesOf(PLAY_VIEW_CH)[1].payload.data()), 0x00F0u);
  // A recorder without the view-channel command is told nothing.
  CScreenNetTestAccess::SetViewChSupported(*Net(), false);
  Click(IDC_SPLIT_16);
  PumpFor(300);
  EXPECT_EQ(m_sim.MessagesOf(PLAY_VIEW_CH).size(), 2u);
  EXPECT_EQ(m_sim.MessagesOf(LIVE_REQ).size(), liveRequests);
}

// The recorder reports channel 6 lost (its channel report's upper half) and
// channel 10 covert, for an account that may not see covert cameras: through
// the real main window, the lost channel's pane shows the video-loss picture
// with its label, the covert one the same picture without a label, and no
// picture of either channel is decoded.
TEST_F(LiveEndToEnd, LostAndCovertChannelsShowTheirPictures) {
  constexpr int kLost = 5, kCovert = 9;
  // The panes' pictures, read from the current folder when the display
  // window is made: a window of its own for this test.
  dlg.reset();
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
  const QColor noVideo(40, 40, 90), videoLoss(90, 30, 30);
  for (auto [name, colour] : {std::pair{"ComMark.bmp", noVideo}, std::pair{"VdoLoss.bmp", videoLoss}}) {
    QImage pic(360, 240, QImage::Format_RGB32);
    pic.fill(colour);
    ASSERT_TRUE(pic.save(QString::fromLatin1(name)));
  }
  dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  QDir::setCurrent(cwd);

  m_sim.live().channelInfoHigh = 1u << kLost;
  m_sim.config().SetCovertMask(uint16_t(1u << kCovert));
  m_sim.profile().accounts[0].rights[kRightCovert] = 0;
  m_sim.profile().noticesAtLogin = true;
  LogIn();
  ASSERT_NE(Net(), nullptr);
  // Every other channel shows pictures.
  ASSERT_TRUE(Pump([&] {
    if (!NetHolds([](CScreenNet& n) { return n.Session().IsLiveOn(); })) return false;
    for (int c = 0; c < 16; ++c)
      if (c != kLost && c != kCovert && !Picture(c).valid) return false;
    return true;
  }));
  EXPECT_EQ(Net()->Session().LiveDropMask(), 1u << kLost);
  EXPECT_EQ(Net()->Session().CovertMask(), 1u << kCovert);
  EXPECT_EQ(Net()->Session().HiddenMask(), 1u << kCovert);
  // The recorder goes on sending both channels; their frames are dropped
  // before they are decoded.
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveLastIndex(kLost) > 6 && m_sim.LiveLastIndex(kCovert) > 6; }));
  PumpFor(300);
  EXPECT_FALSE(Picture(kLost).valid);
  EXPECT_FALSE(Picture(kCovert).valid);
  WORD available = 0;
  dlg->Display()->Layout().GetAvailableMask(&available);
  EXPECT_FALSE(available & (1u << kCovert)) << "a covert channel is not offered";

  const QImage shot = dlg->Display()->RenderToImage();
  auto paneOf = [&](int c) {
    const CPaneLayout& layout = dlg->Display()->Layout();
    const PaneRect r = layout.Geometry().PositionRect(layout.PaneOrder().FindPanePosition(c));
    return QRect(r.left, r.top, r.Width(), r.Height());
  };
  // Pure green marks the video-loss label (caption style 0: "CH6  Video Loss").
  auto labelled = [&](const QRect& r) {
    for (int y = r.top(); y < r.top() + 30; ++y)
      for (int x = r.left(); x < r.left() + 160; ++x)
        if (shot.pixel(x, y) == qRgb(0, 255, 0)) return true;
    return false;
  };
  const QRect lost = paneOf(kLost), covert = paneOf(kCovert);
  EXPECT_EQ(shot.pixelColor(lost.center()), videoLoss);
  EXPECT_TRUE(labelled(lost));
  EXPECT_EQ(shot.pixelColor(covert.center()), videoLoss);
  EXPECT_FALSE(labelled(covert));
  // A channel with pictures shows neither.
  EXPECT_NE(shot.pixelColor(paneOf(0).center()), videoLoss);
  EXPECT_NE(shot.pixelColor(paneOf(0).center()), noVideo);
}
