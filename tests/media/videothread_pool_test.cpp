// Decoding threads in turns on a shared pool, as a connection runs its
// channels: each channel's pictures are decoded in order by its own
// decoder, never on two threads at once; a channel stopped (or drained and
// stopped) while the others go on ends within its limits and frees its
// queue; Restart starts a pooled channel over; with a single pool thread
// every channel is served. Every wait is on a condition, with generous
// limits.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/video.h"
#include "media/decode/videothread.h"
#include "media/decode/workerthreads.h"
#include "media/picturemailbox.h"

using vidarc::CTurnThreads;
using vidarc::CVideoThread;

namespace {

// What the decoders of all channels saw: per channel the ids decoded in
// order, the threads they were decoded on, and whether a decoder was ever
// entered while it was busy.
struct Seen {
  std::mutex m;
  std::array<std::vector<int>, 16> ids;
  std::vector<std::pair<int, int>> order;  // (channel, id) of every decode, in the order they ran
  std::array<std::set<std::thread::id>, 16> threads;
  std::array<std::atomic<int>, 16> busy{};
  std::atomic<int> overlaps{0};
  std::atomic<int> opened{0}, closed{0};
  // While set, channel `held`'s decoder waits inside Decode.
  std::condition_variable cv;
  int held = -1;
  bool gateClosed = false;
  std::atomic<bool> holding{false};
};

class ChannelDecoder : public vidarc::IPictureDecoder {
 public:
  ChannelDecoder(Seen& seen, int channel) : m_seen(seen), m_c(channel) {}
  vidarc::DecoderKind Kind() const override { return vidarc::kDecoderH264; }
  bool Open() override {
    ++m_seen.opened;
    return true;
  }
  size_t StreamHeader(int, int, const uint8_t*, size_t, uint8_t*, size_t) override { return 0; }
  bool Decode(const uint8_t* buf, size_t, int, int, uint8_t* frame, vidarc::PlaneOrder* order) override {
    if (m_seen.busy[size_t(m_c)].fetch_add(1) != 0) ++m_seen.overlaps;
    {
      std::unique_lock<std::mutex> g(m_seen.m);
      if (m_seen.held == m_c && m_seen.gateClosed) {
        m_seen.holding = true;
        m_seen.cv.wait(g, [&] { return !m_seen.gateClosed; });
      }
      m_seen.ids[size_t(m_c)].push_back(buf[0]);
      m_seen.order.emplace_back(m_c, buf[0]);
      m_seen.threads[size_t(m_c)].insert(std::this_thread::get_id());
    }
    *order = vidarc::PlaneOrder::kI420;
    frame[0] = buf[0];
    --m_seen.busy[size_t(m_c)];
    return true;
  }
  bool DoubleLinesOnOutput(bool) override { return false; }
  void Close() override { ++m_seen.closed; }

