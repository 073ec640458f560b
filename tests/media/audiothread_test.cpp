// The audio thread: batches of blocks decoded and played at 8000 Hz with
// left = right, on a test stream that plays on the test's clock.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "audiofakes.h"
#include "g726gen.h"
#include "media/audio/audiothread.h"
#include "media/audio/g726codec.h"

using vidarc::CAudioThread;
using vidarc::SoundLevel;

namespace {

constexpr size_t kBlock = 48;

struct Rig {
  explicit Rig(int setting, int mode = 0)
      : sink(std::make_shared<fakes::TestSink>()),
        thread(setting, mode, std::make_unique<fakes::TestSoundOutput>(sink), &level,
               [s = sink] { return s->NowMs(); }) {}
  void Feed(const std::vector<uint8_t>& codes) {
    for (size_t at = 0; at + kBlock <= codes.size(); at += kBlock) thread.AppendRecord(&codes[at]);
  }
  bool WaitTaken(uint32_t n, int limitMs = 20000) {
    return fakes::WaitFor([&] { return thread.BlocksTaken() >= n; }, limitMs);
  }
  bool WaitWrites(size_t n) {
    return fakes::WaitFor([&] { return sink->Writes().size() >= n; });
  }
  std::vector<int16_t> Left() {
    std::vector<int16_t> l;
    for (const auto& f : sink->Played()) l.push_back(f.left);
    return l;
  }
  SoundLevel level;
  std::shared_ptr<fakes::TestSink> sink;
  CAudioThread thread;
};

std::vector<uint8_t> RandomCodes(int blocks, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size_t(blocks) * kBlock);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// A fresh decoder's samples (random codes go past 16 bits, where the
// reference coder wraps and ours saturates).
std::vector<int16_t> FreshDecode(const std::vector<uint8_t>& codes) {
  vidarc::CG726Codec c;
  std::vector<int16_t> s(codes.size() * 8 / 3);
  c.Decode(codes.data(), int(codes.size()), s.data(), int(s.size()));
  return s;
}

}  // namespace

TEST(AudioThread, BatchSizeFromTheBufferSetting) {
  const int cases[][2] = {{-5, 32}, {0, 32}, {2, 40}, {3, 44}, {64, 288}, {65, 288}, {255, 288}};
  for (const auto& c : cases) EXPECT_EQ(CAudioThread::BatchBlocks(c[0]), c[1]) << "setting " << c[0];
}

TEST(AudioThread, PlaysTheRecorderToneAtEightKilohertzOnBothChannels) {
  Rig rig(0);
  ASSERT_EQ(rig.thread.Batch(), 32);
  EXPECT_EQ(rig.sink->BufferBytes(), size_t(16 * 32 * 512));
  const auto codes = streamgen::MakeG726Tone(0, 64);  // 300 Hz, two batches
  ASSERT_EQ(codes.size(), 64 * kBlock);
  rig.Feed(codes);
  ASSERT_TRUE(rig.WaitWrites(2));
  EXPECT_EQ(rig.sink->Writes(), (std::vector<size_t>{32 * 512, 32 * 512}));
  rig.sink->Advance(64 * 128 / 8);  // 64 blocks of 128 frames at 8 frames a ms

  const auto played = rig.sink->Played();
  ASSERT_EQ(played.size(), size_t(64 * 128));
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i].left, played[i].right) << "frame " << i;
  // Played as the codec decodes the blocks, from one state across them.
  vidarc::CG726Codec codec;
  std::vector<int16_t> decoded(codes.size() * 8 / 3);
  ASSERT_EQ(codec.Decode(codes.data(), int(codes.size()), decoded.data(), int(decoded.size())), int(decoded.size()));
  EXPECT_EQ(rig.Left(), decoded);
  EXPECT_NEAR(fakes::ToneHz(rig.Left(), 8000), 300.0, 6.0);
}

TEST(AudioThread, WritesOnlyWholeBatches) {
  for (int setting : {0, 255}) {
    Rig rig(setting);
    const int batch = CAudioThread::BatchBlocks(setting);
    const auto codes = RandomCodes(batch, 7);
    rig.Feed(std::vector<uint8_t>(codes.begin(), codes.end() - long(kBlock)));
    ASSERT_TRUE(rig.WaitTaken(uint32_t(batch - 1)));
    EXPECT_TRUE(rig.sink->Writes().empty()) << "setting " << setting;
    rig.Feed(std::vector<uint8_t>(codes.end() - long(kBlock), codes.end()));
    ASSERT_TRUE(rig.WaitWrites(1));
    EXPECT_EQ(rig.sink->Writes(), std::vector<size_t>{size_t(batch) * 512}) << "setting " << setting;
    // Counted just after the write.
    EXPECT_TRUE(fakes::WaitFor([&] { return rig.thread.WriteCount() == 1; }));
  }
}

