#pragma once
// A picture as a decoding thread fills one: its channel, size and layout
// set and a frame buffer of its own, ready for its pixels.
#include "media/picture.h"

namespace fakes {

inline vidarc::VideoPicture NewPicture(int channel, int w, int h,
                                       vidarc::PlaneOrder order = vidarc::PlaneOrder::kI420) {
  vidarc::VideoPicture p;
  p.channel = channel;
  p.width = w;
  p.height = h;
  p.order = order;
  p.buffer = vidarc::NewPictureBuffer();
  return p;
}

}  // namespace fakes
