/*
 * Picks the playing channel by bit arithmetic: a channel plays only when its bit is set in both
 * the sound mask and the shown mask.
 */
#include "net/audiochannel.h"

#include <bit>

namespace vidarc {

namespace {

// The next channel below n after `current`, wrapping to 0.
int Next(int current, int n) { return current < n - 1 ? current + 1 : 0; }

bool Plays(int c, uint16_t audioMask, uint16_t shown) {
  return c >= 0 && c < 16 && (((audioMask & shown) >> c) & 1);
}

}  // namespace

int ChooseAudioChannel(int current, uint16_t audioMask, uint16_t shown) {
  if (audioMask == 0) return current;
  // Channels cycle over 0 to n-1, n being one past the highest channel with sound: mask 0x0005 has
  // 29 leading zeros, so n is 3.
  const int n = 32 - std::countl_zero(uint32_t(audioMask));
  int tries = 0;
  while (!Plays(current, audioMask, shown)) {
    current = Next(current, n);
    // Past n steps every channel has been tried and none plays.
    if (++tries > n) return -1;
  }
  return current;
}

int NextAudioChannel(int current, uint16_t audioMask, uint16_t shown) {
  if (audioMask == 0) return current;
  const int n = 32 - std::countl_zero(uint32_t(audioMask));
  for (int i = 0; i <= n; ++i) {
    current = Next(current, n);
    if (Plays(current, audioMask, shown)) return current;
  }
  return -1;
}

int AudioRecordOrdinal(int* selected, uint32_t audioMask) {
  int index = 0;
  for (int c = 0; c < 16; ++c) {
    if (!((audioMask >> c) & 1)) continue;
    if (*selected == -1) *selected = c;
    // Mask 0b1010 with channel 3 selected gives 1, since channel 1's record comes first.
    if (c == *selected) return index;
    ++index;
  }
  return index;
}

}  // namespace vidarc
