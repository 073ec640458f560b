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
#include "fakes/video.h"

using vidarc::CVideoThread;
using vidarc::PlaneOrder;

namespace {

class VideoThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    shared = std::make_shared<fakes::Decoder::Shared>();
    CVideoThread::ResetInitErrorNotice();
  }
  CVideoThread::DecoderFactory Factory() {
    auto s = shared;
    return [s](vidarc::DecoderKind kind, bool rgb) {
      {
        std::lock_guard<std::mutex> g(s->m);
        s->kinds.push_back(kind);
        s->rgb.push_back(rgb);
      }
      return std::make_unique<fakes::Decoder>(s, kind, rgb);
    };
  }
  // A live channel's thread decoding with `kind` into `d` (the fixture's
  // display when none is given).
  std::unique_ptr<CVideoThread> Thread(int channel, vidarc::DecoderKind kind = vidarc::kDecoderH264,
                                       fakes::Display* d = nullptr,
                                       vidarc::DisplayMode mode = vidarc::kDisplayLive) {
    return std::make_unique<CVideoThread>(&host, d ? d : &display, channel, mode, kind, Factory());
  }
  uint32_t Handled(const CVideoThread& t) {
    const auto& s = t.Stats();
    return s.decoded + s.refused + s.skipped + s.stale + s.liveDropped + s.badChannel + s.badSize + s.badLength;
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
      {8, 1, 2, 704, 480},   // the same stream goes on at the new size: decoded
      {9, 0, 2, 704, 480},   // a key frame of the running stream: decoded, no restart
      {10, 2, 2, 704, 480},  // decoded
      {11, 1, 2, 352, 240},  // back to the first size: dropped until its key frame
      {12, 0, 2, 352, 240},  // restarts with header
      {13, 1, 2, 352, 240},  // decoded
  };
  auto t = Thread(3);
  // Each new serial once the items before it are done (queued behind them
  // it would leave them stale).
  uint32_t handed = 0;
  for (const Step& s : steps) {
    if (s.serial != 1) ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == handed; }));
    ASSERT_TRUE(t->Append(fakes::Item(3, s.type, s.serial, s.w, s.h, {uint8_t(s.id), 0xAA})));
    ++handed;
  }
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 13; }));
  EXPECT_EQ(t->Stats().stale, 0u);
  const std::vector<std::pair<int, bool>> expect = {{2, true},  {3, false}, {6, true},  {7, true},
                                                    {8, false}, {9, false}, {10, false}, {12, true}, {13, false}};
  EXPECT_EQ(Decoded(), expect);
  // Every decoded picture is handed over whole; the four that started a
  // stream say so.
  EXPECT_EQ(display.published, 9);
  EXPECT_EQ(display.flags[vidarc::kPictureStreamStart], 4);
  display.With(3, [](const vidarc::VideoPicture& p) {
    EXPECT_EQ(p.order, PlaneOrder::kI420);  // the YUV draw mode
    EXPECT_EQ(p.width, 352);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.buffer.get()[0], 13);
    return 0;
  });
  for (uint8_t b : shared->paddingSeen) EXPECT_EQ(b, 0);
  EXPECT_TRUE(t->DestroyWindow());
}

TEST_F(VideoThreadTest, QueuePressureDropsUntilKeyFrame) {
  shared->gateClosed = true;
  auto t = Thread(0);
  ASSERT_TRUE(t->Append(fakes::Item(0, 0, 1, 352, 240, {0})));
  // The first picture is held inside the decoder while 110 more arrive.
  ASSERT_TRUE(fakes::WaitFor([&] { return t->QueuedCount() == 0; }));
  for (int i = 1; i <= 110; ++i) ASSERT_TRUE(t->Append(fakes::Item(0, i == 51 ? 0 : 1, 1, 352, 240, {uint8_t(i)})));
  {
    std::lock_guard<std::mutex> g(shared->m);
    shared->gateClosed = false;
  }
  shared->cv.notify_all();
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 111; }));
  std::vector<int> ids;
  for (auto [id, hdr] : Decoded()) ids.push_back(id);
  std::vector<int> expect = {0};
  for (int i = 51; i <= 110; ++i) expect.push_back(i);
  EXPECT_EQ(ids, expect);
  EXPECT_EQ(t->Stats().skipped, 50u);
}

