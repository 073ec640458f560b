// Frame buffers, drawing and repainting of the display window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "fakes/picture.h"
#include "fakes/barecore.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "media/decode/pixel.h"
#include "media/display/drawing.h"
#include "media/display/screenwnd.h"
#include "ui/respack.h"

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

// A picture of one colour in a layout, as a decoder leaves it: planar
// pictures get (y, u, v), 24-bit ones (b, g, r).
VideoPicture Solid(int c, int w, int h, PlaneOrder order, uint8_t a, uint8_t b, uint8_t d) {
  VideoPicture p = fakes::NewPicture(c, w, h, order);
  uint8_t* px = p.buffer.get();
  if (IsPlanar(order)) {
    const size_t ys = size_t(w) * h;
    std::memset(px, a, ys);
    std::memset(px + ys, order == PlaneOrder::kI420 ? b : d, ys / 4);
    std::memset(px + ys + ys / 4, order == PlaneOrder::kI420 ? d : b, ys / 4);
  } else {
    for (int i = 0; i < w * h; ++i) {
      px[3 * i] = a;
      px[3 * i + 1] = b;
      px[3 * i + 2] = d;
    }
  }
  return p;
}

// A planar picture of noise (every pixel its own colour).
VideoPicture Noise(int c, int w, int h, uint32_t seed) {
  VideoPicture p = fakes::NewPicture(c, w, h);
  for (size_t i = 0; i < PictureBytes(p.order, w, h); ++i) {
    seed = seed * 1664525u + 1013904223u;
    p.buffer.get()[i] = uint8_t(seed >> 24);
  }
  return p;
}

// The pane's picture as the RGB painter draws it: the picture's RGB part
// scaled to the pane.
QImage ScaledForPane(const VideoPicture& pic, QSize pane) {
  QImage img(pane, QImage::Format_RGB32);
  const SourceRect s = RgbSourceRect(pic.width, pic.height);
  ScaleScratch scratch;
  ScalePictureToRgb32(pic, s.x, s.y, s.width, s.height, reinterpret_cast<uint32_t*>(img.bits()),
                      int(img.bytesPerLine() / 4), pane.width(), pane.height(), scratch);
  return img;
}

void Hand(CScreenCore& s, VideoPicture p) { s.Feed().Publish(p); }

QColor Centre(const QImage& img, const QRect& r) { return img.pixelColor(r.center()); }

QRect ToQRect(const PaneRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

bool Near(const QColor& a, const QColor& b, int tol = 3) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

QColor FromYuv(int y, int u, int v) {
  uint8_t bgr[3];
  YuvPixelToBgr(y, u, v, bgr);
  return QColor(bgr[2], bgr[1], bgr[0]);
}

}  // namespace

