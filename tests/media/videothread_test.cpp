// The decoding thread's loop against stand-ins: restart and key-frame gate,
// queue pressure, live drop, checks on untrusted items, stopping, and the
// whole H.264 road into a frame buffer with the real decoder library.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "h264_fixture.h"
#include "media/decode/h264decoder.h"
#include "media/decode/h264header.h"
#include "media/decode/videothread.h"
#include "platform/library.h"
#include "videofakes.h"

using vidarc::CVideoThread;

namespace {

class VideoThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    host.display = &display;
    shared = std::make_shared<fakes::Decoder::Shared>();
    CVideoThread::ResetInitErrorNotice();
  }
  CVideoThread::DecoderFactory Factory() {
    auto s = shared;
    return [s](int kind, bool) {
      {
        std::lock_guard<std::mutex> g(s->m);
        s->kinds.push_back(kind);
      }
      return std::make_unique<fakes::Decoder>(s, kind);
    };
  }
  uint32_t Handled(const CVideoThread& t) {
    const auto& s = t.Stats();
    return s.decoded + s.refused + s.skipped + s.liveDropped + s.badChannel + s.badSize + s.badLength;
  }
  // The id bytes of the decoded pictures, and whether each carried "HDR".
  std::vector<std::pair<int, bool>> Decoded() {
    std::lock_guard<std::mutex> g(shared->m);
    std::vector<std::pair<int, bool>> out;
    for (const auto& c : shared->calls) {
      const bool hdr = c.size() > 3 && std::memcmp(c.data(), "HDR", 3) == 0;
      out.emplace_back(hdr ? c[3] : c[0], hdr);
    }
    return out;
  }

  fakes::Display display;
  fakes::Host host;
  std::shared_ptr<fakes::Decoder::Shared> shared;
};

struct Step {
  int id, type;
  uint32_t serial;
  int w, h;
};

TEST_F(VideoThreadTest, RestartAndKeyFrameGate) {
  const Step steps[] = {
      {1, 1, 1, 352, 240},   // before the first key frame: dropped
      {2, 0, 1, 352, 240},   // key frame: decoder restarted, header in front
      {3, 1, 1, 352, 240},   // decoded
      {4, 3, 1, 352, 240},   // unknown type: never decoded
      {5, 2, 2, 352, 240},   // new serial: a new stream, dropped until its key frame
      {6, 0, 2, 352, 240},   // decoded with header
      {7, 0, 2, 704, 480},   // size change on the same serial: restarts on this key frame
      {8, 1, 2, 704, 480},   // ...and counts the next one as a new stream again: dropped
      {9, 0, 2, 704, 480},   // decoded with header
      {10, 2, 2, 704, 480},  // decoded
  };
  CVideoThread t(&host, 3, Factory());
  for (const Step& s : steps) ASSERT_TRUE(t.Append(fakes::Item(3, s.type, s.serial, s.w, s.h, {uint8_t(s.id), 0xAA})));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 10; }));
  const std::vector<std::pair<int, bool>> expect = {{2, true}, {3, false}, {6, true}, {7, true}, {9, true}, {10, false}};
  EXPECT_EQ(Decoded(), expect);
  EXPECT_EQ(display.clears, 4);    // one per restart
  EXPECT_EQ(display.surfaces, 4);  // YUV drawing: the surface fits each restart
  EXPECT_EQ(display.draws, 6);
  EXPECT_EQ(display.decoderKind, vidarc::kDecoderKindH264);
  EXPECT_EQ(display.width[3], 704);
  EXPECT_EQ(display.height[3], 480);
  for (uint8_t b : shared->paddingSeen) EXPECT_EQ(b, 0);
  EXPECT_TRUE(t.DestroyWindow());
}

TEST_F(VideoThreadTest, QueuePressureDropsUntilKeyFrame) {
  shared->gateClosed = true;
  CVideoThread t(&host, 0, Factory());
  ASSERT_TRUE(t.Append(fakes::Item(0, 0, 1, 352, 240, {0})));
  // The first picture is held inside the decoder while 110 more arrive.
  ASSERT_TRUE(fakes::WaitFor([&] { return t.QueuedCount() == 0; }));
  for (int i = 1; i <= 110; ++i) ASSERT_TRUE(t.Append(fakes::Item(0, i == 51 ? 0 : 1, 1, 352, 240, {uint8_t(i)})));
  {
    std::lock_guard<std::mutex> g(shared->m);
    shared->gateClosed = false;
  }
  shared->cv.notify_all();
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 111; }));
  std::vector<int> ids;
  for (auto [id, hdr] : Decoded()) ids.push_back(id);
  std::vector<int> expect = {0};
  for (int i = 51; i <= 110; ++i) expect.push_back(i);
  EXPECT_EQ(ids, expect);
  EXPECT_EQ(t.Stats().skipped, 50u);
}