// Whatever the source, the pictures of a stream that its producer has left
// (another serial queued behind them: a seek, a new request, a new segment)
// are dropped untouched while they wait; the new stream starts at its key
// frame. A serial that comes back (a new playback numbers from 0 again)
// counts as new as well.
TEST_F(VideoThreadTest, AStreamItsProducerLeftIsDroppedWhileItWaits) {
  struct Case {
    const char* source;
    vidarc::DisplayMode mode;
    std::vector<uint32_t> serials;  // of the items behind the one held in the decoder
    std::vector<int> decoded;       // ids: item k has id k + 1, the held one 0
  };
  const Case cases[] = {
      {"live", vidarc::kDisplayLive, {1, 1, 1, 2, 2}, {0, 4, 5}},
      {"remote playback, numbered from 0 again", vidarc::kDisplayRemotePlay, {1, 2, 2, 0, 0}, {0, 4, 5}},
      {"local playback", vidarc::kDisplayLocalPlay, {1, 2, 2, 2, 2}, {0, 2, 3, 4, 5}},
      {"one stream", vidarc::kDisplayLocalPlay, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    shared = std::make_shared<fakes::Decoder::Shared>();
    shared->gateClosed = true;
    auto t = Thread(0, vidarc::kDecoderH264, nullptr, c.mode);
    ASSERT_TRUE(t->Append(fakes::Item(0, 0, 1, 352, 240, {0})));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->QueuedCount() == 0; }));
    // Behind it, while the decoder holds it: each serial's first item a key
    // frame, the others not.
    for (size_t k = 0; k < c.serials.size(); ++k) {
      const bool first = k == 0 || c.serials[k] != c.serials[k - 1];
      ASSERT_TRUE(t->Append(fakes::Item(0, first ? 0 : 1, c.serials[k], 352, 240, {uint8_t(k + 1)})));
    }
    {
      std::lock_guard<std::mutex> g(shared->m);
      shared->gateClosed = false;
    }
    shared->cv.notify_all();
    ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 1 + c.serials.size(); }));
    std::vector<int> ids;
    for (auto [id, hdr] : Decoded()) ids.push_back(id);
    EXPECT_EQ(ids, c.decoded);
    EXPECT_EQ(t->Stats().stale, uint32_t(1 + c.serials.size() - c.decoded.size()));
    EXPECT_TRUE(t->DestroyWindow());
  }
}

TEST_F(VideoThreadTest, DroppedChannelHandsNothingOver) {
  host.dropMask = 1u << 2;
  auto t = Thread(2);
  for (int i = 0; i < 5; ++i) t->Append(fakes::Item(2, i == 0 ? 0 : 1, 1, 352, 240, {uint8_t(i)}));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 5; }));
  EXPECT_EQ(t->Stats().liveDropped, 5u);
  EXPECT_TRUE(Decoded().empty());
  EXPECT_EQ(display.published, 0);
  // Once the channel comes back, its stream starts again at a key frame.
  host.dropMask = 0;
  t->Append(fakes::Item(2, 1, 1, 352, 240, {5}));
  t->Append(fakes::Item(2, 0, 1, 352, 240, {6}));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 7; }));
  EXPECT_EQ(Decoded(), (std::vector<std::pair<int, bool>>{{6, true}}));
}