// The RGB painter's image of a picture: the same colours from every layout
// a decoder writes, upright.
TEST(Pictures, RgbImageFromEveryLayout) {
  fakes::ScreenOwner owner;
  fakes::BareCore s(owner);
  s.CreateFrameBuffers(16);
  EXPECT_FALSE(s.IsYuvMode());  // no GPU in the bare core
  EXPECT_FALSE(s.SetDrawMode(true));
  EXPECT_FALSE(s.IsYuvMode());
  const int w = 16, h = 16;
  // A picture whose top half and bottom half differ.
  auto twoTone = [&](PlaneOrder order) {
    VideoPicture p = Solid(0, w, h, order, 0, 0, 0);
    uint8_t* px = p.buffer.get();
    if (IsPlanar(order)) {
      for (int row = 0; row < h; ++row) std::memset(px + row * w, row < h / 2 ? 40 : 200, w);
      std::memset(px + w * h, 128, w * h / 2);
    } else {
      for (int row = 0; row < h; ++row) {
        const bool top = order == PlaneOrder::kBgr24TopDown ? row < h / 2 : row >= h / 2;
        for (int x = 0; x < w; ++x) {
          uint8_t* d = px + (size_t(row) * w + x) * 3;
          d[0] = top ? 10 : 30;   // blue
          d[1] = top ? 20 : 40;   // green
          d[2] = top ? 250 : 50;  // red
        }
      }
    }
    return p;
  };
  for (PlaneOrder order : {PlaneOrder::kI420, PlaneOrder::kYv12}) {
    Hand(s, twoTone(order));
    const QImage& img = s.Pictures().RgbImage(0);
    ASSERT_EQ(img.size(), QSize(w, h));
    EXPECT_EQ(QColor(img.pixel(3, 0)), FromYuv(40, 128, 128));
    EXPECT_EQ(QColor(img.pixel(3, h - 1)), FromYuv(200, 128, 128));
  }
  for (PlaneOrder order : {PlaneOrder::kBgr24TopDown, PlaneOrder::kBgr24BottomUp}) {
    Hand(s, twoTone(order));
    const QImage& img = s.Pictures().RgbImage(0);
    EXPECT_EQ(img.pixel(3, 0), qRgb(250, 20, 10));
    EXPECT_EQ(img.pixel(3, h - 1), qRgb(50, 40, 30));
  }
  // The chroma planes of a planar picture are told apart by its layout.
  Hand(s, Solid(0, w, h, PlaneOrder::kI420, 81, 90, 240));
  const QColor i420(s.Pictures().RgbImage(0).pixel(1, 1));
  Hand(s, Solid(0, w, h, PlaneOrder::kYv12, 81, 90, 240));
  EXPECT_EQ(QColor(s.Pictures().RgbImage(0).pixel(1, 1)), i420);
  EXPECT_EQ(i420, FromYuv(81, 90, 240));
}

TEST(Pictures, SizesABufferCannotHoldAreNeverHandedOver) {
  fakes::ScreenOwner owner;
  fakes::BareCore s(owner);
  s.CreateFrameBuffers(16);
  Hand(s, Solid(3, 352, 240, PlaneOrder::kI420, 1, 2, 3));
  const uint64_t serial = s.Pictures().Picture(3).serial;
  for (auto [w, h] : {std::pair{800, 600}, std::pair{0, 10}, std::pair{736, 576}, std::pair{351, 240}})
    Hand(s, Solid(3, w, h, PlaneOrder::kI420, 1, 2, 3));
  EXPECT_EQ(s.Pictures().Picture(3).serial, serial);
  EXPECT_EQ(s.Pictures().Picture(3).width, 352);
  VideoPicture none;  // no buffer
  none.channel = 3;
  none.width = 352;
  none.height = 240;
  s.Feed().Publish(none);
  EXPECT_EQ(s.Pictures().Picture(3).serial, serial);
}

