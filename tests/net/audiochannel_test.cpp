// Which channel's sound plays: the rules over the channels with sound and
// the shown ones.
#include <gtest/gtest.h>

#include "net/audiochannel.h"

using namespace vidarc;

TEST(AudioChannel, ChosenAgainstSoundAndShownChannels) {
  struct Case {
    int current;
    uint16_t sound, shown;
    int expect;
  };
  const Case cases[] = {
      {2, 0x0024, 0xFFFF, 2},   // has sound and is shown: kept
      {5, 0x0024, 0x000F, 2},   // not shown: the next that is, wrapping
      {-1, 0x0024, 0x000F, 2},  // none chosen: the first from channel 0
      {5, 0x0024, 0x0F00, -1},  // no channel with sound shown
      {9, 0x0000, 0x000F, 9},   // no sound at all: left as it is
      {15, 0x8001, 0x8001, 15},
      {14, 0x8001, 0x0001, 0},  // past the highest channel with sound: wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseAudioChannel(c.current, c.sound, c.shown), c.expect) << &c - cases;
}

TEST(AudioChannel, SelAudioStepsThroughShownChannelsWithSound) {
  int c = -1;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(c = NextAudioChannel(c, 0x0024, 0xFFFF));
  EXPECT_EQ(seen, (std::vector<int>{2, 5, 2, 5}));
  EXPECT_EQ(NextAudioChannel(2, 0x0024, 0x0004), 2);   // the only one: itself again
  EXPECT_EQ(NextAudioChannel(2, 0x0024, 0x0100), -1);  // none shown
  EXPECT_EQ(NextAudioChannel(7, 0x0000, 0xFFFF), 7);   // no sound: unchanged
}

TEST(AudioChannel, RecordOrdinalAmongTheBlocksChannels) {
  int selected = 3;
  EXPECT_EQ(AudioRecordOrdinal(&selected, 0x0A), 1);  // channels 1 and 3: the second record
  selected = 5;
  EXPECT_EQ(AudioRecordOrdinal(&selected, 0x24), 1);
  EXPECT_EQ(AudioRecordOrdinal(&selected, 0x03), 2);  // not in the block: past the records
  selected = -1;
  EXPECT_EQ(AudioRecordOrdinal(&selected, 0x24), 0);
  EXPECT_EQ(selected, 2);  // the block's first channel is chosen
  // Bits above the sixteen channels name no record.
  selected = 1;
  EXPECT_EQ(AudioRecordOrdinal(&selected, 0xFFFF0002u), 0);
}
