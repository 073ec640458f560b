#pragma once
// The display window's input rules as plain functions: which pane a point
// hits, when a press has become a move, where a dragged pane is dropped,
// which layouts get pane outlines, which popup button picks which layout,
// where the full-screen window goes, when the pointer wakes the layout
// popup, and what a right click offers for the live backup. The display
// window and its parts (CPaneMouse, CFullScreen) only gather the inputs and
// act on the answers.
#include <cstdint>

#include "media/display/layout.h"

namespace vidarc {

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The first position (0-15, in position order) on the page whose channel is
// available and whose rectangle contains pt; -1 when none.
int PanePositionAt(uint16_t pageMask, const int paneOrder[kMaxChannels], uint16_t availableMask,
                   const PaneRect rects[kMaxChannels], ScreenPoint pt);

// A press has become a move once the pointer is more than 2 pixels away from
// where it went down, in x or in y.
bool MovedFromPress(ScreenPoint down, ScreenPoint pt);

// Where a drag is dropped: the centre of the dragged picture, whose
// top-left corner is the pointer less the hot spot.
ScreenPoint DropPoint(ScreenPoint pt, int imageWidth, int imageHeight, ScreenPoint hotSpot);

// Layout codes whose panes get outlines after a drag (those with a button).
bool HasPaneOutlines(int code);

// The layout code of a button of the full-screen popup (400-408); -1 for any
// other id (the escape button 409 among them), which leaves full screen.
int DivisionButtonLayout(int id);
constexpr int kDivisionFirstId = 400;

// Where full screen goes: the monitor rectangle of record `monitor`, the
// number clamped to the screens present (at most four records); a record
// without a rectangle gives an empty one (the caller takes the screen's own).
PaneRect FullScreenRect(const PaneRect monitors[4], int monitor, int screensPresent);
int ClampMonitor(int monitor, int screensPresent);

// Whether pt lies in the band at the bottom of a full-screen window where
// the layout popup sits: the popup's size, centred horizontally.
bool InPopupBand(int windowWidth, int windowHeight, int popupWidth, int popupHeight, ScreenPoint pt);

// What a right click outside full screen offers for the live backup.
enum class LiveBackupOffer { kNothing, kStart, kStop };
struct LiveBackupFacts {
  bool liveOn = false;       // live video runs
  bool running = false;      // a live backup writes
  bool transferOn = false;   // a download runs
  bool writerAvailable = false;  // a live backup writer can be made here
};
LiveBackupOffer DecideLiveBackupOffer(const LiveBackupFacts& f);

}  // namespace vidarc
