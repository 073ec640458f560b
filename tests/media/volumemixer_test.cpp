// The volume mixer over the program's own output level, and the streams
// that follow it.
#include <gtest/gtest.h>

#include <QtMultimedia/qaudio.h>
#include <memory>

#include "audiofakes.h"
#include "media/audio/soundplayer.h"
#include "media/audio/volumemixer.h"

using vidarc::CDirectSoundPlayer;
using vidarc::CVolumeMixer;
using vidarc::SoundLevel;

// With the first constructor argument false, each call reports failure (-1 from GetVolume, false
// from the rest) and the shared SoundLevel keeps its starting 30000, unmuted.
TEST(VolumeMixer, WithoutAnOutputDeviceThereIsNoLevel) {
  SoundLevel level(30000, false);
  CVolumeMixer mixer(false, &level);
  EXPECT_EQ(mixer.GetVolume(), -1);
  EXPECT_FALSE(mixer.SetVolume(1000));
  EXPECT_FALSE(mixer.GetMute());
  EXPECT_FALSE(mixer.SetMute(true));
  EXPECT_EQ(level.Level(), 30000u);
  EXPECT_FALSE(level.Muted());
}

TEST(VolumeMixer, SetsAndReadsTheLevelAndMute) {
  SoundLevel level;
  CVolumeMixer mixer(true, &level);
  struct Case {
    uint32_t set;
    int read;
  };
  // Each pair is the value written and the value read back; anything above 65535 is clamped, so
  // both 65536 and 0xFFFFFFFF read 65535. The last case leaves the level at 1 for the mute checks
  // below.
  const Case cases[] = {{40000, 40000}, {0, 0}, {65535, 65535}, {65536, 65535}, {0xFFFFFFFFu, 65535}, {1, 1}};
  for (const Case& c : cases) {
    EXPECT_TRUE(mixer.SetVolume(c.set));
    EXPECT_EQ(mixer.GetVolume(), c.read) << c.set;
  }
  EXPECT_TRUE(mixer.SetMute(true));
  EXPECT_TRUE(mixer.GetMute());
  EXPECT_EQ(mixer.GetVolume(), 1);  // mute leaves the level
  EXPECT_TRUE(mixer.SetMute(false));
  EXPECT_FALSE(mixer.GetMute());
}

TEST(VolumeMixer, EveryStreamFollowsOnALoudnessScale) {
  SoundLevel level;
  CVolumeMixer mixer(true, &level);
  auto a = std::make_shared<fakes::TestSink>();
  auto b = std::make_shared<fakes::TestSink>();
  CDirectSoundPlayer live(std::make_unique<fakes::TestSoundOutput>(a), 0, &level);
  CDirectSoundPlayer playback(std::make_unique<fakes::TestSoundOutput>(b), 1, &level);

  ASSERT_TRUE(mixer.SetVolume(30000));
  // Slider 30000 is 30000/65535, about 0.458, on the logarithmic scale, converted to a linear
  // amplitude. Both players follow the one SoundLevel, so both sinks must have received this
  // value.
  const float expected =
      QAudio::convertVolume(30000.0f / 65535.0f, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
  EXPECT_FLOAT_EQ(a->Volumes().back(), expected);
  EXPECT_FLOAT_EQ(b->Volumes().back(), expected);
  // Half way on the slider is well under half the amplitude.
  EXPECT_GT(expected, 0.0f);
  EXPECT_LT(expected, 0.45f);

  // Mute drives every following sink to 0; unmuting and setting 65535 gives full amplitude 1.0,
  // and 0 gives 0.
  ASSERT_TRUE(mixer.SetMute(true));
  EXPECT_EQ(a->Volumes().back(), 0.0f);
  EXPECT_EQ(b->Volumes().back(), 0.0f);
  ASSERT_TRUE(mixer.SetMute(false));
  ASSERT_TRUE(mixer.SetVolume(65535));
  EXPECT_FLOAT_EQ(a->Volumes().back(), 1.0f);
  ASSERT_TRUE(mixer.SetVolume(0));
  EXPECT_FLOAT_EQ(b->Volumes().back(), 0.0f);
}

TEST(VolumeMixer, SettingTheLevelReadAtStartChangesNothing) {
  SoundLevel level(12345, false);
  CVolumeMixer mixer(true, &level);
  auto sink = std::make_shared<fakes::TestSink>();
  CDirectSoundPlayer player(std::make_unique<fakes::TestSoundOutput>(sink), 0, &level);
  const int start = mixer.GetVolume();
  ASSERT_TRUE(mixer.SetVolume(uint32_t(start)));
  EXPECT_EQ(mixer.GetVolume(), start);
  // Writing back the level read at start still leaves the sink at the gain SoundLevel::Gain
  // computes for 12345, unmuted.
  EXPECT_FLOAT_EQ(sink->Volumes().back(), SoundLevel::Gain(12345, false));
}

TEST(SoundLevel, FollowersHearAtOnceAndUntilTheyLeave) {
  SoundLevel level(65535, false);
  std::vector<float> heard;
  // Follow calls the callback once at once with the current gain (1.0 at 65535) and returns an id.
  // After Unfollow the unmute calls nothing, so exactly two values were heard.
  const int id = level.Follow([&](float g) { heard.push_back(g); });
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FLOAT_EQ(heard[0], 1.0f);
  level.SetMuted(true);
  EXPECT_EQ(heard.back(), 0.0f);
  level.Unfollow(id);
  level.SetMuted(false);
  EXPECT_EQ(heard.size(), 2u);
}