 private:
  Seen& m_seen;
  const int m_c;
};

// A display that repaints its panes: every picture handed over waits in
// the channel's hand-over slot for a repaint to take it (Take, as the
// user-interface thread does when it paints the pane).
class PaintingDisplay : public vidarc::IVideoDisplay {
 public:
  bool WantsPlanes() const override { return true; }
  void Publish(vidarc::VideoPicture& p) override { box.Post(p, true); }
  bool PictureWaiting(int c, vidarc::IPictureWaiter* w) override { return box.Waiting(c, w); }
  void ForgetWaiter(int c, vidarc::IPictureWaiter* w) override { box.Forget(c, w); }
  // The repaint of the channel's pane: the id of the picture it took, -1
  // when none waited.
  int Paint(int c) {
    return box.Take(c, shown[c]) ? shown[c].buffer.get()[0] : -1;
  }
  vidarc::CPictureMailbox box;
  vidarc::VideoPicture shown[16];
};

class PooledVideoThreads : public testing::Test {
 protected:
  std::unique_ptr<CVideoThread> Thread(int channel, CTurnThreads& pool) { return Thread(channel, pool, display); }
  std::unique_ptr<CVideoThread> Thread(int channel, CTurnThreads& pool, vidarc::IVideoDisplay& to) {
    Seen* seen = &this->seen;
    return std::make_unique<CVideoThread>(
        &host, &to, channel, vidarc::kDisplayLive, vidarc::kDecoderH264,
        [seen, channel](vidarc::DecoderKind, bool) { return std::make_unique<ChannelDecoder>(*seen, channel); },
        pool);
  }
  // Picture `id` of channel c (a key frame every 10).
  static std::unique_ptr<vidarc::VideoQueueItem> Picture(int c, int id) {
    return fakes::Item(c, id % 10 == 0 ? 0 : 1, 1, 352, 240, {uint8_t(id), 0xAA});
  }
  uint32_t Handled(const CVideoThread& t) {
    const auto& s = t.Stats();
    return s.decoded + s.refused + s.skipped + s.liveDropped + s.badChannel + s.badSize + s.badLength;
  }
  std::vector<int> Ids(int c) {
    std::lock_guard<std::mutex> g(seen.m);
    return seen.ids[size_t(c)];
  }
  void Hold(int c) {
    std::lock_guard<std::mutex> g(seen.m);
    seen.held = c;
    seen.gateClosed = true;
  }
  void LetGo() {
    {
      std::lock_guard<std::mutex> g(seen.m);
      seen.gateClosed = false;
    }
    seen.cv.notify_all();
  }

  fakes::Display display;
  fakes::Host host;
  Seen seen;
};

// Sixteen channels on two threads, fed as a connection feeds them (one
// producer, the channels interleaved): every picture of every channel is
// decoded, in order, by the channel's own decoder and never by two threads
// at once, whichever thread takes its turns.
TEST_F(PooledVideoThreads, EveryChannelInOrderNeverOnTwoThreadsAtOnce) {
  constexpr int kPictures = 90;  // below the queue pressure, so that none is dropped
  CTurnThreads pool(2);
  std::vector<std::unique_ptr<CVideoThread>> threads;
  for (int c = 0; c < 16; ++c) threads.push_back(Thread(c, pool));
  for (int i = 0; i < kPictures; ++i)
    for (int c = 0; c < 16; ++c) ASSERT_TRUE(threads[size_t(c)]->Append(Picture(c, i)));
  for (int c = 0; c < 16; ++c)
    ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*threads[size_t(c)]) == uint32_t(kPictures); })) << c;
  std::vector<int> expect(kPictures);
  for (int i = 0; i < kPictures; ++i) expect[size_t(i)] = i;
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(Ids(c), expect) << c;
    EXPECT_EQ(threads[size_t(c)]->Stats().decoded, uint32_t(kPictures)) << c;
  }
  EXPECT_EQ(seen.overlaps.load(), 0);
  EXPECT_EQ(display.published, 16 * kPictures);
  EXPECT_EQ(pool.ThreadCount(), 2u);
  for (auto& t : threads) EXPECT_TRUE(t->DestroyWindow(true));
  EXPECT_EQ(seen.opened.load(), 16);
  EXPECT_EQ(seen.closed.load(), 16);
}

// A channel stopped while another holds a pool thread inside its decoder
// and a third goes on decoding: the plain stop and the live (drain) stop
// each end the channel and free its queue; the others are not disturbed.
TEST_F(PooledVideoThreads, StopOfOneChannelWhileOthersRun) {
  CTurnThreads pool(2);
  auto held = Thread(0, pool);
  auto running = Thread(1, pool);
  Hold(0);
  ASSERT_TRUE(held->Append(Picture(0, 0)));
  ASSERT_TRUE(fakes::WaitFor([&] { return seen.holding.load(); }));
  for (bool drain : {false, true}) {
    auto stopped = Thread(2, pool);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(stopped->Append(Picture(2, i)));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(running->Append(Picture(1, i)));
    EXPECT_TRUE(stopped->DestroyWindow(drain)) << drain;
    EXPECT_EQ(stopped->QueuedCount(), 0u);
    EXPECT_FALSE(stopped->Append(Picture(2, 50)));
    // A drain works off what was queued; a plain stop need not.
    if (drain) EXPECT_EQ(Handled(*stopped), 40u);
    else EXPECT_LE(Handled(*stopped), 40u);
    stopped.reset();
  }
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*running) == 20; }));
  EXPECT_TRUE(held->IsRunning());
  LetGo();
  ASSERT_TRUE(held->Append(Picture(0, 1)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*held) == 2; }));
  EXPECT_EQ(Ids(0), (std::vector<int>{0, 1}));
  EXPECT_TRUE(held->DestroyWindow(true));
  EXPECT_TRUE(running->DestroyWindow(true));
  EXPECT_EQ(seen.overlaps.load(), 0);
}

