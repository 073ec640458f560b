#include "app/stillpicture.h"

#include <cstring>

#include "media/decode/pixel.h"

namespace vidarc {

bool StillChannelReady(int displayMode, uint16_t availableMask, uint16_t shownMask, int channel) {
  if (channel < 0 || channel >= 16) return false;
  const uint16_t bit = uint16_t(1u << channel);
  switch (displayMode) {
    case kDisplayLive:
    case kDisplayRemotePlay:
      return (availableMask & bit) && (shownMask & bit);
    case kDisplayLocalPlay:
      return (availableMask & bit) != 0;
    default:
      return false;
  }
}

StillPicture MakeStillPicture(const VideoPicture& picture) {
  StillPicture out;
  if (!picture.IsValid() || picture.height <= kStillSkippedLines) return out;
  // A lent picture is read from a copy laid out as a buffer picture.
  if (picture.IsLent()) return MakeStillPicture(picture.Copy());
  const int w = picture.width, h = picture.height;
  const size_t line = size_t(w) * 3;
  out.width = w;
  out.height = h - kStillSkippedLines;
  out.pixels.resize(line * size_t(out.height));
  // Row k of the result (counted from the bottom) is picture line h-1-k.
  if (!IsPlanar(picture.order)) {
    for (int k = 0; k < out.height; ++k) std::memcpy(out.pixels.data() + size_t(k) * line, picture.RgbLine(h - 1 - k), line);
    return out;
  }
  // Planar: converted straight into the result, bottom row first, from
  // line 8 on (4 chroma lines in).
  const int cw = w / 2;
  const uint8_t* y = picture.PlaneY() + size_t(kStillSkippedLines) * size_t(w);
  const uint8_t* u = picture.PlaneU() + size_t(kStillSkippedLines / 2) * size_t(cw);
  const uint8_t* v = picture.PlaneV() + size_t(kStillSkippedLines / 2) * size_t(cw);
  YuvToRgb24(out.pixels.data(), w, y, u, v, w, cw, w, -out.height);
  // The conversion leaves the last width % 8 pixels of a line alone.
  for (int x = w - w % 8; x < w; ++x)
    for (int r = 0; r < out.height; ++r) {
      const size_t c = size_t(r / 2) * size_t(cw) + size_t(x / 2);
      YuvPixelToBgr(y[size_t(r) * size_t(w) + size_t(x)], u[c], v[c],
                    out.pixels.data() + size_t(out.height - 1 - r) * line + size_t(x) * 3);
    }
  return out;
}

}  // namespace vidarc
