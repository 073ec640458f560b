// The stage that holds pictures decoded ahead until their producer shows
// them: what reaches the display and when, what goes back to the decoding
// thread, and the decoder's loans given back.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "media/heldpictures.h"
#include "media/picturemailbox.h"

using namespace vidarc;

namespace {

// The display: a mailbox, as the real display has; it records what was
// handed over (the id in the first byte, or the loan's tag).
class Display : public IVideoDisplay {
 public:
  bool WantsPlanes() const override { return true; }
  bool PictureWaiting(int, IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, IPictureWaiter*) override {}
  void Publish(VideoPicture& p) override {
    {
      std::lock_guard<std::mutex> g(lock);
      got.push_back(p.IsLent() ? int(reinterpret_cast<intptr_t>(p.loan.hold.get())) : int(p.buffer.get()[0]));
      times.push_back(p.frameTime);
    }
    box.Post(p);
  }
  std::vector<int> Got() {
    std::lock_guard<std::mutex> g(lock);
    return got;
  }
  CPictureMailbox box;
  std::mutex lock;
  std::vector<int> got;
  std::vector<uint32_t> times;
};

std::atomic<int> g_released{0};
void CountRelease(void*) { ++g_released; }

// The decoding thread's picture of channel `c`, numbered `id`, for `token`;
// lent (the loan tagged with the id) or in a buffer.
void Decoded(VideoPicture& p, int c, uint8_t id, uint32_t token, bool lent = false) {
  p.channel = c;
  p.width = p.height = 16;
  p.hold = token;
  p.loan = PictureLoan{};
  if (lent) {
    p.loan.hold = std::unique_ptr<void, ReleaseLoan>(reinterpret_cast<void*>(intptr_t(id)), ReleaseLoan{CountRelease});
    return;
  }
  if (!p.buffer) p.buffer = NewPictureBuffer();
  p.buffer.get()[0] = id;
}

}  // namespace

TEST(HeldPictures, APictureWaitsForItsShowAndItsFateMayComeFirst) {
  Display d;
  CHeldPictures held(&d);
  VideoPicture p;
  for (uint32_t t = 1; t <= 4; ++t) held.Expect(2, t);
  Decoded(p, 2, 11, 1);
  held.Publish(p);
  Decoded(p, 2, 12, 2);
  held.Publish(p);
  EXPECT_TRUE(d.Got().empty()) << "held until shown";
  EXPECT_EQ(held.Held(2), 2u);
  held.Show(2, 1, 5001);
  EXPECT_EQ(d.Got(), std::vector<int>({11}));
  // Shown before it came: handed over as it comes; dropped before it came:
  // the decoding thread keeps it.
  held.Show(2, 3, 5002);
  held.Drop(2, 4);
  Decoded(p, 2, 13, 3);
  held.Publish(p);
  EXPECT_EQ(d.Got(), std::vector<int>({11, 13}));
  Decoded(p, 2, 14, 4);
  uint8_t* kept = p.buffer.get();
  held.Publish(p);
  EXPECT_EQ(p.buffer.get(), kept);
  EXPECT_EQ(d.Got(), std::vector<int>({11, 13}));
  // The held one is still there; a show of a token no longer known, or of
  // another channel, does nothing.
  held.Show(2, 4, 0);
  held.Show(3, 2, 0);
  EXPECT_EQ(d.Got(), std::vector<int>({11, 13}));
  held.Show(2, 2, 5003);
  EXPECT_EQ(d.Got(), std::vector<int>({11, 13, 12}));
  // Each with the time it was shown at, not the one it was decoded at.
  EXPECT_EQ(d.times, std::vector<uint32_t>({5001, 5002, 5003}));
  EXPECT_EQ(held.Held(2), 0u);
}

TEST(HeldPictures, UnmarkedPicturesPassAndSkippedTokensAreForgotten) {
  Display d;
  CHeldPictures held(&d);
  VideoPicture p;
  Decoded(p, 0, 1, 0);
  held.Publish(p);
  EXPECT_EQ(d.Got(), std::vector<int>({1}));
  // The decoder skipped token 5's frame: token 6's picture forgets it.
  held.Expect(0, 5);
  held.Expect(0, 6);
  Decoded(p, 0, 6, 6);
  held.Publish(p);
  held.Show(0, 5, 0);
  EXPECT_EQ(d.Got(), std::vector<int>({1}));
  held.Show(0, 6, 0);
  EXPECT_EQ(d.Got(), std::vector<int>({1, 6}));
  // A marked picture nobody expects is not shown.
  Decoded(p, 0, 7, 7);
  held.Publish(p);
  EXPECT_EQ(d.Got(), std::vector<int>({1, 6}));
  // Nor is a picture of no channel.
  Decoded(p, 16, 8, 0);
  held.Publish(p);
  EXPECT_EQ(d.Got(), std::vector<int>({1, 6}));
}