TEST(DecoderKind, ChosenOncePerThreadBySourceAndRecorder) {
  struct Case {
    vidarc::DisplayMode mode;
    bool connected;
    int family;
    int kind;  // 0: no thread decodes
  };
  const Case cases[] = {{vidarc::kDisplayLive, true, 1, vidarc::kDecoderMpeg4},
                        {vidarc::kDisplayLive, true, 4, vidarc::kDecoderH264},
                        {vidarc::kDisplayRemotePlay, true, 1, vidarc::kDecoderMpeg4},
                        {vidarc::kDisplayLocalPlay, false, 1, vidarc::kDecoderH264},
                        {vidarc::kDisplayLive, false, 4, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(vidarc::DecoderKindFor(c.mode, c.connected, c.family), c.kind) << c.mode << " " << c.family;
}

TEST_F(VideoThreadTest, ThreadMakesTheDecoderOfItsKindForItsDrawMode) {
  for (const bool yuv : {true, false}) {
    for (const vidarc::DecoderKind kind : {vidarc::kDecoderMpeg4, vidarc::kDecoderH264}) {
      SCOPED_TRACE(std::to_string(kind) + (yuv ? " yuv" : " rgb"));
      display.yuv = yuv;
      {
        std::lock_guard<std::mutex> g(shared->m);
        shared->kinds.clear();
        shared->rgb.clear();
      }
      auto t = Thread(0, kind);
      ASSERT_TRUE(fakes::WaitFor([&] {
        std::lock_guard<std::mutex> g(shared->m);
        return !shared->kinds.empty();
      }));
      std::lock_guard<std::mutex> g(shared->m);
      EXPECT_EQ(shared->kinds, std::vector<int>{kind});
      EXPECT_EQ(shared->rgb, std::vector<bool>{!yuv});
    }
  }
  // A thread without a decoder kind ends at once; producers' items are
  // refused and the owner's drain-then-stop ends without waiting.
  auto none = Thread(0, vidarc::DecoderKind(0));
  ASSERT_TRUE(fakes::WaitFor([&] { return !none->IsRunning(); }));
  EXPECT_FALSE(none->Append(fakes::Item(0, 0, 1, 352, 240, {1})));
  EXPECT_TRUE(none->DestroyWindow(true));
}

TEST_F(VideoThreadTest, Mpeg4InterlacedPictureWithoutFlagIsNeverDecoded) {
  auto t = Thread(0, vidarc::kDecoderMpeg4);
  auto key = fakes::Item(0, 0, 1, 704, 480, {1});
  key->info.flag = 0;
  t->Append(std::move(key));
  t->Append(fakes::Item(0, 0, 1, 704, 480, {2}));  // flag 1: decoded
  t->Append(fakes::Item(0, 1, 1, 704, 480, {3}));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 3; }));
  std::vector<int> ids;
  for (auto [id, hdr] : Decoded()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
}

// The fake decoder writes a combed picture (even lines 0, odd lines 255):
// line doubling and the deinterlace filter each leave their own trace.
TEST_F(VideoThreadTest, DeinterlaceByPathAndDrawMode) {
  struct Case {
    vidarc::DecoderKind kind;
    bool yuv;
    int h;
    PlaneOrder order;
    bool doubled;        // a line of a pair written over the other
    bool deinterlaced;   // the comb filter smoothed the luma
  };
  const Case cases[] = {
      {vidarc::kDecoderH264, true, 480, PlaneOrder::kI420, true, false},
      {vidarc::kDecoderH264, false, 480, PlaneOrder::kBgr24TopDown, true, false},
      {vidarc::kDecoderH264, false, 240, PlaneOrder::kBgr24TopDown, false, false},
      {vidarc::kDecoderH264, true, 240, PlaneOrder::kI420, false, false},
      {vidarc::kDecoderMpeg4, true, 576, PlaneOrder::kYv12, false, true},
      // The display converts MPEG-4 pictures for the RGB painter itself.
      {vidarc::kDecoderMpeg4, false, 576, PlaneOrder::kYv12, false, true},
      {vidarc::kDecoderMpeg4, false, 288, PlaneOrder::kYv12, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10000 + c.yuv * 1000 + c.h);
    fakes::Display d;
    d.yuv = c.yuv;
    host.deinterlace = 0;
    shared->doubleAsked.clear();
    auto t = Thread(1, c.kind, &d);
    t->Append(fakes::Item(1, 0, 1, 704, c.h, {1}));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 1; }));
    t->DestroyWindow();
    // The decoder is asked to double the lines itself where they are to be
    // doubled (this one declines, so the thread does it).
    EXPECT_EQ(shared->doubleAsked, std::vector<bool>{c.doubled});
    d.With(1, [&](const vidarc::VideoPicture& p) {
      EXPECT_EQ(p.order, c.order);
      EXPECT_EQ((p.flags & vidarc::kPictureLinesDoubled) != 0, c.doubled);
      const size_t line = vidarc::IsPlanar(p.order) ? 704 : 704 * 3;
      const uint8_t* px = p.buffer.get();
      const int top1 = px[line + 8];                     // line 1 (odd: 255 as written)
      const int low = px[size_t(c.h - 2) * line + 8];     // the last even line (0 as written)
      if (p.order == PlaneOrder::kBgr24TopDown) {
        // Pairs counted from the bottom line: the last even line takes the
        // odd line below it.
        EXPECT_EQ(top1, 255);
        EXPECT_EQ(low, c.doubled ? 255 : 0);
      } else {
        EXPECT_EQ(top1, c.doubled || c.deinterlaced ? 0 : 255);
        EXPECT_EQ(low, 0);
      }
      return 0;
    });
  }
}

