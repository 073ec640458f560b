// Both decoding paths end to end into the display's pane pictures: queued
// items, the decoding thread, the real decoders, the hand-over, and the
// display core with its paint-time preparation.
#include <gtest/gtest.h>

#include <cstring>

#include "fakes/barecore.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "fakes/video.h"
#include "h264_fixture.h"
#include "media/decode/mpeg4decoder.h"
#include "media/decode/pixel.h"
#include "media/decode/videothread.h"
#include "media/display/screenwndcore.h"
#include "mpeg4_fixture.h"
#include "platform/library.h"

namespace {

using vidarc::CVideoThread;
using vidarc::PlaneOrder;

// The display core with or without the GPU (YUV) mode.
using Core = fakes::BareCore;

class VideoToDisplay : public testing::Test {
 protected:
  void Start(bool yuv) {
    owner.session = &session;
    session.liveOn = true;
    core = std::make_unique<Core>(owner, yuv);
    core->CreateFrameBuffers(16);
    core->Layout().SetLayout(14);
    core->Layout().SetAvailableMask(0xFFFF, true);
    core->m_nDisplayMode = vidarc::kDisplayLive;
    host.h264 = vidarc::LoadLibrary("H264_D1.dll");
    host.mpeg4 = vidarc::LoadLibrary("mp4core.dll");
    ASSERT_NE(host.h264, nullptr);
    ASSERT_EQ(core->IsYuvMode(), yuv);
  }
  std::unique_ptr<CVideoThread> Thread(int c, vidarc::DecoderKind kind = vidarc::kDecoderH264) {
    return std::make_unique<CVideoThread>(&host, &core->Feed(), c, vidarc::kDisplayLive, kind);
  }

  fakes::Session session;
  fakes::ScreenOwner owner;
  std::unique_ptr<Core> core;
  fakes::Host host;
};

TEST_F(VideoToDisplay, H264InYuvModeReachesThePaneExactly) {
  Start(true);
  const auto pic = fixture::RandomPicture(352, 240, 77);
  auto t = Thread(5);
  t->Append(fakes::Item(5, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  t->Append(fakes::Item(5, 1, 1, 352, 240, fixture::SkipP(352, 240, 1, 2)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 2; }));
  const vidarc::VideoPicture& p = core->Pictures().Picture(5);
  ASSERT_TRUE(p.IsValid());
  EXPECT_EQ(p.order, PlaneOrder::kI420);
  EXPECT_EQ(p.width, 352);
  EXPECT_EQ(p.height, 240);
  EXPECT_EQ(p.serial, 2u);
  EXPECT_EQ(fakes::I420Of(p), fixture::I420(pic));
  EXPECT_TRUE(core->Layout().m_wFrameMask & (1u << 5));
  std::string l1, l2;
  core->Osd().GetCaption(5, &l1, &l2, nullptr, nullptr);
  EXPECT_EQ(l1, "REC 360x240");
  EXPECT_EQ(l2, "LIVE  00");
}

// The RGB mode takes planar pictures too (one conversion, straight into the
// image the painter draws), and shows them upright.
TEST_F(VideoToDisplay, H264InRgbModeIsUpright) {
  Start(false);
  auto pic = fixture::FlatPicture(352, 240, 235, 128, 128);
  for (int y = 120; y < 240; ++y) std::memset(&pic.y[size_t(y) * 352], 16, 352);
  auto t = Thread(0);
  t->Append(fakes::Item(0, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 1; }));
  EXPECT_EQ(core->Pictures().Picture(0).order, PlaneOrder::kI420);
  const QImage& img = core->Pictures().RgbImage(0);
  ASSERT_EQ(img.size(), QSize(352, 240));
  EXPECT_GE(qGray(img.pixel(10, 5)), 250);  // top: white
  EXPECT_LE(qGray(img.pixel(10, 230)), 3);  // bottom: black
}

TEST_F(VideoToDisplay, Mpeg4StreamWithoutHeadersReachesThePane) {
  Start(true);
  ASSERT_NE(host.mpeg4, nullptr);
  constexpr int w = 352, h = 240, frames = 8;
  const auto enc = fixture::Encode(w, h, frames);
  ASSERT_EQ(enc.packets.size(), size_t(frames));
  const auto ref = fixture::ReferenceDecode(enc.packets, w, h);
  auto t = Thread(2, vidarc::kDecoderMpeg4);
  for (int n = 0; n < frames; ++n) {
    auto item = fakes::Item(2, n % 6 == 0 ? 0 : 1, 1, w, h, fixture::StripHeaders(enc.packets[size_t(n)]));
    ASSERT_TRUE(t->Append(std::move(item)));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == uint32_t(n + 1); })) << n;
    const vidarc::VideoPicture& p = core->Pictures().Picture(2);
    ASSERT_TRUE(p.IsValid());
    // The decoder wrote V before U; the planes read out in I420 order all
    // the same.
    EXPECT_EQ(p.order, PlaneOrder::kYv12);
    const auto planes = fakes::I420Of(p);
    EXPECT_GT(fixture::Psnr(planes.data(), ref[size_t(n)].data(), planes.size()), 40.0) << n;
  }
}

