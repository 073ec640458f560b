// Pictures and their hand-over: the limits a picture must keep, and the
// one-slot mailbox between decoding threads and the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "media/picture.h"
#include "media/picturemailbox.h"

using namespace vidarc;

TEST(Picture, FitsFrameBufferBounds) {
  EXPECT_TRUE(FitsFrameBuffer(720, 576));
  EXPECT_TRUE(FitsFrameBuffer(16, 16));
  EXPECT_FALSE(FitsFrameBuffer(736, 576));
  EXPECT_FALSE(FitsFrameBuffer(720, 592));
  EXPECT_FALSE(FitsFrameBuffer(4080, 16));
  EXPECT_FALSE(FitsFrameBuffer(0, 240));
  EXPECT_FALSE(FitsFrameBuffer(15, 240));
}

TEST(Picture, PlanesByLayout) {
  VideoPicture p;
  p.width = 32;
  p.height = 16;
  p.buffer = NewPictureBuffer();
  const uint8_t* base = p.buffer.get();
  p.order = PlaneOrder::kI420;
  EXPECT_EQ(p.PlaneY(), base);
  EXPECT_EQ(p.PlaneU(), base + 512);
  EXPECT_EQ(p.PlaneV(), base + 512 + 128);
  EXPECT_EQ(p.RgbLine(0), nullptr);
  p.order = PlaneOrder::kYv12;
  EXPECT_EQ(p.PlaneV(), base + 512);
  EXPECT_EQ(p.PlaneU(), base + 512 + 128);
  p.order = PlaneOrder::kBgr24TopDown;
  EXPECT_EQ(p.PlaneY(), nullptr);
  EXPECT_EQ(p.RgbLine(0), base);
  EXPECT_EQ(p.RgbLine(15), base + 15 * 96);
  p.order = PlaneOrder::kBgr24BottomUp;
  EXPECT_EQ(p.RgbLine(0), base + 15 * 96);
  EXPECT_EQ(p.RgbLine(16), nullptr);
  // Odd sides cannot be planar: the chroma planes would not be a quarter.
  p.order = PlaneOrder::kI420;
  p.width = 33;
  EXPECT_FALSE(p.IsValid());
  p.order = PlaneOrder::kBgr24TopDown;
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(PictureBytes(PlaneOrder::kI420, 720, 576), 720u * 576u * 3u / 2u);
  EXPECT_EQ(PictureBytes(PlaneOrder::kBgr24TopDown, 720, 576), kFrameBufferBytes);
}

namespace {

VideoPicture Numbered(int channel, uint8_t id) {
  VideoPicture p;
  p.channel = channel;
  p.width = 16;
  p.height = 16;
  p.buffer = NewPictureBuffer();
  p.buffer.get()[0] = id;
  return p;
}

}  // namespace

TEST(Mailbox, NewestPictureWinsAndBuffersGoRound) {
  CPictureMailbox box;
  VideoPicture shown;
  EXPECT_FALSE(box.Take(3, shown));  // nothing yet
  VideoPicture a = Numbered(3, 1);
  const uint8_t* bufferA = a.buffer.get();
  EXPECT_EQ(box.Post(a), 1u);
  EXPECT_EQ(a.buffer, nullptr);  // the slot was empty: nothing comes back
  EXPECT_EQ(a.channel, 3);       // only the buffer is exchanged
  EXPECT_EQ(a.serial, 1u);
  VideoPicture b = Numbered(3, 2);
  EXPECT_EQ(box.Post(b), 2u);
  EXPECT_EQ(b.buffer.get(), bufferA);  // the picture never taken is replaced and its buffer comes back
  EXPECT_TRUE(box.HasNew(3));
  ASSERT_TRUE(box.Take(3, shown));
  EXPECT_EQ(shown.buffer.get()[0], 2);
  EXPECT_EQ(shown.serial, 2u);
  EXPECT_FALSE(box.HasNew(3));
  EXPECT_FALSE(box.Take(3, shown));  // taken once
  EXPECT_EQ(shown.buffer.get()[0], 2);
  // Other channels have slots of their own; a picture of no channel is refused.
  EXPECT_FALSE(box.HasNew(4));
  VideoPicture none = Numbered(16, 9);
  EXPECT_EQ(box.Post(none), 0u);
  EXPECT_NE(none.buffer, nullptr);
}