TEST_F(VideoThreadTest, LiveDropLeavesTheFrameBufferAlone) {
  host.dropMask = 1u << 2;
  CVideoThread t(&host, 2, Factory());
  display.frames[2][0] = 0x77;
  for (int i = 0; i < 5; ++i) t.Append(fakes::Item(2, i == 0 ? 0 : 1, 1, 352, 240, {uint8_t(i)}));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 5; }));
  EXPECT_EQ(t.Stats().liveDropped, 5u);
  EXPECT_TRUE(Decoded().empty());
  EXPECT_EQ(display.frames[2][0], 0x77);
  EXPECT_EQ(display.clears, 0);
  EXPECT_EQ(display.draws, 0);
}

TEST_F(VideoThreadTest, ChoosesTheDecoderOncePerThread) {
  struct Case {
    int mode;
    bool connection;
    int family;
    int kind;  // 0: the thread ends at once
  };
  const Case cases[] = {{vidarc::kModeLive, true, 1, vidarc::kDecoderKindMpeg4},
                        {vidarc::kModeLive, true, 2, vidarc::kDecoderKindH264},
                        {vidarc::kModeRemotePlay, true, 1, vidarc::kDecoderKindMpeg4},
                        {vidarc::kModeLocalPlay, false, 1, vidarc::kDecoderKindH264},
                        {vidarc::kModeLive, false, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.family);
    display.mode = c.mode;
    host.connection = c.connection;
    host.family = c.family;
    shared->kinds.clear();
    CVideoThread t(&host, 0, Factory());
    if (c.kind == 0) {
      // Ends at once with its id cleared; producers' items are refused and
      // the owner's drain-then-stop ends without waiting for a drain.
      ASSERT_TRUE(fakes::WaitFor([&] { return !t.IsRunning(); }));
      EXPECT_FALSE(t.Append(fakes::Item(0, 0, 1, 352, 240, {1})));
      EXPECT_TRUE(t.DestroyWindow(true));
      EXPECT_TRUE(shared->kinds.empty());
    } else {
      ASSERT_TRUE(fakes::WaitFor([&] {
        std::lock_guard<std::mutex> g(shared->m);
        return !shared->kinds.empty();
      }));
      EXPECT_EQ(shared->kinds, std::vector<int>{c.kind});
      EXPECT_EQ(display.decoderKind, c.kind);
      EXPECT_TRUE(t.DestroyWindow());
    }
  }
}

TEST_F(VideoThreadTest, Mpeg4InterlacedPictureWithoutFlagIsNeverDecoded) {
  host.family = 1;
  CVideoThread t(&host, 0, Factory());
  auto key = fakes::Item(0, 0, 1, 704, 480, {1});
  key->info.flag = 0;
  t.Append(std::move(key));
  t.Append(fakes::Item(0, 0, 1, 704, 480, {2}));  // flag 1: decoded
  t.Append(fakes::Item(0, 1, 1, 704, 480, {3}));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 3; }));
  std::vector<int> ids;
  for (auto [id, hdr] : Decoded()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  // MPEG-4 pictures of interlaced height are deinterlaced when the setting
  // asks (0); RGB drawing converts them.
  EXPECT_EQ(display.deinterlaced, 0);
}

TEST_F(VideoThreadTest, PostProcessingByPathAndDrawMode) {
  struct Case {
    int family;
    bool yuv;
    int h;
    int flips, rgbDoubles, yuvDoubles, conversions, deinterlaced;
  };
  const Case cases[] = {
      {2, true, 480, 0, 0, 1, 0, 0},  {2, false, 480, 1, 1, 0, 0, 0}, {2, false, 240, 1, 0, 0, 0, 0},
      {2, true, 240, 0, 0, 0, 0, 0},  {1, true, 576, 0, 0, 0, 0, 1},  {1, false, 576, 0, 0, 0, 1, 1},
      {1, false, 288, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family * 10000 + c.yuv * 1000 + c.h);
    fakes::Display d;
    d.yuv = c.yuv;
    host.display = &d;
    host.family = c.family;
    host.deinterlace = 0;
    CVideoThread t(&host, 1, Factory());
    t.Append(fakes::Item(1, 0, 1, 704, c.h, {1}));
    ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
    t.DestroyWindow();
    EXPECT_EQ(d.flips, c.flips);
    EXPECT_EQ(d.doubledRgb, c.rgbDoubles);
    EXPECT_EQ(d.doubledYuv, c.yuvDoubles);
    EXPECT_EQ(d.conversions, c.conversions);
    EXPECT_EQ(d.deinterlaced, c.deinterlaced);
  }
  host.display = &display;
}

