// Frame buffers, drawing and repainting of the display window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "media/display/drawing.h"
#include "media/display/pixel.h"
#include "media/display/screenwnd.h"

using namespace vidarc;

namespace {

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

template <class F>
bool PollUntil(F done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Writes a bottom-up 24-bit picture of one colour (blue, green, red).
void FillRgb(CScreenCore& s, int c, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  uint8_t* fb = s.GetFrameBuffer(c);
  for (int i = 0; i < w * h; ++i) {
    fb[3 * i] = b;
    fb[3 * i + 1] = g;
    fb[3 * i + 2] = r;
  }
}

// Writes a planar picture of one colour in the decoder kind's plane order.
void FillYuv(CScreenCore& s, int c, int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  uint8_t* fb = s.GetFrameBuffer(c);
  const size_t ys = size_t(w) * h;
  std::memset(fb, y, ys);
  const bool vFirst = s.m_nDecoderKind == kDecoderMpeg4;
  std::memset(fb + ys, vFirst ? v : u, ys / 4);
  std::memset(fb + ys + ys / 4, vFirst ? u : v, ys / 4);
}

void Hand(CScreenWnd& s, int c, int w, int h) {
  std::lock_guard<std::mutex> g(s.m_csChannel[c]);
  s.m_nWidth[c] = w;
  s.m_nHeight[c] = h;
  s.MarkFrameShown(c);
  s.DrawChannel(c);
}

QColor Centre(const QImage& img, const QRect& r) { return img.pixelColor(r.center()); }

QRect ToQRect(const PaneRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

bool Near(const QColor& a, const QColor& b, int tol = 3) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace

TEST(FrameBuffers, ConversionsKeepTheBuffer) {
  CScreenCore s;
  s.CreateFrameBuffers(4);
  ASSERT_NE(s.GetFrameBuffer(3), nullptr);
  EXPECT_EQ(s.GetFrameBuffer(4), nullptr);
  EXPECT_FALSE(s.IsYuvMode());  // no GPU in the bare core
  EXPECT_FALSE(s.SetDrawMode(true));
  EXPECT_FALSE(s.IsYuvMode());

  // ConvertToRgb: planar (V at w*h, U at w*h*5/4) to a bottom-up picture.
  const int w = 16, h = 4;
  uint8_t* fb = s.GetFrameBuffer(0);
  for (int row = 0; row < h; ++row) std::memset(fb + row * w, 16 + 60 * row, w);  // darker at the top
  std::memset(fb + w * h, 128, w * h / 2);
  ASSERT_TRUE(s.ConvertToRgb(0, w, h));
  uint8_t top[3], bottom[3];
  YuvPixelToBgr(16, 128, 128, top);
  YuvPixelToBgr(16 + 180, 128, 128, bottom);
  EXPECT_EQ(fb[0], bottom[0]);                       // first stored row is the bottom one
  EXPECT_EQ(fb[size_t(w) * 3 * (h - 1)], top[0]);    // last stored row is the top one

  // FlipRgb reverses the rows; twice gives the picture back.
  std::vector<uint8_t> before(fb, fb + w * h * 3);
  ASSERT_TRUE(s.FlipRgb(0, w, h));
  EXPECT_EQ(fb[0], top[0]);
  ASSERT_TRUE(s.FlipRgb(0, w, h));
  EXPECT_EQ(std::vector<uint8_t>(fb, fb + w * h * 3), before);

  // Sizes the frame buffer cannot hold are refused.
  EXPECT_FALSE(s.ConvertToRgb(0, 800, 600));
  EXPECT_FALSE(s.FlipRgb(0, 0, 10));
  EXPECT_FALSE(s.DoubleLines(0, 720, 577, true));
  EXPECT_FALSE(s.EnsureChannelSurface(0, 1280, 720));
  EXPECT_TRUE(s.EnsureChannelSurface(0, 704, 480));
  EXPECT_FALSE(s.ConvertToRgb(9, 16, 4));  // no buffer for that channel
  s.ClearFrameBuffer(0);
  EXPECT_EQ(fb[5], 0);
}

TEST(FrameBuffers, DoubleLinesBothForms) {
  CScreenCore s;
  s.CreateFrameBuffers(1);
  uint8_t* fb = s.GetFrameBuffer(0);
  const int w = 8, h = 4;
  for (size_t i = 0; i < kFrameBufferSize; ++i) fb[i] = uint8_t(i / 3);
  std::vector<uint8_t> orig(fb, fb + 200);
  ASSERT_TRUE(s.DoubleLines(0, w, h, true));
  EXPECT_EQ(std::memcmp(fb + w * 3, fb, w * 3), 0);
  EXPECT_EQ(std::memcmp(fb + 3 * w * 3, fb + 2 * w * 3, w * 3), 0);
  EXPECT_EQ(fb[2 * w * 3], orig[2 * w * 3]);

  for (size_t i = 0; i < 200; ++i) fb[i] = uint8_t(i);
  ASSERT_TRUE(s.DoubleLines(0, w, h, false));
  EXPECT_EQ(fb[w + 3], 3);                 // Y row 1 = row 0
  EXPECT_EQ(fb[3 * w + 1], 2 * w + 1);     // Y row 3 = row 2
  const int ys = w * h;
  EXPECT_EQ(fb[ys + w / 2], ys);           // chroma row 1 = row 0 of the first plane
  EXPECT_EQ(fb[ys + ys / 4 + w / 2 + 1], ys + ys / 4 + 1);
}

TEST(FrameBuffers, DrawChannelOnlyForShownAvailableChannels) {
  CScreenCore s;
  s.CreateFrameBuffers(16);
  s.SetLayout(1);  // positions 0-3
  FillRgb(s, 5, 352, 240, 1, 2, 3);
  s.m_nWidth[5] = 352;
  s.m_nHeight[5] = 240;
  s.DrawChannel(5);  // not available: kept, but no repaint
  EXPECT_EQ(s.m_wChangedMask.load(), 0);
  s.MarkFrameShown(5);
  s.DrawChannel(5);  // available but not on the page: the same
  EXPECT_EQ(s.m_wChangedMask.load(), 0);
  EXPECT_TRUE(s.m_picture[5].valid);  // shown as soon as its page is
  s.MarkFrameShown(2);
  FillRgb(s, 2, 352, 240, 1, 2, 3);
  s.m_nWidth[2] = 352;
  s.m_nHeight[2] = 240;
  s.DrawChannel(2);
  ASSERT_TRUE(s.m_picture[2].valid);
  EXPECT_EQ(s.m_picture[2].rgb.pixel(10, 10), qRgb(3, 2, 1));
  EXPECT_EQ(s.m_wChangedMask.load(), 1 << 2);
  // A size that the buffer cannot hold is never drawn.
  s.m_nWidth[2] = 1000;
  s.m_nHeight[2] = 1000;
  const uint64_t serial = s.m_picture[2].serial;
  s.DrawChannel(2);
  EXPECT_EQ(s.m_picture[2].serial, serial);
}

TEST(PaintDecision, Table) {
  struct Case { PanePaintInput in; PanePicture out; };
  auto in = [](bool onPage, bool signal, bool frame, bool hidden, bool drop, bool conn, bool live, bool rplay) {
    PanePaintInput i;
    i.onPage = onPage; i.signal = signal; i.frame = frame; i.hidden = hidden;
    i.liveDrop = drop; i.connection = conn; i.liveOn = live; i.remotePlay = rplay;
    return i;
  };
  const Case cases[] = {
      // Shown with signal, live video on.
      {in(1, 1, 1, 0, 0, 1, 1, 0), PanePicture::kFrame},
      {in(1, 1, 1, 1, 0, 1, 1, 0), PanePicture::kHidden},
      {in(1, 1, 0, 0, 1, 1, 1, 0), PanePicture::kVideoLoss},
      {in(1, 1, 0, 0, 0, 1, 1, 0), PanePicture::kNoVideo},
      // Remote playback: no video loss.
      {in(1, 1, 0, 0, 1, 1, 0, 1), PanePicture::kNoVideo},
      {in(1, 1, 1, 1, 0, 1, 0, 1), PanePicture::kHidden},
      // Local playback (no connection): frames whatever the hidden flag.
      {in(1, 1, 1, 1, 0, 0, 0, 0), PanePicture::kFrame},
      {in(1, 1, 0, 0, 0, 0, 0, 0), PanePicture::kNoVideo},
      // Without signal.
      {in(1, 0, 1, 0, 0, 0, 0, 0), PanePicture::kNoVideo},
      {in(1, 0, 1, 1, 1, 1, 1, 0), PanePicture::kVideoLoss},
      {in(1, 0, 1, 1, 0, 1, 1, 0), PanePicture::kHidden},
      {in(0, 1, 1, 1, 0, 1, 0, 1), PanePicture::kHidden},
      {in(0, 1, 1, 1, 0, 1, 0, 0), PanePicture::kNoVideo},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(DecidePanePicture(cases[i].in), cases[i].out) << "case " << i;
}

TEST(PaintDecision, SourceRectangles) {
  auto eq = [](SourceRect r, int x, int y, int w, int h) { return r.x == x && r.y == y && r.width == w && r.height == h; };
  EXPECT_TRUE(eq(RgbSourceRect(720, 576), 12, 12, 698, 556));
  EXPECT_TRUE(eq(RgbSourceRect(704, 480), 6, 6, 693, 470));
  EXPECT_TRUE(eq(RgbSourceRect(368, 240), 6, 6, 349, 230));
  EXPECT_TRUE(eq(YuvSourceRect(704, 480), 12, 12, 680, 460));  // (12,12)-(692,472)
  EXPECT_TRUE(YuvSourceRect(20, 20).IsEmpty());
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    wnd.CreateFrameBuffers(16);
    // The YUV mode is on after the set-up exactly where OpenGL works.
    EXPECT_EQ(wnd.IsYuvMode(), CScreenWnd::OpenGlAvailable());
    wnd.SetDrawMode(false);
    wnd.PlaceWindow(0, 0, 800, 600, 1, 0x969696);
    wnd.SetAvailableMask(0xFFFF, false);
  }
  CScreenWnd wnd;
};

TEST_F(WindowTest, PictureOfChannelAppearsInItsPane) {
  ASSERT_TRUE(wnd.SetLayout(1));
  // Channel 7 moved to position 2 (bottom left of the quad).
  int order[16];
  for (int i = 0; i < 16; ++i) order[i] = i;
  std::swap(order[2], order[7]);
  wnd.SetPaneOrder(order);
  FillRgb(wnd, 7, 704, 480, 200, 40, 10);
  Hand(wnd, 7, 704, 480);
  FillRgb(wnd, 0, 352, 240, 0, 0, 250);
  Hand(wnd, 0, 352, 240);
  const QImage img = wnd.RenderToImage();
  EXPECT_EQ(Centre(img, ToQRect(wnd.PositionRect(2))), QColor(10, 40, 200));
  EXPECT_EQ(Centre(img, ToQRect(wnd.PositionRect(0))), QColor(250, 0, 0));
  // A pane without a picture is not painted with either colour, and the
  // border between panes keeps the background grey.
  const QColor other = Centre(img, ToQRect(wnd.PositionRect(3)));
  EXPECT_NE(other, QColor(10, 40, 200));
  EXPECT_EQ(img.pixelColor(400, 300), QColor(0x96, 0x96, 0x96));
}

TEST_F(WindowTest, YuvPictureAppearsInItsPane) {
  // The GPU path where OpenGL works (run under Xvfb to see it); the RGB
  // painter always, showing the planar picture through the same conversion.
  const bool gpu = wnd.SetDrawMode(true);
  if (!gpu) {
    wnd.m_bYuvMode = true;  // as a decoder started in the YUV mode leaves it
    wnd.m_nUploadMode = 512;
  }
  ASSERT_TRUE(wnd.SetLayout(14));
  wnd.m_nDecoderKind = kDecoderH264;
  FillYuv(wnd, 9, 352, 240, 81, 90, 240);  // red
  Hand(wnd, 9, 352, 240);
  wnd.m_nDecoderKind = kDecoderMpeg4;
  FillYuv(wnd, 4, 352, 240, 145, 54, 34);  // green
  Hand(wnd, 4, 352, 240);
  uint8_t red[3], green[3];
  YuvPixelToBgr(81, 90, 240, red);
  YuvPixelToBgr(145, 54, 34, green);
  const QColor redC(red[2], red[1], red[0]), greenC(green[2], green[1], green[0]);
  if (gpu) {
    wnd.show();
    Pump(200);
    const QImage img = wnd.RenderToImage();
    EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.PositionRect(9))), redC)) << Centre(img, ToQRect(wnd.PositionRect(9))).name().toStdString();
    EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.PositionRect(4))), greenC));
  }
  wnd.SetDrawMode(false);
  const QImage img = wnd.RenderToImage();
  EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.PositionRect(9))), redC));
  EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.PositionRect(4))), greenC));
}

