#pragma once
// The still picture of one channel that the motion-region grid shows behind
// its cells: the channel's newest picture as 24-bit rows (blue, green, red),
// bottom row first, width x 3 bytes a row without padding, and without the
// picture's top 8 lines. A 704 x 480 channel gives 704 x 472.
//
// Plain functions over a picture: the main window takes the picture from the
// display window (on the user-interface thread, which owns it once taken)
// and hands the result to the grid control.
#include <cstdint>
#include <vector>

#include "media/picture.h"

namespace vidarc {

constexpr int kStillSkippedLines = 8;

struct StillPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // height rows of width x 3 bytes, bottom row first
  bool Empty() const { return pixels.empty(); }
};

// Whether a channel's picture may be taken in a display mode: live and
// remote playback need it available and on the shown page, local playback
// available; nothing without video or for a channel outside 0-15.
bool StillChannelReady(int displayMode, uint16_t availableMask, uint16_t shownMask, int channel);

// The still of a picture; empty for a picture that cannot be shown (no
// buffer, a size beyond the frame buffer, odd sides of a planar one) or that
// has 8 lines or fewer. Planar pictures are converted with the decoders' own
// conversion, in the chroma order the picture carries (MPEG-4 pictures
// store V before U).
StillPicture MakeStillPicture(const VideoPicture& picture);

}  // namespace vidarc