TEST_F(VideoThreadTest, CaptionsAndAudioMark) {
  display.mode = vidarc::kModeLive;
  host.facts.audioMask = 1;
  host.audioChannelState = 2;
  CVideoThread t(&host, 0, Factory());
  t.Append(fakes::Item(0, 0, 1, 352, 240, {1}));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
  EXPECT_EQ(t.LastCaption(0), "1:REC 360x240");
  EXPECT_EQ(t.LastCaption(1), "LIVE  07");
  EXPECT_EQ(display.audioState, 0);
  EXPECT_EQ(display.audioX, 8 * 10 + 45);  // 8 characters of 0.85 x 12 = 10 pixels

  // The operator's own name wins; with no audio in the block the mark goes.
  {
    std::lock_guard<std::mutex> g(host.m);
    host.ownName = "Door";
  }
  host.facts.audioMask = 0;
  display.captionStyle = 1;
  t.Append(fakes::Item(0, 1, 1, 352, 240, {2}));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 2; }));
  EXPECT_EQ(t.LastCaption(0), "1:Door");
  EXPECT_EQ(display.audioState, -1);
  t.DestroyWindow();
  // The loop's end removes the mark.
  EXPECT_EQ(display.audioState, -1);
}

TEST_F(VideoThreadTest, PlaybackCaptionUsesTheItemNameAndTheClock) {
  display.mode = vidarc::kModeRemotePlay;
  host.hasClock = true;
  host.clockTime = 123456;
  CVideoThread t(&host, 0, Factory());
  t.Append(fakes::Item(0, 0, 1, 704, 480, {1}));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
  EXPECT_EQ(t.LastCaption(0), "1:ITEMCAM 720x480");
  EXPECT_EQ(t.LastCaption(1), "R-PLAY  07");
  EXPECT_EQ(host.mainClock, 123456u);
  EXPECT_EQ(display.osdTime[0], 123456u);
}

TEST_F(VideoThreadTest, FloodOfBadItemsIsCountedAndNeverRead) {
  CVideoThread t(&host, 4, Factory());
  std::mt19937 rng(42);
  int expectBadSize = 0, expectBadLength = 0, expectBadChannel = 0, total = 0;
  for (int i = 0; i < 300; ++i) {
    const int kind = i % 6;
    std::vector<uint8_t> data(1 + rng() % 64, uint8_t(i));
    auto item = fakes::Item(4, 0, 1, 352, 240, data);
    switch (kind) {
      case 0: item->info.width = uint16_t(736 + 16 * (rng() % 100)); ++expectBadSize; break;
      case 1: item->info.height = uint16_t(rng() % 16); ++expectBadSize; break;
      case 2: item->info.frameLength = uint32_t(data.size() + 1 + rng() % 5000); ++expectBadLength; break;
      case 3: item->data.resize(item->data.size() / 2); ++expectBadLength; break;  // truncated
      case 4: item->info.channel = uint8_t(5 + rng() % 11); ++expectBadChannel; break;
      case 5:  // longer than the decode buffer
        item->data.assign(vidarc::kFrameBufferBytes, 1);
        item->info.dataLength = item->info.frameLength = uint32_t(item->data.size());
        ++expectBadLength;
        break;
    }
    ++total;
    ASSERT_TRUE(t.Append(std::move(item)));
  }
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == uint32_t(total); }));
  EXPECT_EQ(t.Stats().badSize, uint32_t(expectBadSize));
  EXPECT_EQ(t.Stats().badLength, uint32_t(expectBadLength));
  EXPECT_EQ(t.Stats().badChannel, uint32_t(expectBadChannel));
  EXPECT_TRUE(Decoded().empty());
}