TEST(Pictures, HandOverRepaintsOnlyShownPanes) {
  fakes::ScreenOwner owner;
  fakes::BareCore s(owner);
  s.CreateFrameBuffers(16);
  s.Layout().SetLayout(1);  // positions 0-3
  Hand(s, Solid(5, 352, 240, PlaneOrder::kBgr24TopDown, 1, 2, 3));
  EXPECT_EQ(s.Feed().ChangedMask(), 0);       // not on the page: no repaint...
  EXPECT_TRUE(s.Pictures().Picture(5).IsValid());         // ...but kept for when its page shows
  EXPECT_TRUE(s.Layout().m_wFrameMask & (1u << 5));     // and the channel has video
  Hand(s, Solid(2, 352, 240, PlaneOrder::kBgr24TopDown, 1, 2, 3));
  EXPECT_EQ(s.Feed().ChangedMask(), 1 << 2);
  EXPECT_EQ(s.Pictures().RgbImage(2).pixel(10, 10), qRgb(3, 2, 1));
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

// YUV drawing only through a renderer in hardware: the software renderers
// under every name Mesa gives them count as no OpenGL at all.
TEST(PaintDecision, YuvDrawingOnlyOnAHardwareRenderer) {
  const struct {
    bool works;
    const char* renderer;
    bool yuv;
  } cases[] = {
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {true, "LLVMPIPE", false},
      {true, "softpipe", false},
      {true, "Software Rasterizer", false},
      {true, "Mesa DRI swrast", false},
      {true, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", false},
      {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
      {true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
      {true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true},
      {true, "virgl (Intel(R) UHD Graphics 620)", true},
      {true, "", true},  // unread: nothing changes
      {false, "", false},
      {false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
  };
  for (const auto& c : cases) {
    GpuProbe probe;
    probe.works = c.works;
    probe.renderer = c.renderer;
    EXPECT_EQ(YuvDrawingAvailable(probe), c.yuv) << c.renderer << (c.works ? "" : " (no context)");
  }
}

class WindowTest : public testing::Test {
 protected:
  WindowTest() : wnd(owner) {}
  void SetUp() override {
    wnd.CreateFrameBuffers(16);
    // The YUV mode is on after the set-up exactly where OpenGL works through
    // a renderer in hardware.
    EXPECT_EQ(wnd.IsYuvMode(), CScreenWnd::OpenGlAvailable());
    wnd.SetDrawMode(false);
    wnd.PlaceWindow(0, 0, 800, 600, 1, 0x969696);
    wnd.Layout().SetAvailableMask(0xFFFF, false);
  }
  fakes::ScreenOwner owner;
  CScreenWnd wnd;
};

TEST_F(WindowTest, PictureOfChannelAppearsInItsPane) {
  ASSERT_TRUE(wnd.Layout().SetLayout(1));
  // Channel 7 moved to position 2 (bottom left of the quad).
  int order[16];
  for (int i = 0; i < 16; ++i) order[i] = i;
  std::swap(order[2], order[7]);
  wnd.Layout().PaneOrder().SetPaneOrder(order);
  Hand(wnd, Solid(7, 704, 480, PlaneOrder::kBgr24BottomUp, 200, 40, 10));
  Hand(wnd, Solid(0, 352, 240, PlaneOrder::kBgr24TopDown, 0, 0, 250));
  const QImage img = wnd.RenderToImage();
  EXPECT_EQ(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(2))), QColor(10, 40, 200));
  EXPECT_EQ(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(0))), QColor(250, 0, 0));
  // A pane without a picture is not painted with either colour, and the
  // border between panes keeps the background grey.
  const QColor other = Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(3)));
  EXPECT_NE(other, QColor(10, 40, 200));
  EXPECT_EQ(img.pixelColor(400, 300), QColor(0x96, 0x96, 0x96));
}