// In YUV mode the H.264 decoder lends the display its own picture. An
// interlaced one shown from one field is left as decoded and doubled as the
// display reads it: the planes as shown and the RGB painter's image are
// those of the picture the doubling copy used to hand over.
TEST_F(VideoToDisplay, LentH264PictureIsShownAsTheCopyWas) {
  Start(true);
  constexpr int w = 704, h = 480;
  const auto pic = fixture::RandomPicture(w, h, 31);
  for (const uint8_t deinterlace : {0, 1}) {
    SCOPED_TRACE(int(deinterlace));
    host.deinterlace = deinterlace;
    auto t = Thread(3);
    t->Append(fakes::Item(3, 0, 1, w, h, fixture::IdrPcm(pic)));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 1; }));
    const vidarc::VideoPicture& p = core->Pictures().Picture(3);
    ASSERT_TRUE(p.IsValid());
    ASSERT_TRUE(p.IsLent());
    EXPECT_EQ(bool(p.flags & vidarc::kPictureLinesDoubled), deinterlace == 0);
    // The loan holds the picture as decoded, odd lines and all.
    EXPECT_EQ(std::memcmp(p.Plane(0) + p.Stride(0), &pic.y[w], w), 0);

    // The old path's picture: the decoded planes in a buffer, doubled there.
    auto copied = fixture::I420(pic);
    if (deinterlace == 0) vidarc::DoubleLines(copied.data(), PlaneOrder::kI420, w, h);
    EXPECT_EQ(fakes::I420Of(p), copied);
    vidarc::VideoPicture old;
    old.channel = 4;
    old.width = w;
    old.height = h;
    old.flags = p.flags;
    old.buffer = vidarc::NewPictureBuffer();
    std::memcpy(old.buffer.get(), copied.data(), copied.size());
    core->Feed().Publish(old);
    const QImage lentImage = core->Pictures().RgbImage(3).copy();
    const QImage copiedImage = core->Pictures().RgbImage(4).copy();
    ASSERT_EQ(lentImage.size(), QSize(w, h));
    EXPECT_TRUE(lentImage == copiedImage);
    t->DestroyWindow();
  }
}

// The same picture in either form gives the same colours through the RGB
// painter's preparation.
TEST_F(VideoToDisplay, Mpeg4PictureForTheRgbPainter) {
  Start(false);
  ASSERT_NE(host.mpeg4, nullptr);
  constexpr int w = 352, h = 240;
  const auto enc = fixture::Encode(w, h, 1);
  auto t = Thread(1, vidarc::kDecoderMpeg4);
  t->Append(fakes::Item(1, 0, 1, w, h, fixture::StripHeaders(enc.packets[0])));
  ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 1; }));
  const QImage& img = core->Pictures().RgbImage(1);
  ASSERT_EQ(img.size(), QSize(w, h));
  const auto planes = fakes::I420Of(core->Pictures().Picture(1));
  for (int y : {3, 100, 201})
    for (int x : {8, 170, 333}) {
      uint8_t bgr[3];
      vidarc::YuvPixelToBgr(planes[size_t(y) * w + x], planes[size_t(w) * h + size_t(y / 2) * (w / 2) + x / 2],
                            planes[size_t(w) * h * 5 / 4 + size_t(y / 2) * (w / 2) + x / 2], bgr);
      EXPECT_EQ(img.pixel(x, y), qRgb(bgr[2], bgr[1], bgr[0])) << x << "," << y;
    }
}

}  // namespace