TEST_F(WindowTest, WorkersMarkPanesAndRepaintsAreCoalesced) {
  ASSERT_TRUE(wnd.SetLayout(14));
  wnd.show();
  Pump(300);
  for (int c = 0; c < 16; ++c) FillRgb(wnd, c, 352, 240, uint8_t(c * 10), 100, 50);
  const uint64_t before = wnd.PanePaintCount();
  // 16 decoding threads hand over 10 pictures each without the interface
  // thread running in between.
  std::vector<std::thread> workers;
  for (int c = 0; c < 16; ++c)
    workers.emplace_back([&, c] {
      for (int k = 0; k < 10; ++k) Hand(wnd, c, 352, 240);
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(wnd.m_wChangedMask.load(), 0xFFFF);
  ASSERT_TRUE(PollUntil([&] { return wnd.m_wChangedMask.load() == 0 && wnd.PanePaintCount() >= before + 16; }));
  Pump(200);
  // 160 hand-overs: each pane repainted once (a stray full repaint of the
  // window may add one more round).
  EXPECT_LE(wnd.PanePaintCount() - before, 32u);
}

TEST_F(WindowTest, MissingPanesShowNoVideoUntilTheNextPicture) {
  ASSERT_TRUE(wnd.SetLayout(1));
  FillRgb(wnd, 1, 352, 240, 0, 200, 0);
  Hand(wnd, 1, 352, 240);
  Hand(wnd, 2, 352, 240);
  FillRgb(wnd, 2, 352, 240, 0, 200, 0);
  Hand(wnd, 2, 352, 240);
  wnd.PaintMissingPanes(1 << 2);  // only channel 2 has pictures
  EXPECT_EQ(wnd.m_wMissingMask.load(), (1 << 0) | (1 << 1) | (1 << 3));
  QImage img = wnd.RenderToImage();
  EXPECT_NE(Centre(img, ToQRect(wnd.PositionRect(1))), QColor(0, 200, 0));
  EXPECT_EQ(Centre(img, ToQRect(wnd.PositionRect(2))), QColor(0, 200, 0));
  Hand(wnd, 1, 352, 240);
  img = wnd.RenderToImage();
  EXPECT_EQ(Centre(img, ToQRect(wnd.PositionRect(1))), QColor(0, 200, 0));
}

TEST_F(WindowTest, FrameRateTimerAndFont) {
  for (int i = 0; i < 59; ++i) wnd.CountFrame(3);
  wnd.CountFrame(4);
  wnd.OnFrameRateTimer();
  EXPECT_EQ(wnd.GetFps(3), 30);
  EXPECT_EQ(wnd.GetFps(4), 1);
  EXPECT_EQ(wnd.GetFps(5), 0);
  wnd.OnFrameRateTimer();
  EXPECT_EQ(wnd.GetFps(3), 0);
  wnd.SetOsdFont(13, 700, "Arial");
  EXPECT_EQ(wnd.m_nOsdFontHeight, -17);
  int points = 0, weight = 0;
  char face[32];
  wnd.GetOsdFont(&points, &weight, face);
  EXPECT_EQ(points, 12);
  EXPECT_EQ(weight, 700);
  EXPECT_STREQ(face, "Arial");
}

// ---------------------------------------------------------------- screenshots

namespace {

// A test picture for a channel: colour bars, a grey ramp and the channel
// number, as a decoder leaves it in the frame buffer of the current mode.
QImage TestPicture(int c, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
  QPainter p(&img);
  for (int i = 0; i < 8; ++i) p.fillRect(i * w / 8, 0, w / 8 + 1, h * 2 / 3, bars[(i + c) % 8]);
  for (int x = 0; x < w; ++x) p.fillRect(x, h * 2 / 3, 1, h / 3, QColor::fromHsv(0, 0, x * 255 / w));
  QFont f("DejaVu Sans");
  f.setPixelSize(h / 4);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, w, h * 2 / 3), Qt::AlignCenter, QString("CAM %1").arg(c + 1));
  return img;
}

void StorePicture(CScreenWnd& s, int c, const QImage& img, bool yuv) {
  const int w = img.width(), h = img.height();
  uint8_t* fb = s.GetFrameBuffer(c);
  if (!yuv) {
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) {
        const QRgb px = img.pixel(x, h - 1 - row);
        uint8_t* d = fb + (size_t(row) * w + x) * 3;
        d[0] = uint8_t(qBlue(px));
        d[1] = uint8_t(qGreen(px));
        d[2] = uint8_t(qRed(px));
      }
    return;
  }
  // BT.601 limited range, U plane first (H.264 decoder order).
  const size_t ys = size_t(w) * h;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const QRgb px = img.pixel(x, row);
      fb[size_t(row) * w + x] = uint8_t(16 + (66 * qRed(px) + 129 * qGreen(px) + 25 * qBlue(px) + 128) / 256);
      if ((row & 1) || (x & 1)) continue;
      const size_t ci = size_t(row / 2) * (w / 2) + x / 2;
      fb[ys + ci] = uint8_t(128 + (-38 * qRed(px) - 74 * qGreen(px) + 112 * qBlue(px) + 128) / 256);
      fb[ys + ys / 4 + ci] = uint8_t(128 + (112 * qRed(px) - 94 * qGreen(px) - 18 * qBlue(px) + 128) / 256);
    }
}

}  // namespace