// Where the RGB painter cannot write the pixels it paints itself (here an
// image of 24-bit pixels), it draws each new picture through the one image
// it keeps for the pane: the same memory picture after picture, a new
// image only when the pane's size changes.
TEST_F(WindowTest, ThePaneImageIsMadeOncePerPaneSize) {
  ASSERT_TRUE(wnd.Layout().SetLayout(14));
  const QRect pane = ToQRect(wnd.Layout().Geometry().PositionRect(3));
  const SourceRect part = RgbSourceRect(704, 480);
  const uint8_t colours[][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
  const uchar* bits = nullptr;
  auto render = [&] {
    QImage img(wnd.size(), QImage::Format_RGB888);
    QPainter p(&img);
    wnd.PaintPanes(p, QRegion(img.rect()), false);
    return img;
  };
  const uint64_t straight = wnd.Painter().StraightPaneCount();
  for (const auto& yuv : colours) {
    Hand(wnd, Solid(3, 704, 480, PlaneOrder::kI420, yuv[0], yuv[1], yuv[2]));
    const QImage img = render();
    uint8_t bgr[3];
    YuvPixelToBgr(yuv[0], yuv[1], yuv[2], bgr);
    EXPECT_EQ(Centre(img, pane), QColor(bgr[2], bgr[1], bgr[0]));
    const QImage& drawn = wnd.Pictures().PaneImage(3, pane.size(), part);
    ASSERT_EQ(drawn.size(), pane.size());
    if (bits) EXPECT_EQ(drawn.constBits(), bits);
    bits = drawn.constBits();
  }
  // Four panes: a new size, drawn as well.
  ASSERT_TRUE(wnd.Layout().SetLayout(1));
  const QRect quad = ToQRect(wnd.Layout().Geometry().PositionRect(3));
  const QImage img = render();
  uint8_t bgr[3];
  YuvPixelToBgr(41, 240, 110, bgr);
  EXPECT_EQ(Centre(img, quad), QColor(bgr[2], bgr[1], bgr[0]));
  EXPECT_EQ(wnd.Pictures().PaneImage(3, quad.size(), part).size(), quad.size());
  EXPECT_EQ(wnd.Painter().StraightPaneCount(), straight);
}

// The RGB painter writes each new picture straight into the pixels it
// paints where they are a plain 32-bit image: the window's own (its
// repaints) and an image rendered from it. Exactly the picture scaled to
// the pane, as the painter draws it through an image where it cannot write
// the pixels itself, in every layout. A picture painted again is drawn
// from the pane's image, not scaled once more.
TEST_F(WindowTest, ThePictureIsWrittenStraightIntoThePixelsPainted) {
  wnd.Osd().m_nCaptionStyle = 2;  // no captions over the picture
  wnd.show();
  for (int layout : {14, 0}) {
    SCOPED_TRACE(layout);
    ASSERT_TRUE(wnd.Layout().SetLayout(layout));
    Pump(50);
    const QRect pane = ToQRect(wnd.Layout().Geometry().PositionRect(0));
    const VideoPicture pic = Noise(0, 704, 480, uint32_t(layout + 1));
    const QImage expected = ScaledForPane(pic, pane.size());
    Hand(wnd, pic.Copy());
    // The window's repaint.
    const uint64_t straight = wnd.Painter().StraightPaneCount(), painted = wnd.Painter().PanePaintCount();
    ASSERT_TRUE(PollUntil([&] { return wnd.Painter().PanePaintCount() > painted; }));
    EXPECT_GT(wnd.Painter().StraightPaneCount(), straight);
    // The same picture painted again, into an image rendered from the
    // window; then a new one.
    const uint64_t once = wnd.Painter().StraightPaneCount();
    EXPECT_EQ(wnd.RenderToImage().copy(pane), expected);
    EXPECT_EQ(wnd.Painter().StraightPaneCount(), once);
    Hand(wnd, pic.Copy());
    EXPECT_EQ(wnd.RenderToImage().copy(pane), expected);
    EXPECT_EQ(wnd.Painter().StraightPaneCount(), once + 1);
    // Through an image: the same pixels.
    QImage rgb888(wnd.size(), QImage::Format_RGB888);
    {
      QPainter p(&rgb888);
      wnd.PaintPanes(p, QRegion(rgb888.rect()), false);
    }
    EXPECT_EQ(rgb888.copy(pane).convertToFormat(QImage::Format_RGB32), expected);
  }
}

// Written straight, the picture stays inside what the painter may paint:
// the rest of the pane keeps the pixels it had (those of other windows, in
// the window's backing store).
TEST_F(WindowTest, APictureWrittenStraightStaysInsideThePaintersClip) {
  wnd.Osd().m_nCaptionStyle = 2;  // no captions over the picture
  ASSERT_TRUE(wnd.Layout().SetLayout(0));
  const QRect pane = ToQRect(wnd.Layout().Geometry().PositionRect(0));
  const VideoPicture pic = Noise(0, 704, 480, 5);
  const QImage expected = ScaledForPane(pic, pane.size());
  Hand(wnd, pic.Copy());
  // A clip of two rectangles within the pane.
  const QRect left(pane.left(), pane.top(), pane.width() / 2 + 1, pane.height());
  const QRect corner(pane.right() - 20, pane.bottom() - 30, 21, 31);
  QImage img(wnd.size(), QImage::Format_RGB32);
  img.fill(qRgb(1, 2, 3));
  const uint64_t straight = wnd.Painter().StraightPaneCount();
  {
    QPainter p(&img);
    p.setClipRegion(QRegion(left) + QRegion(corner));
    wnd.PaintPanes(p, QRegion(img.rect()), false);
  }
  EXPECT_GT(wnd.Painter().StraightPaneCount(), straight);
  int wrong = 0, spilled = 0;
  for (int y = pane.top(); y <= pane.bottom(); ++y)
    for (int x = pane.left(); x <= pane.right(); ++x) {
      const QRgb got = img.pixel(x, y);
      if (left.contains(x, y) || corner.contains(x, y)) wrong += got != expected.pixel(x - pane.left(), y - pane.top());
      else spilled += got != qRgb(1, 2, 3);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(spilled, 0);
}

// The RGB mode cuts a planar picture's margins as it cuts a 24-bit one's
// (from column 6 of a 704-wide picture), not as the YUV mode does (from
// column 12): a band of luma in columns 6 to 11 shows at the pane's left edge.
TEST_F(WindowTest, TheRgbModeCutsPlanarPicturesItsOwnWay) {
  ASSERT_TRUE(wnd.Layout().SetLayout(0));  // one pane: the band is several pixels wide
  VideoPicture pic = Solid(0, 704, 480, PlaneOrder::kI420, 40, 128, 128);
  for (int row = 0; row < 480; ++row) std::memset(pic.buffer.get() + size_t(row) * 704 + 6, 220, 6);
  Hand(wnd, std::move(pic));
  const QImage img = wnd.RenderToImage();
  const QRect pane = ToQRect(wnd.Layout().Geometry().PositionRect(0));
  const int y = pane.center().y();
  EXPECT_GE(qGray(img.pixel(pane.left(), y)), 200);          // the band
  EXPECT_LE(qGray(img.pixel(pane.left() + 20, y)), 40);      // the picture
}

TEST_F(WindowTest, YuvPictureAppearsInItsPane) {
  // The GPU path where OpenGL works (run under Xvfb to see it); the RGB
  // painter always, showing the planar picture through the same conversion.
  const bool gpu = wnd.SetDrawMode(true);
  ASSERT_TRUE(wnd.Layout().SetLayout(14));
  Hand(wnd, Solid(9, 352, 240, PlaneOrder::kI420, 81, 90, 240));   // red, U plane first
  Hand(wnd, Solid(4, 352, 240, PlaneOrder::kYv12, 145, 54, 34));  // green, V plane first
  uint8_t red[3], green[3];
  YuvPixelToBgr(81, 90, 240, red);
  YuvPixelToBgr(145, 54, 34, green);
  const QColor redC(red[2], red[1], red[0]), greenC(green[2], green[1], green[0]);
  if (gpu) {
    wnd.show();
    Pump(200);
    const QImage img = wnd.RenderToImage();
    EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(9))), redC)) << Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(9))).name().toStdString();
    EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(4))), greenC));
  }
  wnd.SetDrawMode(false);
  const QImage img = wnd.RenderToImage();
  EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(9))), redC));
  EXPECT_TRUE(Near(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(4))), greenC));
}