TEST_F(VideoThreadTest, PicturesCarryTheirTimeSerialAndName) {
  // Live and local pictures carry the time of their frame (the header's, a
  // recorded second), whatever clock the host keeps; remote playback's the
  // playback clock's, 0 without a clock.
  struct Case {
    const char* name;
    vidarc::DisplayMode mode;
    bool hasClock;
    uint32_t want;
  };
  const Case cases[] = {
      {"live", vidarc::kDisplayLive, true, 1234567},
      {"local playback", vidarc::kDisplayLocalPlay, true, 1234567},
      {"local playback, no clock", vidarc::kDisplayLocalPlay, false, 1234567},
      {"remote playback", vidarc::kDisplayRemotePlay, true, 123456},
      {"remote playback, no clock", vidarc::kDisplayRemotePlay, false, 0},
  };
  int channel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.hasClock = c.hasClock;
    host.clockTime = 123456;
    auto t = Thread(channel, vidarc::kDecoderH264, nullptr, c.mode);
    auto item = fakes::Item(channel, 0, 7, 352, 240, {1});
    item->frameTime = 1234567;
    t->Append(std::move(item));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == 1; }));
    display.With(channel, [&](const vidarc::VideoPicture& p) {
      EXPECT_EQ(p.frameTime, c.want);
      EXPECT_EQ(p.streamSerial, 7u);
      EXPECT_STREQ(p.name, "ITEMCAM");
      return 0;
    });
    ++channel;
  }
  host.hasClock = false;
}

// Three buffers go round between a thread and the display: the thread gets
// back what the display held, never a buffer the display still holds.
TEST_F(VideoThreadTest, BuffersGoRoundWithoutCopies) {
  auto t = Thread(5);
  std::vector<const uint8_t*> seen;
  for (int i = 0; i < 6; ++i) {
    t->Append(fakes::Item(5, i == 0 ? 0 : 1, 1, 352, 240, {uint8_t(i)}));
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == uint32_t(i + 1); }));
    seen.push_back(display.With(5, [](const vidarc::VideoPicture& p) { return p.buffer.get(); }));
  }
  // The fake display keeps one picture: two buffers alternate.
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 2]) << i;
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(VideoThreadTest, FloodOfBadItemsIsCountedAndNeverRead) {
  auto t = Thread(4);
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
      case 3: {  // truncated below what the descriptor says
        const uint32_t claimed = item->info.frameLength;
        item->Truncate(item->Size() / 2);
        item->info.frameLength = claimed;
        ++expectBadLength;
        break;
      }
      case 4: item->info.channel = uint8_t(5 + rng() % 11); ++expectBadChannel; break;
      case 5: {  // longer than a picture's buffer
        const vidarc::FrameInfo fi = item->info;
        const std::vector<uint8_t> big(vidarc::kFrameBufferBytes, 1);
        item->Assign(fi, 0, big.data(), big.size());
        item->info.frameLength = uint32_t(big.size());
        ++expectBadLength;
        break;
      }
    }
    ++total;
    ASSERT_TRUE(t->Append(std::move(item)));
  }
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == uint32_t(total); }));
  EXPECT_EQ(t->Stats().badSize, uint32_t(expectBadSize));
  EXPECT_EQ(t->Stats().badLength, uint32_t(expectBadLength));
  EXPECT_EQ(t->Stats().badChannel, uint32_t(expectBadChannel));
  EXPECT_TRUE(Decoded().empty());
}