TEST(AudioThread, PauseDropsTheBlocksAndTheBatchItCutInto) {
  // Whether or not a block comes while paused, the 20 blocks before the
  // pause never play: the first batch afterwards is the next 32 blocks,
  // decoded as if nothing came before them.
  for (bool blockWhilePaused : {true, false}) {
    Rig rig(0);
    rig.Feed(RandomCodes(20, 1));
    ASSERT_TRUE(rig.WaitTaken(20));
    rig.thread.SetPause(true);
    EXPECT_TRUE(rig.thread.IsPaused());
    uint32_t taken = 20;
    if (blockWhilePaused) {
      rig.Feed(RandomCodes(1, 2));
      ASSERT_TRUE(rig.WaitTaken(++taken));
      EXPECT_EQ(rig.thread.BlocksDropped(), 1u);
    }
    rig.thread.SetPause(false);
    const auto after = RandomCodes(32, 3);
    rig.Feed(after);
    ASSERT_TRUE(rig.WaitWrites(1));
    rig.sink->Advance(32 * 128 / 8);
    EXPECT_EQ(rig.Left(), FreshDecode(after)) << (blockWhilePaused ? "a block while paused" : "no block");
    EXPECT_EQ(rig.sink->Writes().size(), 1u);
  }
}

TEST(AudioThread, PauseStartsTheWriteCountAgainAndClearsThePlayer) {
  Rig rig(0);
  rig.Feed(RandomCodes(32, 4));
  ASSERT_TRUE(rig.WaitWrites(1));
  ASSERT_TRUE(fakes::WaitFor([&] { return rig.thread.WriteCount() == 1; }));
  ASSERT_GT(rig.sink->Queued(), 0u);
  rig.thread.SetPause(true);
  EXPECT_EQ(rig.thread.WriteCount(), 0);
  EXPECT_EQ(rig.sink->Queued(), 0u);
}

TEST(AudioThread, WriteCountRunsToAThousandThenStartsAgainFromAHundred) {
  Rig rig(0);
  const auto batch = RandomCodes(32, 5);
  for (int i = 0; i < 1000; ++i) rig.Feed(batch);
  // 32,000 blocks to decode: minutes under the thread sanitizer on a busy
  // machine.
  ASSERT_TRUE(rig.WaitTaken(32000, 300000));
  ASSERT_TRUE(fakes::WaitFor([&] { return rig.thread.WriteCount() == 1000; }));
  rig.Feed(batch);
  ASSERT_TRUE(rig.WaitTaken(32032));
  ASSERT_TRUE(fakes::WaitFor([&] { return rig.thread.WriteCount() == 100; }));
}

TEST(AudioThread, WithoutASoundDeviceBlocksAreStillTaken) {
  SoundLevel level;
  CAudioThread thread(2, 0, nullptr, &level);
  const auto codes = RandomCodes(100, 6);
  for (size_t at = 0; at < codes.size(); at += kBlock) thread.AppendRecord(&codes[at]);
  ASSERT_TRUE(fakes::WaitFor([&] { return thread.BlocksTaken() == 100; }));
  EXPECT_TRUE(fakes::WaitFor([&] { return thread.WriteCount() == 2; }));
}

TEST(AudioThread, StopDrainsThenEndsTheStream) {
  Rig rig(0);
  rig.Feed(RandomCodes(64, 8));
  rig.thread.Stop(true);
  EXPECT_EQ(rig.thread.QueuedCount(), 0u);
  EXPECT_FALSE(rig.thread.IsRunning());
  EXPECT_FALSE(rig.sink->IsOpen());
  // The connection may still hold it for a moment: blocks are refused.
  const auto more = RandomCodes(1, 9);
  rig.thread.AppendRecord(more.data());
  EXPECT_EQ(rig.thread.QueuedCount(), 0u);
}

TEST(AudioThread, StreamFollowsTheOutputLevel) {
  Rig rig(0);
  rig.level.SetLevel(20000);
  ASSERT_FALSE(rig.sink->Volumes().empty());
  EXPECT_FLOAT_EQ(rig.sink->Volumes().back(), SoundLevel::Gain(20000, false));
}