TEST_F(WindowTest, WorkersMarkPanesAndRepaintsAreCoalesced) {
  ASSERT_TRUE(wnd.Layout().SetLayout(14));
  wnd.show();
  Pump(300);
  const uint64_t before = wnd.Painter().PanePaintCount();
  // 16 decoding threads hand over 10 pictures each without the interface
  // thread running in between.
  std::vector<std::thread> workers;
  for (int c = 0; c < 16; ++c)
    workers.emplace_back([&, c] {
      for (int k = 0; k < 10; ++k) Hand(wnd, Solid(c, 352, 240, PlaneOrder::kBgr24TopDown, uint8_t(c * 10), 100, 50));
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(wnd.Feed().ChangedMask(), 0xFFFF);
  ASSERT_TRUE(PollUntil([&] { return wnd.Feed().ChangedMask() == 0 && wnd.Painter().PanePaintCount() >= before + 16; }));
  Pump(200);
  // 160 hand-overs: each pane repainted once (a stray full repaint of the
  // window may add one more round).
  EXPECT_LE(wnd.Painter().PanePaintCount() - before, 32u);
}

// A picture handed over to a shown pane waits for the repaint that takes
// it, and whoever waits on it is told as that repaint takes it; a picture
// of a pane that is not on the page waits for nothing, and nothing waits
// on a window that does not paint (not yet shown, or hidden for a while).
TEST_F(WindowTest, APictureWaitsForTheRepaintOfItsShownPaneWhileTheWindowPaints) {
  struct Waiter : IPictureWaiter {
    std::atomic<int> told{0};
    void PictureTaken() override { ++told; }
  } waiter;
  ASSERT_TRUE(wnd.Layout().SetLayout(1));  // positions 0-3
  wnd.hide();
  Pump(CPaneFeed::kPaintingLapseMs + 100);
  Hand(wnd, Solid(2, 352, 240, PlaneOrder::kI420, 90, 128, 128));
  EXPECT_FALSE(wnd.Feed().PictureWaiting(2, &waiter));

  wnd.show();
  const uint64_t painted = wnd.Painter().PanePaintCount();
  ASSERT_TRUE(PollUntil([&] { return wnd.Painter().PanePaintCount() > painted; }));
  Hand(wnd, Solid(2, 352, 240, PlaneOrder::kI420, 90, 128, 128));
  Hand(wnd, Solid(5, 352, 240, PlaneOrder::kI420, 90, 128, 128));
  EXPECT_TRUE(wnd.Feed().PictureWaiting(2, &waiter));
  EXPECT_FALSE(wnd.Feed().PictureWaiting(5, &waiter));
  ASSERT_TRUE(PollUntil([&] { return waiter.told.load() == 1; }));
  EXPECT_FALSE(wnd.Feed().PictureWaiting(2, &waiter));  // taken

  // Forgotten before the repaint: not told.
  Hand(wnd, Solid(2, 352, 240, PlaneOrder::kI420, 90, 128, 128));
  EXPECT_TRUE(wnd.Feed().PictureWaiting(2, &waiter));
  wnd.Feed().ForgetWaiter(2, &waiter);
  ASSERT_TRUE(PollUntil([&] { return wnd.Feed().ChangedMask() == 0; }));
  Pump(100);
  EXPECT_EQ(waiter.told.load(), 1);
}

TEST_F(WindowTest, MissingPanesShowNoVideoUntilTheNextPicture) {
  ASSERT_TRUE(wnd.Layout().SetLayout(1));
  Hand(wnd, Solid(1, 352, 240, PlaneOrder::kBgr24TopDown, 0, 200, 0));
  Hand(wnd, Solid(2, 352, 240, PlaneOrder::kBgr24TopDown, 0, 0, 0));
  Hand(wnd, Solid(2, 352, 240, PlaneOrder::kBgr24TopDown, 0, 200, 0));
  wnd.Feed().PaintMissingPanes(1 << 2);  // only channel 2 has pictures
  EXPECT_EQ(wnd.Feed().MissingMask(), (1 << 0) | (1 << 1) | (1 << 3));
  QImage img = wnd.RenderToImage();
  EXPECT_NE(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(1))), QColor(0, 200, 0));
  EXPECT_EQ(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(2))), QColor(0, 200, 0));
  Hand(wnd, Solid(1, 352, 240, PlaneOrder::kBgr24TopDown, 0, 200, 0));
  img = wnd.RenderToImage();
  EXPECT_EQ(Centre(img, ToQRect(wnd.Layout().Geometry().PositionRect(1))), QColor(0, 200, 0));
}

