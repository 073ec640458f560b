#pragma once
// Which channel's sound plays: rules over the channels with sound in the
// last audio block and the channels the display shows. A channel counts as
// shown when its pane is on the current page.
#include <cstdint>

namespace vidarc {

// The selected channel checked again: kept while it has sound and is shown,
// else the next channel after it that has both (wrapping at the highest
// channel with sound), else -1. Nothing changes while no channel has sound.
int ChooseAudioChannel(int current, uint16_t audioMask, uint16_t shown);

// The SelAudio button: the next channel after the current one that has
// sound and is shown, wrapping; -1 when none. Nothing changes while no
// channel has sound.
int NextAudioChannel(int current, uint16_t audioMask, uint16_t shown);

// The position of the selected channel's record among the set bits of an
// audio block's mask (records are stored in channel order). With no channel
// selected the block's first channel becomes the selected one. A selected
// channel without a record gives the number of records.
int AudioRecordOrdinal(int* selected, uint32_t audioMask);

}  // namespace vidarc
