// Both decoding paths end to end into the display's own frame buffers and
// pane pictures: queued items, the decoding thread, the real decoders, and
// the display core with its pixel routines.
#include <gtest/gtest.h>

#include <cstring>

#include "h264_fixture.h"
#include "media/decode/mpeg4decoder.h"
#include "media/display/screenwndcore.h"
#include "media/display/videodisplay.h"
#include "media/decode/videothread.h"
#include "mpeg4_fixture.h"
#include "platform/library.h"
#include "videofakes.h"

namespace {

using vidarc::CVideoThread;

// The display core with or without the GPU (YUV) mode.
class Core : public vidarc::CScreenCore {
 public:
  explicit Core(bool gpu) : m_gpu(gpu) {}

 protected:
  bool ProbeGpu() override { return m_gpu; }

 private:
  bool m_gpu;
};

class VideoToDisplay : public testing::Test {
 protected:
  void Start(bool yuv) {
    core = std::make_unique<Core>(yuv);
    core->CreateFrameBuffers(16);
    core->SetLayout(14);
    core->SetAvailableMask(0xFFFF, true);
    core->m_nDisplayMode = vidarc::kModeLive;
    display = std::make_unique<vidarc::CScreenVideoDisplay>(core.get());
    host.display = display.get();
    host.h264 = vidarc::LoadLibrary("H264_D1.dll");
    host.mpeg4 = vidarc::LoadLibrary("mp4core.dll");
    ASSERT_NE(host.h264, nullptr);
    ASSERT_EQ(core->IsYuvMode(), yuv);
  }
  vidarc::ChannelPicture Picture(int c) {
    std::lock_guard<std::mutex> g(core->m_csChannel[c]);
    return core->m_picture[c];
  }

  std::unique_ptr<Core> core;
  std::unique_ptr<vidarc::CScreenVideoDisplay> display;
  fakes::Host host;
};

TEST_F(VideoToDisplay, H264InYuvModeReachesThePaneExactly) {
  Start(true);
  const auto pic = fixture::RandomPicture(352, 240, 77);
  CVideoThread t(&host, 5);
  t.Append(fakes::Item(5, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  t.Append(fakes::Item(5, 1, 1, 352, 240, fixture::SkipP(352, 240, 1, 2)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 2; }));
  const auto p = Picture(5);
  ASSERT_TRUE(p.valid && p.yuv);
  EXPECT_EQ(p.width, 352);
  EXPECT_EQ(p.height, 240);
  EXPECT_EQ(p.planes, fixture::I420(pic));
  EXPECT_EQ(core->m_nDecoderKind, vidarc::kDecoderH264);
  EXPECT_TRUE(core->m_wFrameMask & (1u << 5));
  std::string l1, l2;
  core->GetCaption(5, &l1, &l2, nullptr, nullptr);
  EXPECT_EQ(l1, "REC 360x240");
  EXPECT_EQ(l2, "LIVE  00");
}

TEST_F(VideoToDisplay, H264InRgbModeIsUpright) {
  Start(false);
  auto pic = fixture::FlatPicture(352, 240, 235, 128, 128);
  for (int y = 120; y < 240; ++y) std::memset(&pic.y[size_t(y) * 352], 16, 352);
  CVideoThread t(&host, 0);
  t.Append(fakes::Item(0, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
  const auto p = Picture(0);
  ASSERT_TRUE(p.valid && !p.yuv);
  EXPECT_GE(qGray(p.rgb.pixel(10, 5)), 250);    // top: white
  EXPECT_LE(qGray(p.rgb.pixel(10, 230)), 3);    // bottom: black
}

TEST_F(VideoToDisplay, Mpeg4StreamWithoutHeadersReachesThePane) {
  Start(true);
  ASSERT_NE(host.mpeg4, nullptr);
  host.family = 1;
  constexpr int w = 352, h = 240, frames = 8;
  const auto enc = fixture::Encode(w, h, frames);
  ASSERT_EQ(enc.packets.size(), size_t(frames));
  const auto ref = fixture::ReferenceDecode(enc.packets, w, h);
  CVideoThread t(&host, 2);
  for (int n = 0; n < frames; ++n) {
    auto item = fakes::Item(2, n % 6 == 0 ? 0 : 1, 1, w, h, fixture::StripHeaders(enc.packets[size_t(n)]));
    ASSERT_TRUE(t.Append(std::move(item)));
    ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == uint32_t(n + 1); })) << n;
    const auto p = Picture(2);
    ASSERT_TRUE(p.valid && p.yuv);
    // The pane picture is I420 whatever order the decoder wrote.
    EXPECT_GT(fixture::Psnr(p.planes.data(), ref[size_t(n)].data(), p.planes.size()), 40.0) << n;
  }
  EXPECT_EQ(core->m_nDecoderKind, vidarc::kDecoderMpeg4);
}

}  // namespace
