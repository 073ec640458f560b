// The streaming player on a test stream that plays 8000 frames a second of
// the test's clock.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audiofakes.h"
#include "media/audio/soundplayer.h"

using vidarc::CDirectSoundPlayer;
using vidarc::PcmFormat;
using vidarc::SoundLevel;

namespace {

constexpr PcmFormat kStereo{8000, 2, 16};
constexpr size_t kBatchFrames = 16;  // 2 ms
constexpr size_t kBatchBytes = kBatchFrames * fakes::TestSink::kFrameBytes;

// A batch whose every frame holds its number x 100 on both channels.
std::vector<uint8_t> Batch(int number, size_t frames = kBatchFrames) {
  std::vector<int16_t> s(frames * 2, int16_t(number * 100));
  std::vector<uint8_t> b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

struct Rig {
  explicit Rig(int mode, size_t batchBytes = kBatchBytes, SoundLevel* level = nullptr)
      : sink(std::make_shared<fakes::TestSink>()),
        player(std::make_unique<fakes::TestSoundOutput>(sink), mode, level ? level : &ownLevel,
               [s = sink] { return s->NowMs(); }) {
    EXPECT_EQ(player.CreateBuffer(kStereo, batchBytes), 0);
  }
  SoundLevel ownLevel;
  std::shared_ptr<fakes::TestSink> sink;
  CDirectSoundPlayer player;
};

// Runs a script: w writes the next batch, aN lets N batches' time pass, h
// half a batch's, s stops the buffer, c clears it.
std::string Play(int mode, const std::string& script) {
  Rig rig(mode);
  std::istringstream in(script);
  std::string step;
  int next = 1;
  while (in >> step) {
    if (step == "w") {
      const auto b = Batch(next++);
      EXPECT_TRUE(rig.player.Write(b.size(), b.data()));
    } else if (step == "h") {
      rig.sink->Advance(1);
    } else if (step[0] == 'a') {
      rig.sink->Advance(2 * std::stoi(step.substr(1)));
    } else if (step == "s") {
      rig.player.StopBuffer();
    } else if (step == "c") {
      EXPECT_TRUE(rig.player.Clear());
    }
  }
  return rig.sink->Render(kBatchFrames);
}

}  // namespace

// What the stream plays: each write by its number (S for a batch of
// silence), ' where only part of it played, | where the stream ran dry.
TEST(SoundPlayer, Contract) {
  struct Case {
    int mode;
    const char* script;
    const char* played;
    const char* why;
  };
  const Case cases[] = {
      {0, "w a1", "1", "the first write starts playback with its own batch"},
      {0, "w w a2", "1 2", "a batch queued: the next goes behind it"},
      {0, "w w w a3", "3 |", "two batches queued: the backlog is dropped"},
      {0, "w h w w a3", "1' 3 |", "a batch and a half queued: dropped"},
      {0, "w a2 w a1", "1 | 2", "ran dry: the next write starts playback again"},
      {0, "w h s w a2", "1' 2 |", "StopBuffer drops the rest; the restart plays the new batch"},
      {0, "w h c w a2", "1' 2 |", "Clear drops the rest"},
      {0, "w a1 w a1 w a1 s w a1", "1 2 3 4", "a restart after the stream went round never plays earlier sound"},
      {1, "w a2", "S 1", "remote playback starts with a batch of silence"},
      {1, "w w w a4", "S 1 2 3", "bursts are kept"},
      {1, "w a3 w a2", "S 1 | S 2", "ran dry: silence first again"},
      {1, "w h s w a3", "S' S 2 |", "StopBuffer: silence, then the new batch"},
      {1, "w h c w a3", "S' S 2 |", "Clear leaves the stream dry: the next write restarts"},
      {1, "w w w w w w w w w w w w w w w a16", "S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
       "the stream's 16 batches, full"},
      {1, "w w w w w w w w w w w w w w w w a3", "S 16 |", "one batch more than the stream holds: the backlog goes"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.mode, c.script), c.played) << "mode " << c.mode << ": " << c.why;
}

TEST(SoundPlayer, StereoStreamWithRoomForSixteenBatches) {
  Rig rig(0);
  EXPECT_EQ(rig.sink->BufferBytes(), 16 * kBatchBytes);
  EXPECT_EQ(rig.sink->Format().sampleRate, 8000);
  EXPECT_EQ(rig.sink->Format().channels, 2);
  EXPECT_EQ(rig.sink->Format().bitsPerSample, 16);
}

TEST(SoundPlayer, PlaybackResyncsEveryThirtySecondsOfItsOwn) {
  // Batches of one second, written once a second, one batch ahead.
  constexpr size_t kSecond = 8000;
  auto run = [&](int64_t madeAtMs) {
    auto sink = std::make_shared<fakes::TestSink>();
    sink->Advance(madeAtMs);  // the clock has run before this player was made
    SoundLevel level;
    CDirectSoundPlayer player(std::make_unique<fakes::TestSoundOutput>(sink), CDirectSoundPlayer::kModePlayback,
                              &level, [sink] { return sink->NowMs(); });
    EXPECT_EQ(player.CreateBuffer(kStereo, kSecond * 4), 0);
    for (int i = 1; i <= 40; ++i) {
      const auto b = Batch(i, kSecond);
      EXPECT_TRUE(player.Write(b.size(), b.data()));
      sink->Advance(1000);
    }
    return sink->Render(kSecond);
  };
  // At 31 s batch 31 is still queued: the resync drops it and starts again
  // with silence. Timed from the player's making, not from the clock's zero.
  std::string expected = "S";
  for (int i = 1; i <= 30; ++i) expected += " " + std::to_string(i);
  expected += " S";
  for (int i = 32; i <= 39; ++i) expected += " " + std::to_string(i);
  EXPECT_EQ(run(0), expected);
  EXPECT_EQ(run(7000), expected);
}

TEST(SoundPlayer, WithoutAStreamWritesFailAndClearSucceeds) {
  SoundLevel level;
  CDirectSoundPlayer none(nullptr, 0, &level);
  EXPECT_EQ(none.CreateBuffer(kStereo, kBatchBytes), -1);
  const auto b = Batch(1);
  EXPECT_FALSE(none.Write(b.size(), b.data()));
  EXPECT_TRUE(none.Clear());
  none.StopBuffer();

  auto sink = std::make_shared<fakes::TestSink>();
  sink->failOpen = true;
  CDirectSoundPlayer refused(std::make_unique<fakes::TestSoundOutput>(sink), 0, &level);
  EXPECT_EQ(refused.CreateBuffer(kStereo, kBatchBytes), -1);
  EXPECT_FALSE(refused.Write(b.size(), b.data()));

  // A stream whose thread has ended takes nothing more.
  Rig rig(0);
  rig.player.StopThread();
  EXPECT_FALSE(rig.player.Write(b.size(), b.data()));
  EXPECT_FALSE(rig.sink->IsOpen());
}

TEST(SoundPlayer, StreamFollowsTheOutputLevelUntilClosed) {
  SoundLevel level(40000, false);
  Rig rig(0, kBatchBytes, &level);
  ASSERT_FALSE(rig.sink->Volumes().empty());
  EXPECT_FLOAT_EQ(rig.sink->Volumes().back(), SoundLevel::Gain(40000, false));
  level.SetLevel(10000);
  EXPECT_FLOAT_EQ(rig.sink->Volumes().back(), SoundLevel::Gain(10000, false));
  level.SetMuted(true);
  EXPECT_FLOAT_EQ(rig.sink->Volumes().back(), 0.0f);
  rig.player.Close();
  const size_t calls = rig.sink->Volumes().size();
  level.SetMuted(false);
  EXPECT_EQ(rig.sink->Volumes().size(), calls);
}