TEST(Screenshots, OneFourAndSixteenPanes) {
  // Writes PNGs of the window to look at when VIDARC_SCREENSHOT_DIR is set
  // (under Xvfb with QT_QPA_PLATFORM=xcb the YUV pictures go through OpenGL).
  const char* dir = std::getenv("VIDARC_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VIDARC_SCREENSHOT_DIR not set";
  // The pane pictures, read from the current folder.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir);
  for (auto [name, text, colour] : {std::tuple{"ComMark.bmp", "NO VIDEO", QColor(40, 40, 90)},
                                    std::tuple{"VdoLoss.bmp", "VIDEO LOSS", QColor(90, 30, 30)}}) {
    QImage pic(360, 240, QImage::Format_RGB32);
    pic.fill(colour);
    QPainter p(&pic);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 24));
    p.drawText(pic.rect(), Qt::AlignCenter, text);
    p.end();
    pic.save(name);
  }
  // Live video from a recorder: channel 13 lost, 14 covert; PTZ on channel 0.
  struct LiveOwner : IScreenOwner {
    bool HasConnection() const override { return true; }
    bool IsLiveOn() const override { return true; }
    uint16_t LiveDropMask() const override { return 1 << 13; }
    int CameraInfo(int) const override { return 1; }
    int PtzChannel() const override { return 0; }
    int PtzState() const override { return 2; }
    bool HasSoundDevice() const override { return true; }
  } owner;
  CScreenWnd wnd(&owner);
  QDir::setCurrent(cwd);
  wnd.CreateFrameBuffers(16);
  const bool gpu = wnd.IsYuvMode();
  wnd.PlaceWindow(0, 0, 1024, 768, 1, 0x969696);
  wnd.SetOsdFont(13, 700, "Arial");
  wnd.m_nDisplayMode = kDisplayLive;
  wnd.m_nDecoderKind = kDecoderH264;
  wnd.SetAvailableMask(0x7FFF, false);  // channel 15 has no video
  wnd.show();
  for (int c = 0; c < 15; ++c) {
    const int w = c % 3 == 0 ? 704 : 352, h = c % 3 == 0 ? 480 : 240;
    StorePicture(wnd, c, TestPicture(c, w, h), gpu);
    char l1[64], l2[64];
    const int n1 = std::snprintf(l1, sizeof l1, "Camera %d %dx%d", c + 1, w == 704 ? 720 : 360, h);
    const int n2 = std::snprintf(l2, sizeof l2, "LIVE  %02d", 25 + c % 5);
    wnd.StoreCaption(c, l1, l2, n1, n2, 0x00FF00, 0xFFFF00);
    wnd.SetAudioMark(c, c == 2 ? 0 : 1, 8 * 9 + 45, false);
    Hand(wnd, c, w, h);
  }
  wnd.SetSignalMask(0x1FFF);
  wnd.SetChannelHidden(14, true);  // covert: the video-loss picture without text
  struct Shot { int layout; const char* name; };
  for (Shot shot : {Shot{0, "panes1"}, Shot{1, "panes4"}, Shot{14, "panes16"}}) {
    wnd.SetLayout(shot.layout);
    Pump(300);
    const QImage img = wnd.RenderToImage();
    const QString path = QString("%1/%2-%3.png").arg(dir, shot.name, gpu ? "yuv" : "rgb");
    EXPECT_TRUE(img.save(path));
  }
}
