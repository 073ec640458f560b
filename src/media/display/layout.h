#pragma once
// The screen layouts of the display window: 15 layout codes, each a set of
// panes on a grid, the pages of each code for the three channel-count
// classes, which positions a page shows, and the pane rectangles for a
// window size and border.
#include <cstdint>

namespace vidarc {

constexpr int kLayoutCount = 15;
constexpr int kMaxChannels = 16;

// The layout codes that have a button of their own, in button order: the
// main window's nine split buttons and the full-screen popup's buttons
// 400-408.
constexpr int kSplitLayoutCodes[9] = {0, 1, 2, 3, 5, 6, 7, 13, 14};

struct PaneRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Intersects(const PaneRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool operator==(const PaneRect&) const = default;
};

// A pane in grid cells: columns [c0, c1), rows [r0, r1).
struct PaneCells {
  int c0, c1, r0, r1;
};

// Number of panes of a layout code (0 for an unknown code).
int LayoutPaneCount(int code);
// Grid size of a code: 1 for code 0, 2 for code 1, 3 for 2 and 6, else 4.
int LayoutGrid(int code);
PaneCells LayoutPane(int code, int paneIndex);

// The page count of a code for a channel count (4 or less, 5 to 8, 9 to 16).
// A count above 16 is no class: false, and out is left alone.
bool LayoutPagesForCount(int channelCount, int pages[kLayoutCount]);

// Positions (bit n = position n) that page `page` of `code` shows.
uint16_t LayoutPageMask(int code, int page, int channelCount);

// The position that pane index k of a page shows when painting, taken
// without the channel-count limit; -1 when the page has none for k.
int LayoutPaintPosition(int code, int page, int paneIndex);

// The pane index whose rectangle position `position` uses. Code 6 places
// positions 7 and 8 in the bottom row of page 0 and at the top left of every
// other page.
int LayoutPaneIndexOf(int code, int position, int page);

// Rectangle of pane index k of a code in a window of width w and height h
// with border b.
PaneRect LayoutPaneRect(int code, int paneIndex, int w, int h, int border);

}  // namespace vidarc
