/*
 * Builds the motion grid's still picture from one channel's current display picture.
 * GrabDisplayPicture copies the picture out of the display, and MotionStill drops the top skipped
 * lines and lays the rest out as bottom-up 24-bit rows. A failure at any step leaves the grid
 * untouched.
 */
#include "setup/record/picturegrab.h"

#include <cstring>

#include "media/decode/pixel.h"
#include "media/display/layout.h"
#include "media/display/screenwnd.h"
#include "media/picture.h"
#include "setup/record/gridctrl.h"

namespace vidarc {

// The buffer is sized and zero-filled before either path fills it, and width and height are set
// only when the whole conversion succeeds.
bool MotionStill(const VideoPicture& picture, std::vector<uint8_t>& out, int& width, int& height) {
  if (!picture.IsValid() || picture.height <= kStillSkippedLines) return false;
  const int w = picture.width;
  const int h = picture.height - kStillSkippedLines;
  out.assign(size_t(w) * size_t(h) * 3, 0);
  if (IsPlanar(picture.order)) {
    // Whole chroma lines: the skipped lines are even in number.
    const int cw = w / 2;
    // Each plane is advanced past the skipped lines: 8 luma lines and 4 half-width chroma lines,
    // so a width of 352 gives offsets of 2816 and 704.
    const uint8_t* y = picture.PlaneY() + size_t(kStillSkippedLines) * size_t(w);
    const uint8_t* u = picture.PlaneU() + size_t(kStillSkippedLines / 2) * size_t(cw);
    const uint8_t* v = picture.PlaneV() + size_t(kStillSkippedLines / 2) * size_t(cw);
    // A negative height writes the bottom line first: rows bottom-up.
    YuvToRgb24(out.data(), w, y, u, v, w, cw, w, -h);
  } else {
    for (int k = 0; k < h; ++k) {
      const uint8_t* line = picture.RgbLine(picture.height - 1 - k);
      if (!line) return false;
      std::memcpy(out.data() + size_t(k) * size_t(w) * 3, line, size_t(w) * 3);
    }
  }
  width = w;
  height = h;
  return true;
}

void GrabDisplayPicture(CScreenWnd* display, int channel, CMotionAreaCtrl* grid) {
  if (!display || !grid || channel < 0 || channel >= kMaxChannels) return;
  VideoPicture copy;
  if (!display->CopyPicture(channel, &copy)) return;
  std::vector<uint8_t> still;
  int w = 0, h = 0;
  if (!MotionStill(copy, still, w, h)) return;
  // The ready flag is set only when SetPicture reports success.
  if (grid->SetPicture(nullptr, still.data(), 0, w, h)) grid->m_bPictureReady = 1;
}

}  // namespace vidarc
