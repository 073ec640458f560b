/*
 * Implements the input rules declared in the header as plain functions of their inputs; they keep
 * no state, so the mouse and full-screen code can call them in any order.
 */
#include "media/display/screeninput.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace vidarc {

int PanePositionAt(uint16_t pageMask, const int paneOrder[kMaxChannels], uint16_t availableMask,
                   const PaneRect rects[kMaxChannels], ScreenPoint pt) {
  // Positions are tried in order, so where rectangles overlap the lowest matching position wins.
  for (int p = 0; p < kMaxChannels; ++p) {
    if (!(pageMask & (1u << p))) continue;
    const int c = paneOrder[p];
    if (c < 0 || c >= kMaxChannels || !(availableMask & (1u << c))) continue;
    if (rects[p].Contains(pt.x, pt.y)) return p;
  }
  return -1;
}

bool MovedFromPress(ScreenPoint down, ScreenPoint pt) {
  return std::abs(pt.x - down.x) > 2 || std::abs(pt.y - down.y) > 2;
}

// With the pointer at (100,50), a 40×30 picture and hot spot (10,5), the picture's corner is
// (90,45) and the drop point is (110,60).
ScreenPoint DropPoint(ScreenPoint pt, int imageWidth, int imageHeight, ScreenPoint hotSpot) {
  return {pt.x + imageWidth / 2 - hotSpot.x, pt.y + imageHeight / 2 - hotSpot.y};
}

bool HasPaneOutlines(int code) {
  return std::find(std::begin(kSplitLayoutCodes), std::end(kSplitLayoutCodes), code) != std::end(kSplitLayoutCodes);
}

int DivisionButtonLayout(int id) {
  const int i = id - kDivisionFirstId;
  return (i >= 0 && i < 9) ? kSplitLayoutCodes[i] : -1;
}

int ClampMonitor(int monitor, int screensPresent) {
  // The count is first held to 1–4, so 0 screens still allows monitor 0; monitor 5 with 2 screens
  // gives 1.
  const int last = std::clamp(screensPresent, 1, 4) - 1;
  return std::clamp(monitor, 0, last);
}

PaneRect FullScreenRect(const PaneRect monitors[4], int monitor, int screensPresent) {
  return monitors[ClampMonitor(monitor, screensPresent)];
}

bool InPopupBand(int windowWidth, int windowHeight, int popupWidth, int popupHeight, ScreenPoint pt) {
  // A 800×600 window with a 200×40 popup gives the band x 300–499, y 560–599.
  const int left = (windowWidth - popupWidth) / 2;
  const int top = windowHeight - popupHeight;
  return pt.x >= left && pt.x < left + popupWidth && pt.y >= top && pt.y < windowHeight;
}

LiveBackupOffer DecideLiveBackupOffer(const LiveBackupFacts& f) {
  if (!f.liveOn) return LiveBackupOffer::kNothing;
  // A running backup is offered for stopping before the download and writer checks, so it can
  // always be stopped while live video runs.
  if (f.running) return LiveBackupOffer::kStop;
  if (f.transferOn || !f.writerAvailable) return LiveBackupOffer::kNothing;
  return LiveBackupOffer::kStart;
}

}  // namespace vidarc