// Items made by the thread reuse the buffers of pictures it has finished
// with; each must carry its own frame exactly: no byte, length, header or
// field of an earlier, longer one.
TEST_F(VideoThreadTest, ReusedItemsCarryOnlyTheirOwnFrame) {
  auto t = Thread(2);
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
    ++time;
    auto item = t->MakeItem(fi, i % 2 ? time : 0u, data.data(), data.size());
    ASSERT_EQ(item->Bytes(), data);
    EXPECT_EQ(item->info.dataLength, data.size());
    EXPECT_EQ(item->frameTime, i % 2 ? time : 0u);
    ASSERT_TRUE(t->Append(std::move(item)));
    sent.push_back(data);
    // One at a time, so that every later item can be a reused one.
    ASSERT_TRUE(fakes::WaitFor([&] { return t->Stats().decoded == i + 1; }));
  }
  std::lock_guard<std::mutex> g(shared->m);
  ASSERT_EQ(shared->calls.size(), sent.size());
  EXPECT_EQ(std::vector<uint8_t>(shared->calls[0].begin() + 3, shared->calls[0].end()), sent[0]);  // "HDR" first
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(shared->calls[i], sent[i]) << i;
  // The buffers were indeed reused: a small frame now sits in a large one.
  auto next = t->MakeItem(vidarc::FrameInfo{}, 0, sent[1].data(), 1);
  EXPECT_GE(next->Capacity(), 120000u);
  EXPECT_EQ(next->Size(), 1u);
}

TEST_F(VideoThreadTest, StopFreesWhatIsStillQueued) {
  shared->gateClosed = true;
  auto t = Thread(0);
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
  CVideoThread t(&host, &display, 6, vidarc::kDisplayLive, vidarc::kDecoderH264);
  auto key = fixture::IdrPcm(pic);
  t.Append(fakes::Item(6, 1, 9, 352, 240, fixture::SkipP(352, 240, 1, 2)));  // before the key: dropped
  t.Append(fakes::Item(6, 0, 9, 352, 240, key));
  for (uint32_t f = 1; f <= 3; ++f) t.Append(fakes::Item(6, 1, 9, 352, 240, fixture::SkipP(352, 240, f, 2 * f)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(t) == 5; }));
  EXPECT_EQ(t.Stats().decoded, 4u);
  EXPECT_EQ(display.Bytes(6), fixture::I420(pic));
  EXPECT_EQ(display.With(6, [](const vidarc::VideoPicture& p) { return p.order; }), PlaneOrder::kI420);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(VideoThreadH264, RgbModeRowsComeTopDown) {
  display.yuv = false;
  auto pic = fixture::FlatPicture(352, 240, 235, 128, 128);  // white top...
  for (int y = 120; y < 240; ++y) std::memset(&pic.y[size_t(y) * 352], 16, 352);  // ...black bottom
  CVideoThread t(&host, &display, 0, vidarc::kDisplayLive, vidarc::kDecoderH264);
  t.Append(fakes::Item(0, 0, 1, 352, 240, fixture::IdrPcm(pic)));
  ASSERT_TRUE(fakes::WaitFor([&] { return t.Stats().decoded == 1; }));
  // As the decoder library wrote it: no flip on the way to the display.
  const auto fb = display.Bytes(0);
  ASSERT_EQ(fb.size(), 352u * 240u * 3u);
  EXPECT_GE(fb[(size_t(5) * 352 + 10) * 3], 253);   // first rows: the top (white)
  EXPECT_LE(fb[(size_t(235) * 352 + 10) * 3], 2);   // last rows: the bottom (black)
}