// With the only pool thread held inside one channel's decoder, the stop of
// another channel still ends within its limits (the owner ends it itself)
// and frees everything it had queued.
TEST_F(PooledVideoThreads, StopIsBoundedWhenThePoolIsHeld) {
  CTurnThreads pool(1);
  auto held = Thread(0, pool);
  Hold(0);
  ASSERT_TRUE(held->Append(Picture(0, 0)));
  ASSERT_TRUE(fakes::WaitFor([&] { return seen.holding.load(); }));
  auto waiting = Thread(3, pool);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(waiting->Append(Picture(3, i)));
  EXPECT_TRUE(waiting->StopWorker(true, 20, 20));
  EXPECT_FALSE(waiting->IsRunning());
  EXPECT_EQ(waiting->QueuedCount(), 0u);
  EXPECT_EQ(Handled(*waiting), 0u);
  waiting.reset();
  LetGo();
  EXPECT_TRUE(held->DestroyWindow(true));
  EXPECT_EQ(Ids(0), std::vector<int>{0});
}

// Restart on a pooled channel: what was queued before it is decoded first,
// then the channel starts over with its decoder opened afresh and the
// key-frame gate shut, while the other channels of the pool go on.
TEST_F(PooledVideoThreads, RestartStartsAPooledChannelOver) {
  CTurnThreads pool(2);
  auto t = Thread(4, pool);
  auto other = Thread(5, pool);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(t->Append(Picture(4, i)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(other->Append(Picture(5, i)));
  ASSERT_TRUE(t->Restart());
  EXPECT_EQ(Handled(*t), 5u);
  EXPECT_TRUE(t->SkipToKey());
  ASSERT_TRUE(t->Append(Picture(4, 11)));  // not a key frame: the gate is shut again
  ASSERT_TRUE(t->Append(Picture(4, 20)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*t) == 7; }));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*other) == 5; }));
  EXPECT_EQ(Ids(4), (std::vector<int>{0, 1, 2, 3, 4, 20}));
  EXPECT_EQ(seen.opened.load(), 3);  // two channels, one restart
  EXPECT_TRUE(t->DestroyWindow());
  EXPECT_FALSE(t->Restart(100));  // an ended channel takes nothing
  EXPECT_TRUE(other->DestroyWindow());
}

// A channel whose pictures queued up while the pool was busy (a burst of
// key frames, a busy machine) hands over one picture a turn, the other
// channels' turns between: decoded back to back, each of its pictures
// would replace the one before in the display's slot before a repaint
// could take it. The pictures of a turn that hand over nothing (dropped
// before a key frame) do not end it.
TEST_F(PooledVideoThreads, AChannelThatFellBehindHandsOverOnePictureATurn) {
  CTurnThreads pool(1);
  auto blocker = Thread(2, pool);
  auto behind = Thread(0, pool);
  auto other = Thread(1, pool);
  Hold(2);
  ASSERT_TRUE(blocker->Append(Picture(2, 0)));
  ASSERT_TRUE(fakes::WaitFor([&] { return seen.holding.load(); }));
  // Two pictures before the first key frame: dropped, in the same turn.
  for (int id : {7, 8, 10, 11, 12}) ASSERT_TRUE(behind->Append(Picture(0, id)));
  ASSERT_TRUE(other->Append(Picture(1, 0)));
  LetGo();
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*behind) == 5 && Handled(*other) == 1; }));
  std::lock_guard<std::mutex> g(seen.m);
  const std::vector<std::pair<int, int>> expected = {{2, 0}, {0, 10}, {1, 0}, {0, 11}, {0, 12}};
  EXPECT_EQ(seen.order, expected);
  EXPECT_EQ(behind->Stats().skipped, 2u);
}