// A decoder that waits for a key frame skips every frame before it: their
// tokens, shown and never answered, are let go once a channel holds the
// most the stage keeps (the oldest first), and held pictures are counted.
TEST(HeldPictures, TokensThatNeverComeAreBoundedAndHeldPicturesCounted) {
  Display d;
  CHeldPictures held(&d);
  VideoPicture p;
  const uint32_t n = uint32_t(CHeldPictures::kMaxEntries) + 10;
  for (uint32_t t = 1; t <= n; ++t) {
    held.Expect(5, t);
    held.Show(5, t, t);
  }
  // The first ten went for room: a late picture of one is not expected.
  Decoded(p, 5, 1, 1);
  uint8_t* kept = p.buffer.get();
  held.Publish(p);
  EXPECT_EQ(p.buffer.get(), kept) << "not taken";
  EXPECT_TRUE(d.Got().empty());
  // The newest still shows as it comes.
  Decoded(p, 5, 2, n);
  held.Publish(p);
  EXPECT_EQ(d.Got(), std::vector<int>({2}));
  // Held pictures: the most at once, of all channels.
  EXPECT_EQ(held.PeakHeld(), 0u);
  for (uint32_t t = n + 1; t <= n + 3; ++t) {
    held.Expect(t % 2, t);
    Decoded(p, int(t % 2), 3, t);
    held.Publish(p);
  }
  EXPECT_EQ(held.PeakHeld(), 3u);
  held.Show(1, n + 1, 0);
  held.Drop(0, n + 2);
  held.ResetPeak();
  EXPECT_EQ(held.PeakHeld(), 1u);
  held.Clear();
  held.ResetPeak();
  EXPECT_EQ(held.PeakHeld(), 0u);
}

TEST(HeldPictures, LoansHeldDroppedShownAndClearedAreAllGivenBack) {
  g_released = 0;
  {
    Display d;
    CHeldPictures held(&d);
    VideoPicture p;
    for (uint32_t t = 1; t <= 5; ++t) held.Expect(1, t);
    for (uint32_t t = 1; t <= 5; ++t) {
      Decoded(p, 1, uint8_t(20 + t), t, true);
      held.Publish(p);
      EXPECT_FALSE(p.IsLent()) << "the stage keeps the loan";
    }
    EXPECT_EQ(g_released.load(), 0);
    held.Drop(1, 1);
    EXPECT_EQ(g_released.load(), 1);
    held.Show(1, 2, 0);
    held.Show(1, 3, 0);  // the display lets 2 go: the stage gives it back
    EXPECT_EQ(d.Got(), std::vector<int>({22, 23}));
    EXPECT_EQ(g_released.load(), 2);
    held.Clear();  // 4 and 5
    EXPECT_EQ(g_released.load(), 4);
    held.Show(1, 4, 0);
    EXPECT_EQ(d.Got(), std::vector<int>({22, 23}));
  }
  EXPECT_EQ(g_released.load(), 5);  // 3 went with the display
}

// A decoding thread and the player at once, a few frames apart: the display
// gets every picture not skipped, in order, and a bounded set of buffers
// goes round.
TEST(HeldPictures, DecoderAndPlayerAtOnceKeepTheOrder) {
  Display d;
  CHeldPictures held(&d);
  constexpr uint32_t kFrames = 3000, kAhead = 4;
  std::mutex m;
  std::condition_variable cv;
  std::deque<uint32_t> queue;
  bool end = false;
  std::set<const uint8_t*> buffers;
  std::thread decoder([&] {
    VideoPicture p;
    for (;;) {
      uint32_t t;
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return !queue.empty() || end; });
        if (queue.empty()) return;
        t = queue.front();
        queue.pop_front();
      }
      if (t % 7 == 0) continue;  // refused by the decoder
      Decoded(p, 4, uint8_t(t), t);
      buffers.insert(p.buffer.get());
      held.Publish(p);
    }
  });
  for (uint32_t t = 1; t <= kFrames + kAhead; ++t) {
    if (t <= kFrames) {
      held.Expect(4, t);
      std::lock_guard<std::mutex> l(m);
      queue.push_back(t);
      cv.notify_one();
    }
    if (t > kAhead) held.Show(4, t - kAhead, 0);
  }
  {
    std::lock_guard<std::mutex> l(m);
    end = true;
    cv.notify_one();
  }
  decoder.join();
  const auto got = d.Got();
  std::vector<int> want;
  for (uint32_t t = 1; t <= kFrames; ++t)
    if (t % 7) want.push_back(int(uint8_t(t)));
  EXPECT_EQ(got, want);
  EXPECT_LE(buffers.size(), size_t(kAhead + 12));
}