// Items made by the thread reuse the buffers of pictures it has finished
// with; each must carry its own frame exactly: no byte, length, header or
// field of an earlier, longer one.
TEST_F(VideoThreadTest, ReusedItemsCarryOnlyTheirOwnFrame) {
  CVideoThread t(&host, 2, Factory());
  const size_t sizes[] = {200000, 40, 120000, 3, 64, 150000, 7};
  std::vector<std::vector<uint8_t>> sent;
  uint32_t time = 1000;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::vector<uint8_t> data(sizes[i]);
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(i * 31 + k);
    data[0] = uint8_t(i);
    vidarc::FrameInfo fi{};
    fi.channel = 2;
    fi.frameType = i == 0 ? 0 : 1;
    fi.width = 352;
    fi.height = 240;
    fi.streamSerial = 1;
    fi.frameLength = uint32_t(data.size());
    uint8_t header[16] = {};
    ++time;
    std::memcpy(header + 12, &time, 4);
    auto item = t.MakeItem(fi, i % 2 ? header : nullptr, data.data(), data.size());
    ASSERT_EQ(item->data, data);
    EXPECT_EQ(item->info.dataLength, data.size());
    EXPECT_EQ(item->FrameTime(), i % 2 ? time : 0u);
    ASSERT_TRUE(t.Append(std::move(item)));
    sent.push_back(data);
    // One at a time, so that every later item can be a reused one.
    ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == i + 1; }));
  }
  std::lock_guard<std::mutex> g(shared->m);
  ASSERT_EQ(shared->calls.size(), sent.size());
  EXPECT_EQ(std::vector<uint8_t>(shared->calls[0].begin() + 3, shared->calls[0].end()), sent[0]);  // "HDR" first
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(shared->calls[i], sent[i]) << i;
  // The buffers were indeed reused: a small frame now sits in a large one.
  auto next = t.MakeItem(vidarc::FrameInfo{}, nullptr, sent[1].data(), 1);
  EXPECT_GE(next->data.capacity(), 120000u);
  EXPECT_EQ(next->data.size(), 1u);
}

TEST_F(VideoThreadTest, StopFreesWhatIsStillQueued) {
  shared->gateClosed = true;
  auto t = std::make_unique<CVideoThread>(&host, 0, Factory());
  t->Append(fakes::Item(0, 0, 1, 352, 240, {0}));
  ASSERT_TRUE(fakes::WaitFor([&] { return t->QueuedCount() == 0; }));
  for (int i = 0; i < 50; ++i) t->Append(fakes::Item(0, 1, 1, 352, 240, std::vector<uint8_t>(1000, 1)));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> g(shared->m);
    shared->gateClosed = false;
    shared->cv.notify_all();
  });
  // Not a drain: the owner stops at once; the leak checker sees the rest freed.
  EXPECT_TRUE(t->DestroyWindow(false));
  release.join();
  EXPECT_EQ(t->QueuedCount(), 0u);
  EXPECT_FALSE(t->Append(fakes::Item(0, 0, 1, 352, 240, {1})));
  t.reset();
}

// The whole road with the real library: queued H.264 pictures reach the
// channel's frame buffer with their exact pixels.
class VideoThreadH264 : public VideoThreadTest {
 protected:
  void SetUp() override {
    VideoThreadTest::SetUp();
    host.h264 = vidarc::LoadLibrary("H264_D1.dll");
    ASSERT_NE(host.h264, nullptr);
  }
  // The library stays loaded: decoding threads touched thread-local storage
  // of the codec library, which unloading would leave unreachable.
};

TEST_F(VideoThreadH264, YuvModeFrameBufferHoldsThePicture) {
  const auto pic = fixture::RandomPicture(352, 240, 5);
  CVideoThread t(&host, 6);
  auto key = fixture::IdrPcm(pic);
  t.Append(fakes::Item(6, 1, 9, 352, 240, fixture::SkipP(352, 240, 1, 2)));  // before the key: dropped
  t.Append(fakes::Item(6, 0, 9, 352, 240, key));
  for (uint32_t f = 1; f <= 3; ++f) t.Append(fakes::Item(6, 1, 9, 352, 240, fixture::SkipP(352, 240, f, 2 * f)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 5; }));
  EXPECT_EQ(t.Stats().decoded, 4u);
  const auto expect = fixture::I420(pic);
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), display.frames[6].begin()));
  EXPECT_EQ(display.decoderKind, vidarc::kDecoderKindH264);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(VideoThreadH264, RgbModeFrameBufferIsBottomUp) {
  display.yuv = false;
  auto pic = fixture::FlatPicture(352, 240, 235, 128, 128);  // white top...
  for (int y = 120; y < 240; ++y) std::memset(&pic.y[size_t(y) * 352], 16, 352);  // ...black bottom
  CVideoThread t(&host, 0);
  t.Append(fakes::Item(0, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
  const auto& fb = display.frames[0];
  EXPECT_LE(fb[(size_t(5) * 352 + 10) * 3], 2);      // first row in the buffer: the bottom (black)
  EXPECT_GE(fb[(size_t(235) * 352 + 10) * 3], 253);  // last rows: the top (white)
}

TEST_F(VideoThreadH264, DamagedStreamIsDecodedOrDroppedSafely) {
  const auto pic = fixture::RandomPicture(176, 144, 3);
  const auto key = fixture::IdrPcm(pic);
  CVideoThread t(&host, 1);
  std::mt19937 rng(11);
  int total = 0;
  for (int i = 0; i < 120; ++i) {
    std::vector<uint8_t> data = i % 10 == 0 ? key : fixture::SkipP(176, 144, uint32_t(i), uint32_t(2 * i));
    if (i % 10 != 0 || i > 50) {
      for (int k = 0; k < 1 + i % 7; ++k) data[4 + rng() % (data.size() - 4)] ^= uint8_t(1 + rng() % 255);
      data.resize(1 + rng() % data.size());
    }
    t.Append(fakes::Item(1, i % 10 == 0 ? 0 : 1, 1, 176, 144, data));
    ++total;
  }
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == uint32_t(total); }));
  EXPECT_GT(t.Stats().decoded, 0u);
}

