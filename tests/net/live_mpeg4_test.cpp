// Live MPEG-4 video from a simulated Kestra recorder through the connection,
// the decoding threads and xvidcore into the display core's pane pictures,
// checked against FFmpeg's own decode of the same pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/owners.h"
#include "fakes/video.h"
#include "media/display/screenwndcore.h"
#include "fakes/barecore.h"
#include "mpeg4gen.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "pump.h"
#include "recorder_sim.h"
#include "util/bytes.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

using testutil::Pump;

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

// The weakest of the three planes (I420 pictures of w x h).
double PlanesPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  const size_t ys = size_t(w) * h, cs = ys / 4;
  if (a.size() < ys + 2 * cs || b.size() < ys + 2 * cs) return 0;
  return std::min({Psnr(a.data(), b.data(), ys), Psnr(a.data() + ys, b.data() + ys, cs),
                   Psnr(a.data() + ys + cs, b.data() + ys + cs, cs)});
}

class AudioSink : public ILiveAudioSink {
 public:
  explicit AudioSink(std::atomic<int>* records) : m_records(records) {}
  void AppendRecord(const uint8_t*) override { ++*m_records; }
  void Stop(bool) override {}
  void SetPause(bool) override {}
  void ClearOutput() override {}
  void StopBuffer() override {}

 private:
  std::atomic<int>* m_records;
};

using fakes::YuvCore;

class Owner : public fakes::NetOwner {
 public:
  Owner() : m_port([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }) {
    window = m_port.GetSafeHwnd();
    sound = true;
    core.CreateFrameBuffers(16);
    core.Layout().SetLayout(14);
  }
  IVideoDisplay* LiveDisplay() override { return &core.Feed(); }
  uint16_t ShownChannelMask() const override { return core.Layout().GetShownMask(); }
  void LiveStarting(int) override {
    core.Layout().SetAvailableMask(0, true);
    core.m_nDisplayMode = kDisplayLive;
  }
  void LiveChannels(uint16_t mask) override { core.Layout().SetAvailableMask(mask, false); }
  void LiveEnded() override {
    ended = true;
    core.Layout().SetAvailableMask(0, true);
    core.m_nDisplayMode = kDisplayIdle;
  }
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool) override {
    return std::make_unique<AudioSink>(&audioRecords);
  }

  fakes::ScreenOwner screenOwner;
  YuvCore core{screenOwner};
  std::atomic<bool> ended{false};
  std::atomic<int> audioRecords{0};

 private:
  CMsgPort m_port;
};

struct Case {
  uint8_t product;
  int channels, width, height;
  uint16_t mask;  // the channels asked for after the first request (0: keep all)
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.channels << " channels " << c.width << "x" << c.height; }

class LiveMpeg4 : public testing::Test {
 protected:
  // False (and the test skipped) when xvidcore is not there to decode.
  bool Login(uint8_t product, int channels) {
    if (!mpeg4) {
      skipped = true;
      return false;
    }
    recorder = std::make_unique<sim::CRecorderSim>(sim::MakeProfile(product, uint8_t(channels)));
    recorder->live() = live;
    EXPECT_TRUE(recorder->Start());
    net = std::make_unique<CScreenNet>(&owner);
    net->Facts().SetLogin("127.0.0.1", recorder->Port(), "admin", "1234", "");
    // Pictures stay as the decoder wrote them (no deinterlacing), so that
    // they compare with FFmpeg's.
    DecoderSettings settings;
    settings.mpeg4 = mpeg4;
    std::fill(std::begin(settings.deinterlace), std::end(settings.deinterlace), uint8_t(1));
    net->Streams().Decoders().SetDecoderSettings(settings);
    EXPECT_TRUE(net->StartConnect());
    return Pump([&] { return net->Session().IsLoggedIn() && net->Session().IsLiveOn(); });
  }
  void TearDown() override {
    if (net) net->DestroyWindow();
    net.reset();
    if (recorder) recorder->Stop();
  }
  const VideoPicture& Picture(int c) { return owner.core.Pictures().Picture(c); }
  std::vector<uint8_t> Planes(int c) { return fakes::I420Of(Picture(c)); }
  // FFmpeg's decode of the channel's frame `index` as the recorder sent it:
  // the pictures from the key frame before it, as the encoder wrote them.
  std::vector<uint8_t> Reference(int c, uint64_t index) {
    const auto stream = streamgen::Mpeg4TestLoop(c, live.width, live.height, live.loopFrames, live.keyInterval);
    const size_t loop = stream->packets.size();
    if (loop == 0) return {};
    uint64_t first = index;
    while (first > 0 && !stream->key[size_t(first % loop)]) --first;
    std::vector<std::vector<uint8_t>> packets;
    for (uint64_t i = first; i <= index; ++i) packets.push_back(stream->packets[size_t(i % loop)]);
    auto pictures = streamgen::DecodeMpeg4(packets, live.width, live.height);
    return pictures.size() == packets.size() ? pictures.back() : std::vector<uint8_t>{};
  }

  HMODULE mpeg4 = LoadLibrary("mp4core.dll");
  Owner owner;
  sim::LiveConfig live;
  std::unique_ptr<sim::CRecorderSim> recorder;
  std::unique_ptr<CScreenNet> net;
  bool skipped = false;
};

class LiveMpeg4Panes : public LiveMpeg4, public testing::WithParamInterface<Case> {};

