// Pictures and their hand-over: the limits a picture must keep, and the
// one-slot mailbox between decoding threads and the display.
#include <gtest/gtest.h>

#include <atomic>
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