TEST_F(WindowTest, FrameRateTimerAndFont) {
  for (int i = 0; i < 59; ++i) Hand(wnd, Solid(3, 32, 32, PlaneOrder::kI420, 1, 2, 3));
  Hand(wnd, Solid(4, 32, 32, PlaneOrder::kI420, 1, 2, 3));
  wnd.Osd().OnFrameRateTimer();
  EXPECT_EQ(wnd.Osd().GetFps(3), 30);
  EXPECT_EQ(wnd.Osd().GetFps(4), 1);
  EXPECT_EQ(wnd.Osd().GetFps(5), 0);
  wnd.Osd().OnFrameRateTimer();
  EXPECT_EQ(wnd.Osd().GetFps(3), 0);
  wnd.Osd().SetOsdFont(13, 700, "Arial");
  EXPECT_EQ(wnd.Osd().m_nOsdFontHeight, -17);
  int points = 0, weight = 0;
  char face[32];
  wnd.Osd().GetOsdFont(&points, &weight, face);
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

// The picture as a decoder would hand it over in the draw mode: planar
// (BT.601 limited range, U plane first) or 24-bit top row first.
VideoPicture PictureOf(int c, const QImage& img, bool yuv) {
  const int w = img.width(), h = img.height();
  VideoPicture p = Solid(c, w, h, yuv ? PlaneOrder::kI420 : PlaneOrder::kBgr24TopDown, 0, 0, 0);
  uint8_t* fb = p.buffer.get();
  if (!yuv) {
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) {
        const QRgb px = img.pixel(x, row);
        uint8_t* d = fb + (size_t(row) * w + x) * 3;
        d[0] = uint8_t(qBlue(px));
        d[1] = uint8_t(qGreen(px));
        d[2] = uint8_t(qRed(px));
      }
    return p;
  }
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
  return p;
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
  // Live video from a recorder: channel 13 lost, 14 covert; sound on
  // channels 0-3 with channel 2 selected; PTZ on channel 0.
  fakes::Session session;
  session.liveOn = true;
  session.dropMask = 1 << 13;
  session.hiddenMask = 1 << 14;
  session.audioMask = 0x000F;
  session.audioChannel = 2;
  session.SetCameraName("Camera");
  // The marks come from the resource pack, as the main window gives them.
  struct PackOwner : fakes::ScreenOwner {
    QImage ResourceBitmap(int id) const override { return ResImage(uint32_t(id)); }
  } owner;
  LoadResourcePack();
  owner.session = &session;
  owner.sound = true;
  owner.ptzChannel = 0;
  owner.ptzState = 2;
  CScreenWnd wnd(owner);
  QDir::setCurrent(cwd);
  wnd.CreateFrameBuffers(16);
  const bool gpu = wnd.IsYuvMode();
  wnd.PlaceWindow(0, 0, 1024, 768, 1, 0x969696);
  wnd.Osd().SetOsdFont(13, 700, "Arial");
  wnd.m_nDisplayMode = kDisplayLive;
  wnd.Layout().SetAvailableMask(0x7FFF, false);  // channel 15 has no video
  wnd.show();
  for (int c = 0; c < 15; ++c) {
    if (c == 13 || c == 14) continue;  // lost and covert: no pictures
    const int w = c % 3 == 0 ? 704 : 352, h = c % 3 == 0 ? 480 : 240;
    Hand(wnd, PictureOf(c, TestPicture(c, w, h), gpu));
  }
  wnd.Layout().SetSignalMask(0x1FFF);
  struct Shot { int layout; const char* name; };
  for (Shot shot : {Shot{0, "panes1"}, Shot{1, "panes4"}, Shot{14, "panes16"}}) {
    wnd.Layout().SetLayout(shot.layout);
    Pump(300);
    const QImage img = wnd.RenderToImage();
    const QString path = QString("%1/%2-%3.png").arg(dir, shot.name, gpu ? "yuv" : "rgb");
    EXPECT_TRUE(img.save(path));
  }
}