TEST_P(LiveMpeg4Panes, PanesShowWhatFfmpegDecodesOfTheSamePictures) {
  const Case k = GetParam();
  live.width = k.width;
  live.height = k.height;
  live.fps = 10;
  live.fragmentSize = 700;  // key frames span many fragments
  live.keyInterval = 10;
  live.loopFrames = 30;
  const bool in = Login(k.product, k.channels);
  if (skipped) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed: MPEG-4 pictures cannot be decoded";
  ASSERT_TRUE(in);
  EXPECT_EQ(net->Session().ModelFamily(), kFamilyKestra);
  ASSERT_TRUE(recorder->LiveIsMpeg4());
  const uint16_t all = uint16_t(k.channels >= 16 ? 0xFFFF : (1u << k.channels) - 1);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(net->Streams().Decoders().HasVideoThread(c), ((all >> c) & 1) != 0) << c;

  uint16_t mask = all;
  if (k.mask) {
    // The operator picks a few channels: the main window asks for them.
    mask = k.mask;
    uint8_t payload[4];
    PutBE32(payload, mask);
    ASSERT_TRUE(net->Link().Send(LIVE_REQ, payload, sizeof payload));
    ASSERT_TRUE(recorder->WaitFor([&] { return recorder->LiveMask() == mask; }));
  }
  // Every asked-for channel goes on past two key frames after the request.
  int64_t start = 0;
  for (int c = 0; c < 16; ++c) start = std::max(start, recorder->LiveLastIndex(c));
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (((mask >> c) & 1) && (!Picture(c).IsValid() || recorder->LiveLastIndex(c) < start + 2 * live.keyInterval))
        return false;
    return true;
  }));
  EXPECT_EQ(Picture(0).order, PlaneOrder::kYv12);
  recorder->StopLiveStream();

  std::vector<int> shown;
  for (int c = 0; c < 16; ++c) {
    if (!((mask >> c) & 1)) {
      // Not asked for since the request: nothing more was sent.
      EXPECT_LE(recorder->LiveLastIndex(c), start) << c;
      continue;
    }
    SCOPED_TRACE("channel " + std::to_string(c + 1));
    shown.push_back(c);
    const uint64_t last = uint64_t(recorder->LiveLastIndex(c));
    const auto stream = streamgen::Mpeg4TestLoop(c, live.width, live.height, live.loopFrames, live.keyInterval);
    ASSERT_EQ(stream->packets.size(), size_t(live.loopFrames));
    // What went out is the encoder's picture without its headers.
    EXPECT_EQ(recorder->LiveFrameData(c, last), streamgen::CutToPicture(stream->packets[last % stream->packets.size()]));
    const auto expect = Reference(c, last);
    ASSERT_FALSE(expect.empty());
    double psnr = 0;
    const bool close = Pump(
        [&] {
          const VideoPicture& p = Picture(c);
          psnr = p.width == live.width && p.height == live.height ? PlanesPsnr(Planes(c), expect, k.width, k.height)
                                                                  : 0;
          return psnr > 40.0;
        },
        10000);
    EXPECT_TRUE(close) << "PSNR " << psnr << " dB against FFmpeg's decode of frame " << last;
  }
  // Distinguishable: the panes differ from each other.
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_LT(PlanesPsnr(Planes(shown[i]), Planes(shown[j]), k.width, k.height), 30.0)
          << shown[i] << " and " << shown[j];
  // Audio blocks came with the pictures.
  EXPECT_GT(net->Live().Counts().LiveAudioBlocks(), 0u);
  EXPECT_GT(owner.audioRecords.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kestra, LiveMpeg4Panes,
    testing::Values(
        // Sixteen channels, five of them asked for, channel 16 among them.
        Case{1, 16, 352, 240, uint16_t(1u << 0 | 1u << 3 | 1u << 6 | 1u << 10 | 1u << 15)},
        // Four channels of an interlaced size: each picture carries the flag
        // without which such a picture is never decoded.
        Case{0, 4, 704, 480, 0}),
    [](const testing::TestParamInfo<Case>& i) {
      return std::to_string(i.param.channels) + "ch" + std::to_string(i.param.width) + "x" +
             std::to_string(i.param.height);
    });

TEST_F(LiveMpeg4, StopLiveStopsTheStreamAndDropsLateFragments) {
  live.width = 176;
  live.height = 144;
  live.fps = 15;
  live.fragmentSize = 300;
  live.keyInterval = 5;
  live.loopFrames = 30;
  live.fragmentsAfterStop = 4;
  const bool in = Login(1, 4);
  if (skipped) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed: MPEG-4 pictures cannot be decoded";
  ASSERT_TRUE(in);
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 4; ++c)
      if (!Picture(c).IsValid()) return false;
    return net->Live().Counts().LiveFrames() > 20;
  }));
  net->Live().StopLive();
  EXPECT_FALSE(net->Session().IsLiveOn());
  for (int c = 0; c < 16; ++c) EXPECT_FALSE(net->Streams().Decoders().HasVideoThread(c));
  EXPECT_TRUE(owner.ended.load());
  ASSERT_TRUE(recorder->WaitFor([&] { return !recorder->MessagesOf(LIVE_STOP).empty(); }));
  ASSERT_TRUE(recorder->WaitFor([&] { return !recorder->LiveStreaming(); }));
  const uint32_t frames = net->Live().Counts().LiveFrames();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(net->Live().Counts().LiveFrames(), frames);
  EXPECT_TRUE(net->IsOpen());  // the late fragments were read, the stream stays aligned
  // Live again: new decoding threads start at the next key frame and hand
  // new pictures over.
  uint64_t before[4];
  for (int c = 0; c < 4; ++c) before[c] = Picture(c).serial;
  net->Live().SendLiveRequest();
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 4; ++c)
      if (Picture(c).serial <= before[c]) return false;
    return net->Live().Counts().LiveFrames() > frames + 5;
  }));
}

}  // namespace
