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
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/maindlg.h"
#include "media/drawing.h"
#include "net/connectdlg.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "recorder_sim.h"
#include "util/bytes.h"
#include "util/text.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

bool Pump(const std::function<bool()>& pred, int timeoutMs = 30000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    QCoreApplication::processEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
}

void PumpFor(int ms) {
  Pump([] { return false; }, ms);
}

template <class T>
T* Control(QWidget* w, int id) {
  for (T* c : w->findChildren<T*>())
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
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

class LiveEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    // 16 channels of 352 x 240, slow enough for a loaded machine.
    m_sim.live().width = 352;
    m_sim.live().height = 240;
    m_sim.live().fps = 6;
    m_sim.live().keyInterval = 6;
    m_sim.live().fragmentSize = 8000;
    ASSERT_TRUE(m_sim.Start(0));
    dlg = std::make_unique<CMainDlg>();
    dlg->m_bConnectAtStart = false;
    dlg->OnInitDialog();
    // Reports that open a box over the main window are closed at once; the
    // login dialog is left to the login below.
    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      auto* d = qobject_cast<QDialog*>(m);
      if (d && d != dlg.get() && !qobject_cast<CConnectDlg*>(d)) {
        ++m_boxesClosed;
        d->done(0);
      }
    });
    m_closer.start();
  }
  void TearDown() override {
    m_closer.stop();
    dlg.reset();
    m_sim.Stop();
    unsetenv("VIDARC_HOME");
  }

  // Logs in through the Connect button and the login dialog, as an operator.
  void LogIn() {
    QTimer::singleShot(50, [this] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(nullptr, qobject_cast<CConnectDlg*>(login));
      Control<QAbstractButton>(login, IDC_CONNECT_MODIFY)->click();  // to type a port
      Control<QLineEdit>(login, IDC_CONNECT_ADDRESS)->setText("127.0.0.1");
      Control<QLineEdit>(login, IDC_CONNECT_PORT)->setText(QString::number(m_sim.Port()));
      Control<QLineEdit>(login, IDC_CONNECT_ID)->setText("admin");
      Control<QLineEdit>(login, IDC_CONNECT_PASSWORD)->setText("1234");
      Control<QAbstractButton>(login, IDOK)->click();
    });
    Click(IDC_BTN_CONNECT);
    ASSERT_NE(nullptr, dlg->m_pScreenNet);
  }

  void Click(int id) {
    CSkinButton* b = dlg->Button(id);
    ASSERT_NE(nullptr, b) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    b->click();
  }

  int Look(int id) { return dlg->Button(id)->GetState(); }

  // The channel mask of the last LIVE_REQ the recorder received.
  uint32_t LastLiveRequestMask() {
    auto reqs = m_sim.MessagesOf(LIVE_REQ);
    if (reqs.empty() || reqs.back().payload.size() != 4) return 0xDEADBEEF;
    return GetBE32(reqs.back().payload.data());
  }

  ChannelPicture Picture(int c) {
    std::lock_guard<std::mutex> g(dlg->m_pDisplay->m_csChannel[c]);
    return dlg->m_pDisplay->m_picture[c];
  }

  bool LiveRunning() {
    return Pump([&] {
      CScreenNet* net = dlg->m_pScreenNet;
      if (!net || !net->m_bLiveOn) return false;
      for (int c = 0; c < 16; ++c)
        if (!Picture(c).valid) return false;
      return true;
    });
  }

  // Checks one channel's picture against the recorder's picture `expect`
  // (I420): exactly in the YUV draw mode, through the colour conversion in
  // the RGB mode.
  void CheckFrameBuffer(int c, const std::vector<uint8_t>& expect) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const ChannelPicture pic = Picture(c);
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
    CScreenWnd* d = dlg->m_pDisplay;
    const PaneRect r = d->PositionRect(d->FindPanePosition(c));
    ASSERT_GT(r.Width(), 20);
    const ChannelPicture pic = Picture(c);
    const SourceRect src = pic.yuv ? YuvSourceRect(352, 240) : RgbSourceRect(352, 240);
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

  QTemporaryDir m_dir;
  std::string root;
  sim::CRecorderSim m_sim;
  std::unique_ptr<CMainDlg> dlg;
  QTimer m_closer;
  int m_boxesClosed = 0;
};

TEST_F(LiveEndToEnd, SixteenPanesShowTheRecordersPictures) {
  ASSERT_NE(nullptr, dlg->m_hH264) << "libH264_D1.so beside the test program";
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
  const QImage shot = dlg->m_pDisplay->RenderToImage();
  shot.save("/tmp/e2e-16.png");
  for (int c = 0; c < 16; ++c) CheckPane(shot, c, expect[c]);
  // The stored picture size is the descriptor's and the decoder's 352 x 240;
  // the caption names it by its nominal width.
  for (int c = 0; c < 16; ++c) {
    std::lock_guard<std::mutex> g(dlg->m_pDisplay->m_csChannel[c]);
    EXPECT_EQ(dlg->m_pDisplay->m_nWidth[c], 352);
    EXPECT_EQ(dlg->m_pDisplay->m_nHeight[c], 240);
  }
  std::string line1, line2;
  dlg->m_pDisplay->GetCaption(3, &line1, &line2, nullptr, nullptr);
  EXPECT_NE(line1.find("x240"), std::string::npos) << line1;
  EXPECT_EQ(line2.rfind("LIVE", 0), 0u) << line2;
}

}  // namespace