TEST_F(VideoThreadH264, DamagedStreamIsDecodedOrDroppedSafely) {
  const auto pic = fixture::RandomPicture(176, 144, 3);
  const auto key = fixture::IdrPcm(pic);
  CVideoThread t(&host, &display, 1, vidarc::kDisplayLive, vidarc::kDecoderH264);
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
  PlaneOrder order;
  EXPECT_EQ(d.Decode(buf, 3, 16, 16, frame, &order), s.picture);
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
  auto factory = [](vidarc::DecoderKind, bool rgb) {
    return std::make_unique<vidarc::CH264Decoder>(vidarc::CH264Decoder::Functions{FailingInit, FakeGet, FakeUninit},
                                                  rgb);
  };
  {
    CVideoThread a(&host, &display, 0, vidarc::kDisplayLive, vidarc::kDecoderH264, factory),
        b(&host, &display, 1, vidarc::kDisplayLive, vidarc::kDecoderH264, factory);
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

// In local playback each recording's codec comes with its pictures: a key
// frame that asks for the other decoder brings it in and starts its stream;
// other pictures never switch, and live threads keep the decoder they were
// made with.
TEST_F(VideoThreadTest, LocalPlaybackSwitchesDecoderAtAKeyFrameOfAnotherCodec) {
  auto item = [](int id, int type, uint8_t codec) {
    auto i = fakes::Item(0, type, 1, 352, 240, {uint8_t(id), 9, 9});
    i->codec = codec;
    return i;
  };
  auto t = Thread(0, vidarc::kDecoderH264, nullptr, vidarc::kDisplayLocalPlay);
  t->Append(item(1, 0, vidarc::kDecoderH264));
  t->Append(item(2, 1, vidarc::kDecoderMpeg4));  // not a key frame: no switch
  t->Append(item(3, 0, vidarc::kDecoderMpeg4));
  t->Append(item(4, 1, vidarc::kDecoderMpeg4));
  t->Append(item(5, 0, 0));  // the thread's decoder as it is now
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 5; }));
  EXPECT_EQ(Decoded(), (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, true}, {4, false}, {5, false}}));
  {
    std::lock_guard<std::mutex> g(shared->m);
    EXPECT_EQ(shared->kinds, (std::vector<int>{vidarc::kDecoderH264, vidarc::kDecoderMpeg4}));
  }
  t.reset();

  {
    std::lock_guard<std::mutex> g(shared->m);
    shared->kinds.clear();
  }
  auto live = Thread(1);
  auto key = fakes::Item(1, 0, 1, 352, 240, {7});
  key->codec = vidarc::kDecoderMpeg4;
  live->Append(std::move(key));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*live) == 1; }));
  std::lock_guard<std::mutex> g(shared->m);
  EXPECT_EQ(shared->kinds, std::vector<int>{vidarc::kDecoderH264});
}

// A restart waits for what was queued before it, then starts over as a new
// thread: the decoder it was made with (after a codec switch too), opened
// afresh, and the key-frame gate shut for the same stream serial.
TEST_F(VideoThreadTest, RestartStartsOverAfterWhatWasQueued) {
  auto item = [](int id, int type, uint8_t codec) {
    auto i = fakes::Item(0, type, 1, 352, 240, {uint8_t(id), 9, 9});
    i->codec = codec;
    return i;
  };
  auto t = Thread(0, vidarc::kDecoderH264, nullptr, vidarc::kDisplayLocalPlay);
  t->Append(item(1, 0, 0));
  t->Append(item(2, 0, vidarc::kDecoderMpeg4));  // switches to MPEG-4
  ASSERT_TRUE(t->Restart());
  EXPECT_EQ(Handled(*t), 2u);  // both done before the restart returned
  t->Append(item(3, 1, 0));    // same serial, but the gate is shut again
  t->Append(item(4, 0, 0));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 4; }));
  EXPECT_EQ(Decoded(), (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {4, true}}));
  {
    std::lock_guard<std::mutex> g(shared->m);
    EXPECT_EQ(shared->kinds,
              (std::vector<int>{vidarc::kDecoderH264, vidarc::kDecoderMpeg4, vidarc::kDecoderH264}));
  }
  EXPECT_TRUE(t->DestroyWindow());
  EXPECT_FALSE(t->Restart(100));  // an ended worker takes nothing
}
