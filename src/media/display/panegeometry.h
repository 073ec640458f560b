#pragma once
// The display's pane geometry: the window rectangle, the border between
// panes and every pane rectangle of every layout, computed from them for
// the current page. The layout state (CPaneLayout) owns one and is read for
// its layout, page and pane order.
//
// Threads: the rectangles are under m_csRects, so that any thread may ask
// for one; they are placed on the user-interface thread.
#include <QRect>
#include <mutex>

#include "media/display/layout.h"

namespace vidarc {

class CPaneLayout;

class CPaneGeometry {
 public:
  explicit CPaneGeometry(const CPaneLayout& layout) : m_layout(layout) {}
  CPaneGeometry(const CPaneGeometry&) = delete;
  CPaneGeometry& operator=(const CPaneGeometry&) = delete;

  // The rectangle of a position in the current layout.
  PaneRect PositionRect(int position) const;
  QRect PositionQRect(int position) const;
  // Keeps the window rectangle (parent coordinates) and border and computes
  // every pane rectangle from them.
  void PlacePanes(const PaneRect& window, int border);
  PaneRect WindowRect() const;
  // The size of the pane that shows a channel now (0 x 0 when none does).
  void GetPaneSize(int channel, int size[2]) const;
  // The nine-pane layout's shared positions follow the page.
  void SetCode6Rects();

  int m_nBorder = 1;

 private:
  const CPaneLayout& m_layout;
  mutable std::mutex m_csRects;
  PaneRect m_rcWindow{0, 0, 800, 600};
  PaneRect m_rcPane[kLayoutCount][kMaxChannels];
};

}  // namespace vidarc