// A producer and a consumer running at once: every picture the consumer
// takes is whole (its id and its serial agree) and newer than the last, and
// exactly three buffers go round.
TEST(Mailbox, ProducerAndConsumerNeverShareABuffer) {
  CPictureMailbox box;
  constexpr int kPictures = 20000;
  std::atomic<bool> done{false};
  std::set<const uint8_t*> buffers;
  std::mutex m;
  std::thread producer([&] {
    VideoPicture p;
    for (int i = 1; i <= kPictures; ++i) {
      if (!p.buffer) p.buffer = NewPictureBuffer();
      {
        std::lock_guard<std::mutex> g(m);
        buffers.insert(p.buffer.get());
      }
      p.channel = 0;
      p.width = p.height = 16;
      // The whole first line carries the picture's number.
      for (int k = 0; k < 16; ++k) p.buffer.get()[k] = uint8_t(i);
      p.streamSerial = uint32_t(i);
      box.Post(p);
    }
    done = true;
  });
  VideoPicture shown;
  uint32_t last = 0;
  int taken = 0;
  while (!done || box.HasNew(0)) {
    if (!box.Take(0, shown)) continue;
    ++taken;
    ASSERT_GT(shown.streamSerial, last);
    last = shown.streamSerial;
    for (int k = 0; k < 16; ++k) ASSERT_EQ(shown.buffer.get()[k], uint8_t(last));
  }
  producer.join();
  EXPECT_EQ(last, uint32_t(kPictures));
  EXPECT_GT(taken, 0);
  EXPECT_LE(buffers.size(), 3u);
}

namespace {

// A decoder's picture lent with rows wider than the picture: each plane's
// rows hold their plane number and row number; the release is counted.
std::atomic<int> g_released{0};
void CountRelease(void*) { ++g_released; }

struct LentPlanes {
  std::vector<uint8_t> bytes[3];
  VideoPicture Lend(int w, int h, uint32_t flags) {
    VideoPicture p;
    p.channel = 2;
    p.width = w;
    p.height = h;
    p.flags = flags;
    for (int k = 0; k < 3; ++k) {
      const int stride = (k ? w / 2 : w) + 16, rows = k ? h / 2 : h;
      bytes[k].assign(size_t(stride) * rows, 0xEE);
      for (int r = 0; r < rows; ++r) std::memset(&bytes[k][size_t(r) * stride], (k << 6) | r, size_t(k ? w / 2 : w));
      p.loan.plane[k] = bytes[k].data();
      p.loan.stride[k] = stride;
    }
    p.loan.hold = std::unique_ptr<void, ReleaseLoan>(this, ReleaseLoan{CountRelease});
    return p;
  }
};

}  // namespace

// A lent picture is read through its strides; shown from one field, each
// odd line reads as the even line above it, in the planes as read and in a
// copy; the loan is given back once, by whoever holds the picture last.
TEST(Picture, LentPlanesAreReadAsShown) {
  g_released = 0;
  LentPlanes planes;
  for (const uint32_t flags : {0u, uint32_t(kPictureLinesDoubled)}) {
    SCOPED_TRACE(flags);
    const int w = 32, h = 16;
    VideoPicture p = planes.Lend(w, h, flags);
    ASSERT_TRUE(p.IsLent());
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.Stride(0), 48);
    EXPECT_EQ(p.Stride(1), 32);
    const bool doubled = flags != 0;
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < (k ? h / 2 : h); ++r) {
        const int kept = doubled && (r & 1) ? r - 1 : r;
        ASSERT_EQ(p.Line(k, r)[0], (k << 6) | kept) << k << "," << r;
      }
    EXPECT_EQ(p.Line(0, h), nullptr);
    EXPECT_EQ(p.Line(1, h / 2), nullptr);
    const VideoPicture c = p.Copy();
    ASSERT_FALSE(c.IsLent());
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ(c.flags, flags);
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < (k ? h / 2 : h); ++r) {
        const int cw = k ? w / 2 : w;
        const uint8_t* row = c.Plane(k) + size_t(r) * size_t(cw);
        const int kept = doubled && (r & 1) ? r - 1 : r;
        ASSERT_EQ(std::count(row, row + cw, uint8_t((k << 6) | kept)), cw) << k << "," << r;
      }
    // Only kI420 pictures are lent.
    p.order = PlaneOrder::kYv12;
    EXPECT_FALSE(p.IsValid());
  }
  EXPECT_EQ(g_released.load(), 2);

  // Through the hand-over: the producer gets back the loan the display let go.
  CPictureMailbox box;
  VideoPicture first = planes.Lend(32, 16, 0), second = planes.Lend(32, 16, 0);
  g_released = 0;
  box.Post(first);
  EXPECT_FALSE(first.IsLent());
  VideoPicture shown;
  ASSERT_TRUE(box.Take(2, shown));
  EXPECT_TRUE(shown.IsLent());
  box.Post(second);
  EXPECT_FALSE(second.IsLent()) << "the slot held no loan the display had not taken";
  ASSERT_TRUE(box.Take(2, shown));
  VideoPicture third = planes.Lend(32, 16, 0);
  box.Post(third);
  EXPECT_TRUE(third.IsLent()) << "the first picture's loan comes back to the producer";
  EXPECT_EQ(g_released.load(), 0);
  third = VideoPicture{};
  EXPECT_EQ(g_released.load(), 1);
}