// The result contract of the H.264 library, with a fake library: which
// answers give a picture, and how many calls each sequence takes.
struct Script {
  std::vector<int> results;
  bool picture;
  int calls;
  int reopens;
};

std::vector<int> g_results;
size_t g_next = 0;
int g_calls = 0, g_inits = 0;
int FakeInit(void* block) {
  ++g_inits;
  std::memset(static_cast<uint8_t*>(block) + kH264BlockOpenWord, 1, 1);
  return 0;
}
int FakeGet(void*, const uint8_t*, int, uint8_t*) {
  ++g_calls;
  return g_next < g_results.size() ? g_results[g_next++] : g_results.back();
}
int FakeUninit(void* block) {
  std::memset(static_cast<uint8_t*>(block) + kH264BlockOpenWord, 0, 4);
  return 0;
}

void PrintTo(const Script& s, std::ostream* os) {
  for (int r : s.results) *os << r << " ";
}

class ResultCodes : public testing::TestWithParam<Script> {};

TEST_P(ResultCodes, Table) {
  const Script& s = GetParam();
  vidarc::CH264Decoder d(vidarc::CH264Decoder::Functions{FakeInit, FakeGet, FakeUninit}, false);
  ASSERT_TRUE(d.Open());
  g_results = s.results;
  g_next = 0;
  g_calls = 0;
  g_inits = 0;
  uint8_t buf[8] = {1, 2, 3}, frame[16];
  EXPECT_EQ(d.Decode(buf, 3, 16, 16, frame), s.picture);
  EXPECT_EQ(g_calls, s.calls);
  EXPECT_EQ(g_inits, s.reopens);
}

INSTANTIATE_TEST_SUITE_P(
    H264, ResultCodes,
    testing::Values(Script{{0}, true, 1, 0}, Script{{5}, true, 1, 0}, Script{{2}, false, 1, 0},
                    Script{{3}, false, 1, 0}, Script{{4}, false, 1, 0}, Script{{7}, false, 1, 0},
                    Script{{-1}, false, 1, 0}, Script{{1, 0}, true, 2, 0}, Script{{1, 1, 1, 5}, true, 4, 0},
                    Script{{1}, false, 1 + vidarc::CH264Decoder::kMaxCallAgain, 0},
                    Script{{-5, 0}, true, 2, 1}, Script{{-5, 1, 0}, true, 3, 1},
                    Script{{-5}, false, 1 + vidarc::CH264Decoder::kMaxReopen, vidarc::CH264Decoder::kMaxReopen}),
    [](const testing::TestParamInfo<Script>& i) {
      std::string name;
      for (int r : i.param.results) name += (name.empty() ? "" : "_") + (r < 0 ? "minus" + std::to_string(-r) : std::to_string(r));
      return name;
    });

int FailingInit(void*) { return -1; }

TEST_F(VideoThreadTest, InitErrorIsAskedForOncePerRun) {
  host.h264 = nullptr;
  auto factory = [](int, bool rgb) {
    return std::make_unique<vidarc::CH264Decoder>(vidarc::CH264Decoder::Functions{FailingInit, FakeGet, FakeUninit},
                                                  rgb);
  };
  {
    CVideoThread a(&host, 0, factory), b(&host, 1, factory);
    ASSERT_TRUE(fakes::WaitFor([&] {
      std::lock_guard<std::mutex> g(host.m);
      return !host.messages.empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::lock_guard<std::mutex> g(host.m);
  ASSERT_EQ(host.messages, std::vector<vidarc::WPARAM>{vidarc::kPlainBoxH264InitError});
  EXPECT_STREQ(vidarc::VideoPlainBoxText(host.messages[0]), "H.264 Decoder Init Error !");
  EXPECT_EQ(vidarc::VideoPlainBoxText(1), nullptr);
}

}  // namespace