// A channel's next picture waits until the display has taken the last one
// for its pane, so that none is replaced unseen: the repaint's take asks
// for the channel's next turn, while the other channels go on. A display
// that does not keep up (three items waiting) holds a channel back no
// further: the next picture replaces the unseen one. A drain (live video
// stopping) takes everything held back.
TEST_F(PooledVideoThreads, ANextPictureWaitsForTheRepaintOfTheLastOne) {
  PaintingDisplay painting;
  CTurnThreads pool(1);
  auto waiting = Thread(0, pool, painting);
  auto other = Thread(1, pool);  // to a display that waits for nothing
  ASSERT_TRUE(waiting->Append(Picture(0, 0)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*waiting) == 1; }));
  ASSERT_TRUE(waiting->Append(Picture(0, 1)));
  ASSERT_TRUE(waiting->Append(Picture(0, 2)));
  // The other channel's picture, made ready after, is decoded first.
  ASSERT_TRUE(other->Append(Picture(1, 0)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*other) == 1; }));
  EXPECT_EQ(Ids(0), std::vector<int>{0});
  EXPECT_EQ(waiting->QueuedCount(), 2u);
  EXPECT_EQ(painting.Paint(0), 0);
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*waiting) == 2; }));
  EXPECT_EQ(painting.Paint(0), 1);
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*waiting) == 3; }));
  EXPECT_EQ(Ids(0), (std::vector<int>{0, 1, 2}));

  // No repaint while three items come to wait: the third lets one be
  // decoded, replacing the unseen picture, and the channel waits again
  // with two.
  for (int id : {3, 4, 5}) ASSERT_TRUE(waiting->Append(Picture(0, id)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*waiting) == 4; }));
  ASSERT_TRUE(other->Append(Picture(1, 1)));
  ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*other) == 2; }));
  EXPECT_EQ(Ids(0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(waiting->QueuedCount(), 2u);

  // Stopping live video drains what is held back, unpainted.
  EXPECT_TRUE(waiting->DestroyWindow(true));
  EXPECT_EQ(Ids(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(painting.Paint(0), 5);
  EXPECT_TRUE(other->DestroyWindow(true));
}

// A single pool thread for sixteen channels at once, fed from two
// producers: every channel makes progress and all is decoded.
TEST_F(PooledVideoThreads, OneThreadServesSixteenChannels) {
  constexpr int kPictures = 60;
  CTurnThreads pool(1);
  std::vector<std::unique_ptr<CVideoThread>> threads;
  for (int c = 0; c < 16; ++c) threads.push_back(Thread(c, pool));
  auto feed = [&](int first) {
    for (int i = 0; i < kPictures; ++i)
      for (int c = first; c < 16; c += 2) threads[size_t(c)]->Append(Picture(c, i));
  };
  std::thread a(feed, 0), b(feed, 1);
  a.join();
  b.join();
  for (int c = 0; c < 16; ++c)
    ASSERT_TRUE(fakes::WaitFor([&] { return Handled(*threads[size_t(c)]) == uint32_t(kPictures); })) << c;
  EXPECT_EQ(pool.ThreadCount(), 1u);
  for (int c = 0; c < 16; ++c) {
    std::lock_guard<std::mutex> g(seen.m);
    EXPECT_EQ(seen.ids[size_t(c)].size(), size_t(kPictures)) << c;
    EXPECT_EQ(seen.threads[size_t(c)].size(), 1u) << c;
  }
  for (auto& t : threads) EXPECT_TRUE(t->DestroyWindow(false));
}

}  // namespace
